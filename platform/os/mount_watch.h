// Mounts coming and going, as arrivals and removals. The watch reads the
// mount table whenever the system's mount monitor (GIO) says it changed,
// and reports the difference to what it saw before; at the start every
// mount present counts as an arrival, so a watcher learns the drives that
// were there before it began.
//
// The monitor delivers its signal in the thread-default main context of
// the thread that called start(), which must run that context's loop (the
// program's main loop).
#ifndef PLATFORM_OS_MOUNT_WATCH_H
#define PLATFORM_OS_MOUNT_WATCH_H

#include <functional>
#include <vector>

#include "mounts.h"

namespace os {

struct mount_change {
    bool arrived; // false: removed
    mount_entry mount;
};

// What changed from before to after. A mount is the same one when its
// mount point and source are; removals come first, so a drive mounted again
// at the same place shows as gone and back. Each list's own order is kept.
std::vector<mount_change> diff_mounts(const std::vector<mount_entry> &before,
                                      const std::vector<mount_entry> &after);

class mount_watch {
  public:
    using handler = std::function<void(const std::vector<mount_change> &)>;

    mount_watch() = default;
    ~mount_watch();
    mount_watch(const mount_watch &) = delete;
    mount_watch &operator=(const mount_watch &) = delete;

    // Reports the mounts present as arrivals, then watches. false with
    // errno when the mount table cannot be read or the watch already runs.
    bool start(handler on_change);
    void stop();
    // Reads the table again and reports what changed (nothing: no call).
    // The monitor's signal calls this.
    void refresh();

  private:
    handler on_change_;
    std::vector<mount_entry> known_;
    void *monitor_ = nullptr; // GUnixMountMonitor
    unsigned long signal_ = 0;
};

} // namespace os

#endif
