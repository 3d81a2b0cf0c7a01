// corvane-usbenc: the second desktop program. Serves the removable drive it
// is started from (or that holds the current folder), or the folder named
// with --drive.
#include <gio/gio.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "mac/core/string_table.h"
#include "mac/core/xx_tool.h"
#include "mac/ui/app_context.h"
#include "mac/ui/app_delegate.h"
#include "mac/ui/ui_support.h"
#include "platform/gtk/gtk_probe.h"
#include "platform/os/instance_lock.h"
#include "platform/os/special_folders.h"

namespace {

const char *const kUsage =
    "usage: corvane-usbenc [--drive FOLDER]\n"
    "  Opens the vault of the removable drive the program is started from, or of FOLDER.\n";

// The string tables embedded in the program (resources.gresource.xml).
bool LoadStringTables() {
    // Both tables must load, whichever language is used later. The names are also the row ids of
    // the login page's language chooser, so a new language needs both places.
    for (const char *language : {"en", "zh-Hans"}) {
        std::string path = std::string("/corvane-usbenc/strings/") + language + ".strings";
        GBytes *bytes =
            g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
        // No message here: main prints a general one for any failure of this function.
        if (!bytes)
            return false;
        gsize size = 0;
        const char *data = static_cast<const char *>(g_bytes_get_data(bytes, &size));
        std::string error;
        // The length comes from the resource, so the parser doesn't depend on a closing zero byte.
        std::optional<mac::StringTable> table =
            mac::StringTable::fromText(std::string_view(data, size), &error);
        g_bytes_unref(bytes);
        if (!table) {
            std::fprintf(stderr, "corvane-usbenc: %s.strings: %s\n", language, error.c_str());
            return false;
        }
        mac::XXTool::shareTool().setStringTable(language, std::move(*table));
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    std::string drive;
    for (int i = 1; i < argc; ++i) {
        // A --drive at the very end has no folder after it, fails this test and is reported as an
        // unknown argument with exit status 2.
        if (std::strcmp(argv[i], "--drive") == 0 && i + 1 < argc) {
            drive = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "corvane-usbenc: unknown argument '%s'\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (!drive.empty()) {
        struct stat st;
        // Checked before GTK starts, so a wrong folder is reported on the terminal even where
        // there is no display.
        if (stat(drive.c_str(), &st) != 0) {
            std::fprintf(stderr, "corvane-usbenc: --drive %s: %s\n", drive.c_str(),
                         std::strerror(errno));
            return 2;
        }
        if (!S_ISDIR(st.st_mode)) {
            std::fprintf(stderr, "corvane-usbenc: --drive %s: not a folder\n", drive.c_str());
            return 2;
        }
    }
    // Unlike gtk_init, this returns when no display can be opened, so the program can explain
    // itself. GTK's own options never get here, since the loop above refuses them.
    if (!gtk_init_check(&argc, &argv)) {
        std::fputs("corvane-usbenc: no display to show the window on (try xvfb-run)\n", stderr);
        return 1;
    }
    // Needed before the first T(), which the lock's message below already uses.
    if (!LoadStringTables()) {
        std::fputs("corvane-usbenc: the program's string tables are missing\n", stderr);
        return 1;
    }
    std::unique_ptr<gtkui::GtkProbe> probe;
    if (const char *path = std::getenv("CORVANE_UI_PROBE"); path && *path)
        probe = std::make_unique<gtkui::GtkProbe>(path);

    // One copy per user: a second start says so and leaves the first alone.
    os::instance_lock instance;
    // The lock object lives until main returns, so it covers the whole run of the main loop.
    os::instance_lock::result lock = instance.acquire(os::runtime_folder(), "corvane-usbenc");
    if (lock != os::instance_lock::acquired) {
        std::string text =
            macui::T(lock == os::instance_lock::already_running ? "AlreadyRunning" : "CannotStart");
        std::fprintf(stderr, "corvane-usbenc: %s\n", text.c_str());
        // The reminder needs a running main loop to be seen, so one is started just for it and
        // ended by its callback.
        macui::ShowReminder(nullptr, macui::Reminder::Info, text, [] { gtk_main_quit(); });
        gtk_main();
        // A copy already running counts as a normal end (0); a lock that failed for another reason
        // gives 1.
        return lock == os::instance_lock::already_running ? 0 : 1;
    }

    // Set before Prepare runs; without --drive the string is empty.
    macui::AppContext::Get().SetDriveFolder(drive);
    macui::AppDelegate app;
    if (!app.Prepare())
        return 1;
    // A logout (SIGTERM, SIGHUP) or Ctrl-C ends the program as Exit does.
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        g_unix_signal_add(
            sig,
            [](gpointer a) -> gboolean {
                // GLib calls this from the main loop, not inside the signal handler, so it may
                // touch GTK. Keeping the source means a second signal is handled too, and app
                // outlives the loop that uses its address.
                static_cast<macui::AppDelegate *>(a)->Terminate();
                return G_SOURCE_CONTINUE;
            },
            &app);
    app.applicationDidFinishLaunching();
    gtk_main();
    return 0;
}
