#include "disk_file_manager.h"

#include <glib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/paths.h"
#include "app/secret_text.h"
#include "app/session.h"
#include "app/side_tree.h"
#include "disk_tool.h"
#include "fs/fs.h"
#include "platform/os/file_names.h"
#include "platform/os/space.h"
#include "protect_file_wrapper.h"
#include "string_keys.h"
#include "text/utf8.h"
#include "xx_tool.h"

namespace mac {

namespace {

// The operations' areas.
constexpr const char *kOpenRefused = "1+1";
constexpr const char *kOpenFailed = "1+0";
constexpr const char *kCreateRefused = "2+1";
constexpr const char *kCreateFailed = "2+0";
constexpr const char *kLoginRefused = "3+1";
constexpr const char *kLoginFailed = "3+0";
constexpr const char *kChangeRefused = "4+1";
constexpr const char *kChangeFailed = "4+0";
constexpr const char *kTreeRefused = "5+1";

// Folders below folders beyond this depth are not loaded: a damaged vault
// whose folder entries lead back up would otherwise never end.
constexpr int kMaxFolderDepth = 256;

XXDiskResultObjct Refused(const char *area, const char *code) {
    return XXDiskResultObjct(-1, area, code);
}

// "fs_mount--%d" and its kind: the core's call and its result.
std::string CoreText(const char *call, int result) {
    return std::string(call) + "--" + std::to_string(result);
}

XXDiskResultObjct FailedWithText(const char *area, std::string code, const char *key) {
    return XXDiskResultObjct(-1, area, std::move(code),
                             XXTool::shareTool().acquireLocallizedStringFromKey(key));
}

std::string Tr(const char *key) {
    return XXTool::shareTool().acquireLocallizedStringFromKey(key);
}

} // namespace

XXDiskFileManager &XXDiskFileManager::shareDiskFileManager() {
    static XXDiskFileManager *manager = [] {
        auto *m = new XXDiskFileManager(); // lives until the process ends
        XXDiskTool::shareDiskTool().addMoveoutObserver(
            [m](const std::string &path) { m->diskRemoved(path); });
        return m;
    }();
    return *manager;
}

XXDiskFileManager::XXDiskFileManager() = default;

XXDiskFileManager::~XXDiskFileManager() {
    queue_.cancel_pending();
    queue_.wait_idle();
}

void XXDiskFileManager::setMainPoster(MainPoster poster) {
    std::lock_guard lock(mutex_);
    poster_ = std::move(poster);
}

void XXDiskFileManager::setTerminateHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    terminate_ = std::move(handler);
}

std::string XXDiskFileManager::currentDiskPath() const {
    std::lock_guard lock(mutex_);
    return path_;
}

void XXDiskFileManager::post(MainTask task) const {
    MainPoster poster;
    {
        std::lock_guard lock(mutex_);
        poster = poster_;
    }
    if (poster)
        poster(std::move(task));
    else
        task();
}

void XXDiskFileManager::enqueue(const char *area,
                                std::function<XXDiskResultObjct(const std::stop_token &)> work,
                                DiskResultBlock complete) {
    auto done = std::make_shared<DiskResultBlock>(std::move(complete));
    auto hand = [this, done](XXDiskResultObjct result) {
        if (*done)
            post([done, result = std::move(result)] { (*done)(result); });
    };
    std::string refusal = area;
    queue_.post([work = std::move(work), hand](std::stop_token stop) { hand(work(stop)); },
                [hand, refusal] { hand(Refused(refusal.c_str(), "1")); });
}

void XXDiskFileManager::waitUntilIdle() {
    queue_.wait_idle();
}

void XXDiskFileManager::diskRemoved(const std::string &volumePath) {
    std::string served = currentDiskPath();
    if (served.empty() || app::IsSamePath(served, volumePath) != 0)
        return;
    g_log(kLogDomain, G_LOG_LEVEL_MESSAGE, "the drive served was removed: %s", served.c_str());
    std::function<void()> terminate;
    {
        std::lock_guard lock(mutex_);
        terminate = terminate_;
    }
    post([terminate] {
        if (terminate)
            terminate();
        else
            std::quick_exit(0);
    });
}

