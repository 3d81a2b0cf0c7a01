#include "mac/ui/app_delegate.h"

#include <gtk/gtk.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "mac/core/disk_file_manager.h"
#include "mac/core/disk_tool.h"
#include "mac/ui/account_windows.h"
#include "mac/ui/app_context.h"
#include "mac/ui/drive_search.h"
#include "mac/ui/info_windows.h"
#include "mac/ui/main_window.h"
#include "mac/ui/ui_support.h"
#include "platform/os/private_folder.h"
#include "platform/os/special_folders.h"

namespace macui {

AppDelegate::AppDelegate() {
    AppContext::Get().SetDelegate(this);
}

AppDelegate::~AppDelegate() {
    AppContext::Get().SetDelegate(nullptr);
}

namespace {

// The private folder is removed as a whole; a link inside is removed as a
// link, never followed.
void RemoveFolder(const std::string &folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace

bool AppDelegate::Prepare() {
    auto &manager = mac::XXDiskFileManager::shareDiskFileManager();
    manager.setMainPoster(PostToWindows);
    manager.setTerminateHandler([this] { Terminate(); });
    mac::XXDiskTool::shareDiskTool().setMainPoster(PostToWindows);
    // One copy runs per user (the instance lock is held), so what an
    // earlier run left here is nobody's: it goes before anything else.
    const std::string runtime = os::runtime_folder();
    RemoveFolder(runtime + "/corvane-usbenc.d");
    privateFolder_ = os::make_private_folder(runtime, "corvane-usbenc.d");
    if (privateFolder_.empty()) {
        std::fprintf(stderr, "corvane-usbenc: cannot use the private folder in %s: %s\n",
                     runtime.c_str(), std::strerror(errno));
        return false;
    }
    return StartWatchingDrives(AppContext::Get().DriveFolder());
}

void AppDelegate::applicationDidFinishLaunching() {
    hello_ = std::make_unique<HelloWindow>();
    hello_->Show();
    hello_->Start();
}

// The one end of the program, in this order:
// 1. nothing new starts (ending_), and no window's end ends it twice; the
//    clipboard is given up;
// 2. the manager's logout: the calls still waiting are dropped, the
//    running one is asked to stop, the vault is closed;
// 3. the manager's queue has finished everything it was given, and the
//    drives are no longer watched;
// 4. the private folder (decrypted copies) is removed, before the process
//    exits (never in the background: plaintext must not outlive the
//    program), and so are the copies of opened files that nobody changed
//    (a changed one holds the user's edits and stays, as the log says);
// 5. the windows go and the main loop ends.
void AppDelegate::Terminate() {
    if (ending_)
        return;
    ending_ = true;
    AppContext::Get().SetEnding();
    // An offer of this program on the clipboard goes first: nobody asks it
    // for decrypted copies while the program ends.
    gtk_clipboard_clear(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    auto &manager = mac::XXDiskFileManager::shareDiskFileManager();
    manager.logOutComplate([](const mac::XXDiskResultObjct &) {});
    manager.waitUntilIdle();
    mac::XXDiskTool::shareDiskTool().stop();
    if (!privateFolder_.empty())
        RemoveFolder(privateFolder_);
    manager.cleanCacheFiles();
    hello_.reset();
    agreement_.reset();
    regist_.reset();
    main_.reset();
    about_.reset();
    protocal_.reset();
    checkVersion_.reset();
    gtk_main_quit();
}

void AppDelegate::reSetPageLanguage() {
    for (WindowController *c : std::initializer_list<WindowController *>{
             hello_.get(), agreement_.get(), regist_.get(), main_.get(), about_.get(),
             protocal_.get(), checkVersion_.get()})
        if (c && c->Open())
            c->reSetPageLanguage();
}

template <typename W> static void OpenOnce(std::unique_ptr<W> &w) {
    if (!w || !w->Open())
        w = std::make_unique<W>();
    w->Show();
}

void AppDelegate::OpenAgreement() {
    OpenOnce(agreement_);
}
void AppDelegate::OpenRegist() {
    OpenOnce(regist_);
}
void AppDelegate::OpenMain() {
    OpenOnce(main_);
}
void AppDelegate::aboutUs() {
    OpenOnce(about_);
}
void AppDelegate::OpenProtocal() {
    OpenOnce(protocal_);
}
void AppDelegate::checkUpdata() {
    OpenOnce(checkVersion_);
}

bool AppDelegate::AnyWindowOpen() const {
    for (WindowController *c : std::initializer_list<WindowController *>{
             hello_.get(), agreement_.get(), regist_.get(), main_.get(), about_.get(),
             protocal_.get(), checkVersion_.get()})
        if (c && c->Open())
            return true;
    return false;
}

// A window's end while the next one is being opened (the start-up window
// closes after the login page opened) leaves another: only the last one
// ends the program, and only once the main loop has turned, so a window
// opened in the same turn counts.
void AppDelegate::WindowGone(WindowController *) {
    if (ending_)
        return;
    g_idle_add(
        [](gpointer self) -> gboolean {
            auto *app = static_cast<AppDelegate *>(self);
            if (!app->ending_ && !app->AnyWindowOpen())
                app->Terminate();
            return G_SOURCE_REMOVE;
        },
        this);
}

} // namespace macui
