// Lock files: a change to a file is written into "<file>.lock", created
// exclusively, and then renamed over the file.
//
// Calling sequence:
//   lock_file lk;
//   if (lock_create(&lk, path) < 0) -> someone else holds the lock
//   write to lk.fd ...
//   lock_commit(&lk)   (flush, close, rename over path, flush the folder)
//   or lock_rollback(&lk)   (close, delete the lock file)
//
// Error handling: every verb returns -1 with errno on failure; a failed
// commit rolls back and keeps the errno of the failure. Rolling back after
// a commit (or twice) does nothing, so a holder may always roll back on exit.
#ifndef FS_LOCKFILE_H
#define FS_LOCKFILE_H

#include <string>

constexpr const char *lock_suffix = ".lock";

struct lock_file {
    int fd = -1;
    std::string target;
    std::string lock_path; // empty when nothing is held
    lock_file() = default;
    lock_file(const lock_file &) = delete;
    lock_file &operator=(const lock_file &) = delete;
    ~lock_file();
};

int lock_create(lock_file *lk, const std::string &path);
int lock_commit(lock_file *lk);
void lock_rollback(lock_file *lk);

#endif
