// Moving host files and trees into and out of a vault through the core's C
// interface (fs_*), in blocks of 1 MiB. One vault is open at a time (the
// core keeps module state). The files of a tree are moved several at a time,
// on the same threads as the vaultline tool uses. Every function returns
// false with error set.
#ifndef BENCH_CORE_IO_H
#define BENCH_CORE_IO_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

inline const char *const bench_password = "bench-password-6";
// The vault's folder at the root of a drive: objects and folder indexes.
inline const char *const vault_folder_name = ".CorvaneVaultline";

// Mounts the drive folder and creates its vault, or logs in to the one there.
bool core_open(const std::string &drive, std::string &error);
void core_close();

bool core_put(const std::string &vpath, const void *data, size_t n, std::string &error);
bool core_add_file(const std::string &host, const std::string &vpath, std::string &error);
// Creates vdir and everything below host_dir in it.
bool core_add_tree(const std::string &host_dir, const std::string &vdir, std::string &error);
// Writes every file below host_dir over the file of the same name below
// vdir (the folders exist).
bool core_overwrite_tree(const std::string &host_dir, const std::string &vdir, std::string &error);
// Deletes the vault folder vdir with everything in it, deepest first, as
// `vaultline rm -r` does.
bool core_remove_tree(const std::string &vdir, std::string &error);
// Runs fn with the core's batched writing on; turning it off at the end puts
// everything on the drive, and is part of the work.
bool core_batched(const std::function<bool()> &fn, std::string &error);

struct read_totals {
    uint64_t bytes = 0, files = 0;
};
// Reads a vault file, or every file below a vault folder, discarding the bytes.
bool core_read(const std::string &vpath, read_totals &totals, std::string &error);
// Compares a vault file or folder with its host original, byte for byte.
bool core_same(const std::string &vpath, const std::string &host, std::string &error);

#endif
