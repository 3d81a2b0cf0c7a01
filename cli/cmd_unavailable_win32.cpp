// The commands the Windows build leaves out: mount needs FUSE; get, backup,
// restore and format write below a computer folder through descriptors of
// folders (openat and its kin), which Windows' C library does not have.
#include "commands.h"
#include "report.h"

namespace {

int not_on_windows(const invocation &inv) {
    report("", std::string(inv.cmd.name) + " is not available on Windows");
    return EXIT_FAILED;
}

} // namespace

int run_get(const invocation &inv) {
    return not_on_windows(inv);
}
int run_mount(const invocation &inv) {
    return not_on_windows(inv);
}
int run_umount(const invocation &inv) {
    return not_on_windows(inv);
}
int run_backup(const invocation &inv) {
    return not_on_windows(inv);
}
int run_restore(const invocation &inv) {
    return not_on_windows(inv);
}
int run_format(const invocation &inv) {
    return not_on_windows(inv);
}
