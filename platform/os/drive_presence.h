// Whether the drive a program serves is still there. A real drive is a
// mount point: it is gone when its mount goes away. A folder named as the
// drive (for a demo or a test) is gone when it is removed or moved away,
// which shows as a different or missing folder at its path.
#ifndef PLATFORM_OS_DRIVE_PRESENCE_H
#define PLATFORM_OS_DRIVE_PRESENCE_H

#include <sys/types.h>

#include <string>

namespace os {

class drive_presence {
  public:
    // Remembers what the folder at path is now. false with errno when it
    // is not a folder.
    bool watch(const std::string &path);
    // true while the same folder is at the same path (and, for a mount
    // point, still mounted there).
    bool present() const;
    const std::string &path() const { return path_; }

  private:
    std::string path_;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    bool mount_point_ = false;
};

} // namespace os

#endif
