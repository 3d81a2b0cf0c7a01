/*
 * Turns one statvfs call, made through the replaceable os_host table, into byte counts.
 */
#include "space.h"

#include "host.h"

namespace os {

bool query_drive_space(const std::string &path, drive_space *out) {
    struct statvfs st;
    if (os_host.statvfs(path.c_str(), &st) < 0)
        return false;
    // Block counts are in f_frsize units; f_bsize stands in when that is zero.
    uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    out->free = static_cast<uint64_t>(st.f_bavail) * unit;
    out->unused = static_cast<uint64_t>(st.f_bfree) * unit;
    out->total = static_cast<uint64_t>(st.f_blocks) * unit;
    return true;
}

} // namespace os
