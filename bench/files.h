// Host file helpers of the benchmark: writing, walking, flushing, evicting
// from the page cache and comparing files and trees.
#ifndef BENCH_FILES_H
#define BENCH_FILES_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct tree_file {
    std::string rel; // path below the tree's root, '/' separated
    uint64_t size = 0;
};

bool write_file(const std::string &path, const void *data, size_t n);
// Calls fn with consecutive blocks of at most block bytes; false on a read
// error. fn must not call read_blocks (the buffer is shared).
bool read_blocks(const std::string &path, size_t block,
                 const std::function<void(const uint8_t *, size_t)> &fn);
// Every regular file below root (or root itself when it is a file), sorted.
std::vector<tree_file> list_files(const std::string &root);
uint64_t total_size(const std::vector<tree_file> &files);
// Puts what was written to path on the disk the way a user's "sync" would:
// fsync for a file, syncfs of its file system for a folder.
bool flush_written(const std::string &path);
// Drops root's cached pages so that the next read comes from the disk.
void evict_tree(const std::string &root);
// Compares two files or trees byte for byte; false with why on a difference.
bool same_tree(const std::string &a, const std::string &b, std::string &why);
void remove_tree(const std::string &root);
// mkdir -p with the usual modes (os::make_host_folders).
bool make_dirs(const std::string &path);

#endif
