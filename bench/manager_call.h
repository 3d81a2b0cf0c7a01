// One call of the second program's disk file manager, waited for: its
// completion runs at once on the manager's queue (no main poster).
#ifndef BENCH_MANAGER_CALL_H
#define BENCH_MANAGER_CALL_H

#include <functional>
#include <optional>

#include "mac/core/disk_file_manager.h"

inline std::optional<mac::XXDiskResultObjct>
call(mac::XXDiskFileManager &m, const std::function<void(mac::DiskResultBlock)> &fn) {
    std::optional<mac::XXDiskResultObjct> got;
    fn([&](const mac::XXDiskResultObjct &r) { got = r; });
    m.waitUntilIdle();
    return got;
}

#endif
