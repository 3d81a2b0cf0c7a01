// Free, unused and total bytes of the drive that holds a path.
#ifndef PLATFORM_OS_SPACE_H
#define PLATFORM_OS_SPACE_H

#include <cstdint>
#include <string>

namespace os {

struct drive_space {
    uint64_t free = 0;   // bytes an ordinary user may still write
    uint64_t unused = 0; // bytes in no file, the administrator's reserve included
    uint64_t total = 0;  // size of the file system
};

// false with errno when the file system cannot be asked.
bool query_drive_space(const std::string &path, drive_space *out);

} // namespace os

#endif
