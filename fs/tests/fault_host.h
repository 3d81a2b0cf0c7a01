// A host file layer for tests that fails the Nth call of chosen kinds.
#ifndef FS_TESTS_FAULT_HOST_H
#define FS_TESTS_FAULT_HOST_H

#include "fs/host.h"

namespace test {

enum fault_call : unsigned {
    CALL_OPEN = 1,
    CALL_READ = 2,
    CALL_WRITE = 4,
    CALL_FSYNC = 8,
    CALL_CLOSE = 16,
    CALL_RENAME = 32,
    CALL_UNLINK = 64,
    CALL_MKDIR = 128,
    CALL_RMDIR = 256,
    CALL_MAP = 512,
    CALL_FTRUNCATE = 1024,
    CALL_ALL = 2047,
};

// While alive, the host table counts calls of the kinds in `mask`; the call
// numbered fail_at (0-based) fails with err, and with `sticky` so does every
// later one.
struct fault_injector {
    fault_injector(unsigned mask, long fail_at, int err, bool sticky = false);
    ~fault_injector();
    fault_injector(const fault_injector &) = delete;
    fault_injector &operator=(const fault_injector &) = delete;
    long calls() const; // calls of the counted kinds so far
    bool fired() const;
};

} // namespace test

#endif
