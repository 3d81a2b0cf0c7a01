/*
 * Puts counting wrappers into the global host table while an injector lives and restores the table
 * when it goes. A wrapper asks should_fail first, then either reports failure or forwards to the
 * saved table. The counters and the saved table are shared by the whole file, so injectors must
 * not overlap: a second one would save the first one's wrappers and forward calls back to them.
 */
#include "fault_host.h"

#include <cerrno>
#include <mutex>

namespace test {

namespace {
host_ops saved;
unsigned mask_;
long fail_at_, count_;
int err_;
bool sticky_, fired_;

std::mutex count_lock; // the core deletes objects on several threads

bool should_fail(unsigned kind) {
    // Kinds outside the mask are not counted, so fail_at numbers the chosen kinds only.
    if (!(mask_ & kind))
        return false;
    std::lock_guard<std::mutex> lock(count_lock);
    long n = count_++;
    // With fail_at 2 the third counted call fails; sticky also fails the fourth and later.
    // LONG_MAX is out of reach in practice and makes a pure counter.
    if (n == fail_at_ || (sticky_ && n > fail_at_)) {
        fired_ = true;
        errno = err_;
        return true;
    }
    return false;
}

int f_open(const char *p, int f, mode_t m) {
    return should_fail(CALL_OPEN) ? -1 : saved.open(p, f, m);
}
ssize_t f_read(int fd, void *b, size_t n) {
    return should_fail(CALL_READ) ? -1 : saved.read(fd, b, n);
}
ssize_t f_write(int fd, const void *b, size_t n) {
    return should_fail(CALL_WRITE) ? -1 : saved.write(fd, b, n);
}
int f_fsync(int fd) {
    return should_fail(CALL_FSYNC) ? -1 : saved.fsync(fd);
}
int f_close(int fd) {
    if (should_fail(CALL_CLOSE)) {
        saved.close(fd); // the descriptor is gone either way
        // The real close may have changed errno.
        errno = err_;
        return -1;
    }
    return saved.close(fd);
}
int f_rename(const char *a, const char *b) {
    return should_fail(CALL_RENAME) ? -1 : saved.rename(a, b);
}
int f_unlink(const char *p) {
    return should_fail(CALL_UNLINK) ? -1 : saved.unlink(p);
}
int f_mkdir(const char *p, mode_t m) {
    return should_fail(CALL_MKDIR) ? -1 : saved.mkdir(p, m);
}
int f_rmdir(const char *p) {
    return should_fail(CALL_RMDIR) ? -1 : saved.rmdir(p);
}
void *f_map(int fd, size_t n) {
    return should_fail(CALL_MAP) ? nullptr : saved.map(fd, n);
}
int f_ftruncate(int fd, off_t n) {
    return should_fail(CALL_FTRUNCATE) ? -1 : saved.ftruncate(fd, n);
}
} // namespace

fault_injector::fault_injector(unsigned mask, long fail_at, int err, bool sticky) {
    saved = host;
    mask_ = mask, fail_at_ = fail_at, err_ = err, sticky_ = sticky;
    count_ = 0, fired_ = false;
    host.open = f_open, host.read = f_read, host.write = f_write, host.fsync = f_fsync;
    host.close = f_close, host.rename = f_rename, host.unlink = f_unlink, host.mkdir = f_mkdir;
    host.rmdir = f_rmdir, host.map = f_map, host.ftruncate = f_ftruncate;
}

fault_injector::~fault_injector() {
    host = saved;
}
long fault_injector::calls() const {
    return count_;
}
bool fault_injector::fired() const {
    return fired_;
}

} // namespace test
