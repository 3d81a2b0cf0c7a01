// corvane-vaultline: the desktop program. Serves the drive it is started
// from (the mount point that holds the current folder), or the folder
// named with --drive.
#include <glib-unix.h>
#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/session.h"
#include "platform/os/instance_lock.h"
#include "platform/os/mounts.h"
#include "platform/os/private_folder.h"
#include "platform/os/special_folders.h"
#include "platform/os/ui_language.h"
#include "platform/ui/host_gtk.h"
#include "platform/ui/probe.h"
#include "platform/ui/strings.h"
#include "win/ui/main_wnd.h"
#include "win/ui/message_wnd.h"
#include "win/ui/strings/string_ids.h"

using namespace app;

namespace {

constexpr const char *kUsage =
    "usage: corvane-vaultline [--drive FOLDER]\n"
    "  Opens the vault of the drive the program is started from, or of FOLDER.\n"
    "  CORVANE_UI_PROBE=FILE describes the shown windows in FILE (for scripts).\n";

std::string CurrentFolder() {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

} // namespace

int main(int argc, char **argv) {
    std::string drive;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--drive") == 0 && i + 1 < argc) {
            drive = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "corvane-vaultline: unknown argument '%s'\n%s", argv[i], kUsage);
            return 2;
        }
    }

    ui::SetThreadUILanguage(static_cast<ui::LANGID>(os::ui_language()));
    ui::GtkHost *host = ui::GtkHost::Install(&argc, &argv);
    if (!host) {
        std::fputs("corvane-vaultline: no display to show the window on (try xvfb-run)\n", stderr);
        return 1;
    }

    // The automation probe describes every window this process shows,
    // message windows without a main window included.
    std::unique_ptr<ui::UiProbe> probe;
    if (const char *path = std::getenv("CORVANE_UI_PROBE"); path && *path) {
        probe = std::make_unique<ui::UiProbe>(path);
        g_timeout_add(
            100,
            [](gpointer p) -> gboolean { return static_cast<ui::UiProbe *>(p)->Update(), TRUE; },
            probe.get());
    }

    // One copy per user: a second start says so and leaves the first alone.
    std::string runtime = os::runtime_folder();
    os::instance_lock instance;
    os::instance_lock::result lock = instance.acquire(runtime, "corvane-vaultline");
    if (lock == os::instance_lock::already_running) {
        vui::ShowMessageWarning(nullptr, ui::LoadUiString(vui::strings::kProductName),
                                ui::LoadUiString(vui::strings::kAlreadyRunning),
                                ui::LoadUiString(vui::strings::kConfirm));
        return 0;
    }

    // This session's private files (decrypted copies) live in a folder only
    // this user can enter; one that is a link or someone else's is refused.
    std::string tempRoot = os::make_private_folder(runtime, "corvane-vaultline.d");
    // Vault items another program asked for are decrypted here, apart from
    // the opened copies, and removed at the end.
    std::string stagingRoot = os::make_private_folder(runtime, "corvane-vaultline.staging");
    if (lock == os::instance_lock::failed || tempRoot.empty() || stagingRoot.empty()) {
        std::fprintf(stderr, "corvane-vaultline: cannot use the private folder in %s: %s\n",
                     runtime.c_str(), std::strerror(errno));
        vui::ShowMessageWarningId(nullptr, vui::strings::kStartFailed);
        return 1;
    }

    if (drive.empty())
        drive = os::drive_root_of(CurrentFolder());
    SessionSetDrive(drive);

    vui::MainOptions options;
    options.tempRoot = tempRoot;
    options.stagingRoot = stagingRoot;
    vui::CMainWnd wnd(options);
    if (!wnd.Open())
        return 1;
    // A logout (SIGTERM, SIGHUP) or Ctrl-C ends the program as its close
    // button does, through the main window's Shutdown: a job stops first,
    // opened copies are written back or kept, decrypted files go and the
    // vault is closed.
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        g_unix_signal_add(
            sig,
            [](gpointer w) -> gboolean {
                ui::PostMessage(static_cast<vui::CMainWnd *>(w)->GetHWND(), ui::WM_CLOSE);
                return TRUE;
            },
            &wnd);
    return ui::RunMessageLoop();
}