std::string XXDiskFileManager::diskUsedStateString() const {
    std::string path = currentDiskPath();
    os::drive_space space;
    if (!mounted_ || path.empty() || !os::query_drive_space(path, &space) || space.total == 0)
        return Tr(keys::kUsageNoVault);
    // Single precision, as the bar shows two decimals at most.
    float total = static_cast<float>(space.total);
    float free = static_cast<float>(space.free);
    float used = (total - free) * 100.0f / total;
    float freeGiB = free / 1073741824.0f;
    char text[512];
    snprintf(text, sizeof text, "%s: %.2f%%     %s: %.2fGB", Tr(keys::kUsedLabel).c_str(),
             static_cast<double>(used), Tr(keys::kFreeLabel).c_str(), static_cast<double>(freeGiB));
    return text;
}

// ---------------------------------------------------------------------------
// Open, account, login, password, hint, logout

void XXDiskFileManager::startManagerWithDiskPath(const std::string &path,
                                                 DiskResultBlock complete) {
    enqueue(
        kOpenRefused,
        [this, path](const std::stop_token &) {
            if (path.empty())
                return Refused(kOpenRefused, "1");
            // The core keeps one vault: a second open fails as the core's
            // mount would, and the vault that is open stays.
            if (mounted_)
                return XXDiskResultObjct(-1, kOpenFailed, CoreText("fs_mount", -1));
            app::SessionSetDrive(path);
            app::MountOutcome outcome = app::SessionOpen();
            int saved = errno;
            switch (outcome) {
            case app::MountOutcome::VaultPresent:
            case app::MountOutcome::NoVaultYet: {
                std::lock_guard lock(mutex_);
                path_ = path;
                mounted_ = true;
                return XXDiskResultObjct::success(
                    outcome == app::MountOutcome::VaultPresent ? kOpenVaultExists : kOpenNoVault);
            }
            case app::MountOutcome::InUse:
                return FailedWithText(kOpenFailed, CoreText("fs_lock", -1), keys::kVaultInUse);
            case app::MountOutcome::Damaged:
                // Nothing stays open after a failed open.
                app::SessionUnmount();
                return FailedWithText(kOpenFailed, CoreText("fs_diagnose_root", FS_ROOT_DAMAGED),
                                      keys::kVaultDamaged);
            case app::MountOutcome::Failed:
                break;
            }
            int r = app::SessionMountResult();
            g_log(kLogDomain, G_LOG_LEVEL_MESSAGE, "open failed: fs_mount %d (%s)", r,
                  g_strerror(saved));
            // A mount that worked and failed later failed at the lock.
            return XXDiskResultObjct(-1, kOpenFailed,
                                     r == 0 ? CoreText("fs_lock", -1) : CoreText("fs_mount", r));
        },
        std::move(complete));
}

void XXDiskFileManager::createAccountWithPassword(const std::string &password,
                                                  const std::string &tip,
                                                  DiskResultBlock complete) {
    auto secret = std::make_shared<app::SecretText>(password);
    enqueue(
        kCreateRefused,
        [this, secret, tip](const std::stop_token &) {
            if (!mounted_)
                return Refused(kCreateRefused, "1");
            if (secret->Empty())
                return Refused(kCreateRefused, "2");
            int r = app::SessionCreateVault(secret->Text(), tip);
            secret->Wipe();
            if (r == 0)
                return XXDiskResultObjct::success(0);
            if (errno == EWOULDBLOCK)
                return FailedWithText(kCreateFailed, CoreText("fs_mkfs", r), keys::kVaultInUse);
            return XXDiskResultObjct(-1, kCreateFailed, CoreText("fs_mkfs", r));
        },
        std::move(complete));
}

void XXDiskFileManager::loginWithPassword(const std::string &password, DiskResultBlock complete) {
    auto secret = std::make_shared<app::SecretText>(password);
    enqueue(
        kLoginRefused,
        [this, secret](const std::stop_token &) {
            if (!mounted_)
                return Refused(kLoginRefused, "1");
            if (secret->Empty())
                return Refused(kLoginRefused, "2");
            int r = app::SessionLogin(secret->Text());
            if (r >= 0) {
                secret->Wipe();
                loggedIn_ = true;
                return XXDiskResultObjct::success(0);
            }
            // Another program changes the vault: not the password's fault.
            if (errno == EWOULDBLOCK)
                return FailedWithText(kLoginFailed, CoreText("fs_lock", r), keys::kVaultInUse);
            // A root index no password opens is not a typing mistake.
            bool damaged = app::SessionRootDamaged(secret->Text());
            secret->Wipe();
            if (damaged)
                return FailedWithText(kLoginFailed, CoreText("fs_login", r), keys::kVaultDamaged);
            return XXDiskResultObjct(-1, kLoginFailed, CoreText("fs_login", r));
        },
        std::move(complete));
}

