// A host file layer for tests that cuts the process off at a chosen write
// point and can then cut the power: what was never flushed is lost.
//
// Model of the device: a file's content survives a power cut as it was at
// its last fsync (empty if never flushed); a name in a folder survives as it
// was at the folder's last fsync. syncfs makes everything durable.
#ifndef FS_TESTS_CRASH_HOST_H
#define FS_TESTS_CRASH_HOST_H

#include <string>

namespace test {

class crash_host {
  public:
    // Tracks everything under root (a drive folder), which is durable now.
    explicit crash_host(const std::string &root);
    ~crash_host(); // restores the real host layer
    crash_host(const crash_host &) = delete;
    crash_host &operator=(const crash_host &) = delete;

    // From the mutating call numbered `at` (0-based) on, every mutating
    // call fails with EIO, as if the process had died there. -1: never.
    void cut_at(long at);
    long mutations() const; // mutating calls seen so far
    bool cut_reached() const;

    // Replaces root's content with what the device holds after a power cut.
    void power_cut();
};

} // namespace test

#endif
