// The files open for writing through the mount, each with its spill file,
// found by vault path with letter case ignored (one entry, however it is
// spelled).
//
// Invariants: a path has at most one pending file in the table; a pending
// file that is not dirty holds exactly what the vault holds under its path
// (it was filled from the vault, or stored since its last change), so only
// dirty ones need storing. A pending file leaves the table when its last
// handle is released, or earlier when its name is deleted or replaced
// (detached: its open handles keep the spill file, which is then never
// stored).
#ifndef FUSE_PENDING_FILES_H
#define FUSE_PENDING_FILES_H

#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "spill_file.h"

namespace vault_fs {

struct pending_file {
    std::mutex lock; // guards the spill file's content and the fields below
    spill_file spill;
    std::string path; // vault path, as last named
    int opens = 0;    // handles open for writing
    bool dirty = false;
    bool detached = false;
    struct timespec mtime = {};
    bool mtime_given = false; // mtime was set by a program (utimens): stored with the file
    // errno of a store that failed and whose error a close returned: the
    // writes that follow fail with it too (a shell's redirection closes a
    // copy of the file before it writes, and the last close, through dup2,
    // returns nothing). 0 once a store succeeds.
    int store_error = 0;
};

class pending_files {
  public:
    std::shared_ptr<pending_file> find(const std::string &path) const;
    // Adds f under f->path, replacing nothing: the caller found none first.
    void add(const std::shared_ptr<pending_file> &f);
    // Removes f if the table holds it (and not another file of its path).
    void remove(const pending_file *f);
    // Every pending file at folder_or_file or below it.
    std::vector<std::shared_ptr<pending_file>> at_or_below(const std::string &path) const;
    // The pending files directly inside folder.
    std::vector<std::shared_ptr<pending_file>> children(const std::string &folder) const;
    // After a rename: the files at from or below it now live at to.
    void moved(const std::string &from, const std::string &to);
    std::vector<std::shared_ptr<pending_file>> all() const;
    bool empty() const { return by_key_.empty(); }

  private:
    std::map<std::string, std::shared_ptr<pending_file>> by_key_;
};

} // namespace vault_fs

#endif