void XXDiskFileManager::changePasswordWithOld(const std::string &oldPassword,
                                              const std::string &newPassword,
                                              const std::string &riminder,
                                              DiskResultBlock complate) {
    auto old = std::make_shared<app::SecretText>(oldPassword);
    auto fresh = std::make_shared<app::SecretText>(newPassword);
    enqueue(
        kChangeRefused,
        [this, old, fresh, riminder](const std::stop_token &) {
            if (!mounted_)
                return Refused(kChangeRefused, "1");
            if (old->Empty())
                return Refused(kChangeRefused, "2");
            if (fresh->Empty())
                return Refused(kChangeRefused, "3");
            int r = app::SessionChangePassword(old->Text(), fresh->Text(), riminder);
            old->Wipe();
            fresh->Wipe();
            if (r < 0)
                return XXDiskResultObjct(-1, kChangeFailed, Tr(keys::kOldPasswordWrong));
            return XXDiskResultObjct::success(0);
        },
        std::move(complate));
}

void XXDiskFileManager::acquirePasswordTip(std::function<void(const std::string &)> complete) {
    auto done = std::make_shared<std::function<void(const std::string &)>>(std::move(complete));
    auto hand = [this, done](std::string hint) {
        if (*done)
            post([done, hint = std::move(hint)] { (*done)(hint); });
    };
    queue_.post([this, hand](std::stop_token) { hand(mounted_ ? app::SessionGetHint() : ""); },
                [hand] { hand(""); });
}

void XXDiskFileManager::logOutComplate(DiskResultBlock complete) {
    queue_.cancel_pending();
    queue_.cancel_running();
    enqueue(
        "",
        [this](const std::stop_token &) {
            app::SessionForgetPassword();
            app::SessionUnmount(); // its result does not change the outcome
            loggedIn_ = false;
            mounted_ = false;
            return XXDiskResultObjct::success(0);
        },
        std::move(complete));
}

} // namespace mac

namespace mac {

// Lists folder (vault path, "/" the root) into its wrapper, then each child
// folder the same way, depth first.
static void FullFileToFolderFile(const ProtectWrapperPtr &folder, const std::string &path,
                                 int depth, const std::stop_token &stop) {
    if (depth > kMaxFolderDepth || stop.stop_requested())
        return;
    app::FileEntryList entries;
    // The session's vault paths are relative: "" is the root.
    if (!app::SideListDir(entries, path.substr(1), false, false))
        return;
    const XXTool &tool = XXTool::shareTool();
    for (const auto &entry : entries) {
        ProtectWrapperPtr w = XXProtectFileWrapper::make();
        w->fileName = utf8::valid(entry->name) ? entry->name : std::string();
        w->createDateString = XXTool::changeTimeStringWith(static_cast<long>(entry->modified));
        w->fileSize = entry->size;
        w->parentFolderPath = path;
        if (entry->isDirectory) {
            w->isDirectory = true;
            w->setIconName(kFolderIconName);
            w->fileType = kFileFolder;
        } else {
            w->fileType = tool.changeFileTypeWithName(w->fileName);
        }
        if (w->isDirectory || w->fileSize != 0)
            folder->addChild(w);
    }
    for (const ProtectWrapperPtr &child : folder->allSubFolderArray())
        FullFileToFolderFile(child, child->fullPath(), depth + 1, stop);
}

void XXDiskFileManager::acquireProtectFileWithComplate(DiskResultBlock complete) {
    enqueue(
        kTreeRefused,
        [this](const std::stop_token &stop) {
            if (!mounted_)
                return Refused(kTreeRefused, "1");
            ProtectWrapperPtr container = XXProtectFileWrapper::makeContainerWithRoot();
            const ProtectWrapperPtr &root = container->allSubFileArray.front();
            FullFileToFolderFile(root, root->fullPath(), 0, stop);
            XXDiskResultObjct result = XXDiskResultObjct::success(0);
            result.successValue = container;
            return result;
        },
        std::move(complete));
}

} // namespace mac
