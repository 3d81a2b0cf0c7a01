// The commands the Windows build leaves out: mount needs FUSE.
#include "commands.h"
#include "report.h"

namespace {

int not_on_windows(const invocation &inv) {
    report("", std::string(inv.cmd.name) + " is not available on Windows");
    return EXIT_FAILED;
}

} // namespace

int run_mount(const invocation &inv) {
    return not_on_windows(inv);
}
int run_umount(const invocation &inv) {
    return not_on_windows(inv);
}
