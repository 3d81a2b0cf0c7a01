/*
 * Writes a whole buffer to a descriptor, continuing after short writes and retrying interrupted
 * ones unless the caller's stop function returns true.
 */
#include <cerrno>
#include <unistd.h>

#include "safe_write.h"

namespace os {

int write_all(int fd, const char *bytes, size_t n, bool (*stop)()) {
    for (size_t done = 0; done < n;) {
        ssize_t w = write(fd, bytes + done, n - done);
        if (w < 0 && errno == EINTR && !(stop && stop()))
            continue;
        if (w < 0)
            return -1;
        done += static_cast<size_t>(w);
    }
    return 0;
}

} // namespace os
