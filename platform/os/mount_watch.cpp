/*
 * Keeps the last mount table seen and reports how a fresh reading differs from it. The GIO signal
 * leads to refresh(), which reads, compares, stores and then calls the handler; start() does the
 * same against an empty list.
 */
#include "mount_watch.h"

#include <gio/gunixmounts.h>

#include <algorithm>
#include <cerrno>

namespace os {

// The type is not compared, so a change of type alone is not reported.
static bool same_mount(const mount_entry &a, const mount_entry &b) {
    return a.mount_point == b.mount_point && a.source == b.source;
}

static bool holds(const std::vector<mount_entry> &list, const mount_entry &m) {
    return std::any_of(list.begin(), list.end(),
                       [&](const mount_entry &e) { return same_mount(e, m); });
}

std::vector<mount_change> diff_mounts(const std::vector<mount_entry> &before,
                                      const std::vector<mount_entry> &after) {
    std::vector<mount_change> changes;
    for (const mount_entry &m : before)
        if (!holds(after, m))
            changes.push_back({false, m});
    for (const mount_entry &m : after)
        if (!holds(before, m))
            changes.push_back({true, m});
    return changes;
}

mount_watch::~mount_watch() {
    stop();
}

static void on_mounts_changed(GUnixMountMonitor *, gpointer self) {
    static_cast<mount_watch *>(self)->refresh();
}

bool mount_watch::start(handler on_change) {
    if (monitor_) {
        errno = EBUSY;
        return false;
    }
    errno = 0;
    std::vector<mount_entry> now = read_mounts();
    if (now.empty()) {
        // An empty table read without an error still fails, and needs an errno of its own.
        if (errno == 0)
            errno = ENOENT;
        return false;
    }
    on_change_ = std::move(on_change);
    known_.clear();
    GUnixMountMonitor *monitor = g_unix_mount_monitor_get();
    monitor_ = monitor;
    signal_ = g_signal_connect(monitor, "mounts-changed", G_CALLBACK(on_mounts_changed), this);
    std::vector<mount_change> arrivals = diff_mounts(known_, now);
    // Stored before the handler runs, so a refresh() made from inside it does not report the same
    // arrivals again.
    known_ = std::move(now);
    if (on_change_)
        on_change_(arrivals);
    return true;
}

void mount_watch::stop() {
    if (!monitor_)
        return;
    auto *monitor = static_cast<GUnixMountMonitor *>(monitor_);
    // Disconnects before dropping the reference: the monitor is shared and may live on, and its
    // signal would otherwise reach a destroyed watch.
    g_signal_handler_disconnect(monitor, signal_);
    g_object_unref(monitor);
    monitor_ = nullptr;
    signal_ = 0;
}

void mount_watch::refresh() {
    // Cleared first so that a stale errno does not make an empty but readable table look like a
    // failure.
    errno = 0;
    std::vector<mount_entry> now = read_mounts();
    // An unreadable table is not every drive gone: wait for the next change.
    if (now.empty() && errno != 0)
        return;
    std::vector<mount_change> changes = diff_mounts(known_, now);
    known_ = std::move(now);
    if (!changes.empty() && on_change_)
        on_change_(changes);
}

} // namespace os
