#include "disk_file_manager.h"

#include <glib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <set>
#include <stop_token>

#include "app/paths.h"
#include "app/secret_text.h"
#include "app/session.h"
#include "app/side_tree.h"
#include "app/transfer_source.h"
#include "app/vault_rename.h"
#include "backup/format.h"
#include "backup/vault_folder.h"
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
constexpr const char *kMkdirRefused = "6+1";
constexpr const char *kMkdirFailed = "6+0";
constexpr const char *kRemoveRefused = "9+1";
// A rename has no area of its own: its failures carry the text to show.
constexpr const char *kRenameArea = "";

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

XXDiskFileManager::XXDiskFileManager() : folders_(backup::UserSpecialFolders()) {}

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
    RunThrough(poster, std::move(task));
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
                tree_.reset(); // a tree read before the login lists nothing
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
            tree_.reset();
            loopedFolders_.clear();
            loggedIn_ = false;
            mounted_ = false;
            return XXDiskResultObjct::success(0);
        },
        std::move(complete));
}

} // namespace mac

namespace mac {

// ---------------------------------------------------------------------------
// The vault tree

namespace {

// Lists the folder at path (a full path, "/" the root) into its wrapper,
// then each child folder the same way, depth first. A folder whose index is
// one already open above it is left empty and noted in looped.
void FullFileToFolderFile(const ProtectWrapperPtr &folder, const std::string &path, int depth,
                          app::VaultLoopGuard &guard, std::vector<std::string> &looped,
                          const std::stop_token &stop) {
    if (depth > kMaxFolderDepth || stop.stop_requested())
        return;
    if (!guard.Enter(path)) {
        folder->isLoopedFolder = true;
        looped.push_back(path);
        g_log(kLogDomain, G_LOG_LEVEL_WARNING, "folder met again below itself, left empty: %s",
              os::repaired_utf8(path).c_str());
        return;
    }
    app::FileEntryList entries;
    // The session's vault paths are relative: "" is the root.
    if (app::SideListDir(entries, path.substr(1), false, false)) {
        const XXTool &tool = XXTool::shareTool();
        folder->allSubFileArray.reserve(entries.size());
        for (const auto &entry : entries) {
            ProtectWrapperPtr w = XXProtectFileWrapper::make();
            w->fileName = entry->name; // the vault's bytes, for every later call
            w->createTime = entry->modified;
            w->createDateString = tool.formattedDate(static_cast<std::time_t>(entry->modified));
            w->fileSize = entry->size;
            w->parentFolderPath = path;
            if (entry->isDirectory) {
                w->isDirectory = true;
                w->setIconName(kFolderIconName);
                w->fileType = kFileFolder;
                w->fileSize = 0;
            } else {
                w->fileType = tool.changeFileTypeWithName(w->fileName);
            }
            folder->addChild(w);
        }
        for (const ProtectWrapperPtr &child : folder->allSubFileArray)
            if (child->isDirectory)
                FullFileToFolderFile(child, child->fullPath(), depth + 1, guard, looped, stop);
    }
    guard.Leave(path);
}

ProtectWrapperPtr RootOf(const ProtectWrapperPtr &container) {
    return container && !container->allSubFileArray.empty() ? container->allSubFileArray.front()
                                                            : nullptr;
}

// The extension of a name as the rename rule sees it: after the last ".",
// when that dot is neither the first nor the last character.
std::string_view NameExtension(std::string_view name) {
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
        return {};
    return name.substr(dot + 1);
}

// How many folders hold w, up to the container.
int64_t TreeDepth(const XXProtectFileWrapper &w) {
    int64_t depth = 0;
    for (auto up = w.parentWrapper.lock(); up; up = up->parentWrapper.lock())
        ++depth;
    return depth;
}

XXDiskResultObjct RenameFailed(const char *key) {
    return XXDiskResultObjct(-1, kRenameArea, key, Tr(key));
}

} // namespace

XXDiskResultObjct XXDiskFileManager::loadTreeOnQueue(const std::stop_token &stop) {
    ProtectWrapperPtr container = XXProtectFileWrapper::makeContainerWithRoot();
    ProtectWrapperPtr root = RootOf(container);
    app::VaultLoopGuard guard;
    std::vector<std::string> looped;
    FullFileToFolderFile(root, root->fullPath(), 0, guard, looped, stop);
    tree_ = container;
    loopedFolders_ = std::move(looped);
    XXDiskResultObjct result = XXDiskResultObjct::success(0);
    result.successValue = copyOnQueue({});
    return result;
}

const ProtectWrapperPtr &XXDiskFileManager::treeOnQueue(const std::stop_token &stop) {
    if (!tree_)
        loadTreeOnQueue(stop);
    return tree_;
}

VaultTreeCopy XXDiskFileManager::copyOnQueue(const std::vector<ProtectWrapperPtr> &items) const {
    VaultTreeCopy copy;
    copy.loopedFolders = loopedFolders_;
    if (!tree_)
        return copy;
    std::vector<const XXProtectFileWrapper *> wanted;
    for (const ProtectWrapperPtr &w : items)
        wanted.push_back(w.get());
    copy.container = copyTree(*tree_, wanted, &copy.items);
    return copy;
}

void XXDiskFileManager::acquireProtectFileWithComplate(DiskResultBlock complete) {
    enqueue(
        kTreeRefused,
        [this](const std::stop_token &stop) {
            if (!mounted_)
                return Refused(kTreeRefused, "1");
            return loadTreeOnQueue(stop);
        },
        std::move(complete));
}

void XXDiskFileManager::createDirInFolderPath(const std::string &folderPath,
                                              const std::string &name, DiskResultBlock complate) {
    enqueue(
        kMkdirRefused,
        [this, folderPath, name](const std::stop_token &stop) {
            if (!mounted_)
                return Refused(kMkdirRefused, "1");
            if (!loggedIn_)
                return Refused(kMkdirRefused, "2");
            if (name.empty())
                return Refused(kMkdirRefused, "3");
            if (!XXTool::checkFileName(name))
                return Refused(kMkdirRefused, "4");
            // "" and "/" are the root, whose children's folder path is "/".
            const std::string parent = folderPath.empty() ? "/" : folderPath;
            const ProtectWrapperPtr &tree = treeOnQueue(stop);
            const std::string path = joinVaultPath(parent, name);
            if (fs_mkdir(path.c_str()) != 0)
                return XXDiskResultObjct(-1, kMkdirFailed, CoreText("fs_mkdir", errno));
            ProtectWrapperPtr w = XXProtectFileWrapper::make();
            w->parentFolderPath = parent;
            w->fileName = name;
            w->isDirectory = true;
            w->fileType = kFileFolder;
            w->createTime = std::time(nullptr);
            w->createDateString = XXTool::shareTool().formattedDate(w->createTime);
            w->setIconName(kFolderIconName);
            if (ProtectWrapperPtr folder = findProtectWrapper(tree, parent, true))
                folder->addChild(w);
            else
                g_log(kLogDomain, G_LOG_LEVEL_WARNING, "new folder's folder not in the tree");
            XXDiskResultObjct result = XXDiskResultObjct::success(0);
            VaultTreeCopy copy = copyOnQueue({w});
            if (!copy.items.empty() && !copy.items.front())
                copy.items.front() = copyTree(*w); // its folder was not in the tree
            result.successValue = std::move(copy);
            return result;
        },
        std::move(complate));
}

void XXDiskFileManager::renameProtectWrapper(const ProtectWrapperPtr &wrapper,
                                             const std::string &newName, DiskResultBlock complete) {
    // A null wrapper names nothing, which the queue then does not find.
    const std::string oldPath = wrapper ? wrapper->fullPath() : std::string();
    const bool isDirectory = wrapper && wrapper->isDirectory;
    enqueue(
        kRenameArea,
        [this, oldPath, isDirectory, newName](const std::stop_token &stop) {
            if (!mounted_)
                return RenameFailed(keys::kNotOpened);
            if (!loggedIn_)
                return RenameFailed(keys::kNotLoggedIn);
            if (!XXTool::checkFileName(newName))
                return RenameFailed(keys::kNameRefused);
            ProtectWrapperPtr w = findProtectWrapper(treeOnQueue(stop), oldPath, isDirectory);
            if (!w || w->isRootWrapper || w->isRootContainerWrapper)
                return RenameFailed(keys::kRenameFailed);
            std::string name = newName;
            std::string_view oldExtension = NameExtension(w->fileName);
            if (!w->isDirectory && NameExtension(name).empty() && !oldExtension.empty())
                name += "." + std::string(oldExtension);
            if (!XXTool::checkFileName(name))
                return RenameFailed(keys::kNameRefused);
            const std::string newPath = joinVaultPath(w->parentFolderPath, name);
            if (app::RenameVaultEntry(oldPath, newPath) < 0) {
                g_log(kLogDomain, G_LOG_LEVEL_MESSAGE, "oldPath__%s",
                      os::repaired_utf8(oldPath).c_str());
                g_log(kLogDomain, G_LOG_LEVEL_MESSAGE, "newPath__%s",
                      os::repaired_utf8(newPath).c_str());
                return RenameFailed(keys::kRenameFailed);
            }
            w->fileName = name;
            if (!w->isDirectory)
                w->fileType = XXTool::shareTool().changeFileTypeWithName(name);
            wrapperChangeSubFilePath(*w);
            XXDiskResultObjct result = XXDiskResultObjct::success(0);
            result.successValue = copyOnQueue({w});
            return result;
        },
        std::move(complete));
}

void XXDiskFileManager::wrapperChangeSubFilePath(XXProtectFileWrapper &wrapper) {
    if (!wrapper.isDirectory)
        return;
    const std::string path = wrapper.fullPath();
    for (const ProtectWrapperPtr &child : wrapper.allSubFileArray) {
        child->parentFolderPath = path;
        wrapperChangeSubFilePath(*child);
    }
}

void XXDiskFileManager::seperateProtectFolderWrapper(const ProtectWrapperPtr &wrapper,
                                                     std::vector<ProtectWrapperPtr> &folders,
                                                     std::vector<ProtectWrapperPtr> &files,
                                                     int64_t parentLevel) {
    if (!wrapper || !wrapper->isDirectory)
        return;
    wrapper->folderLever = parentLevel + 1;
    folders.push_back(wrapper);
    for (const ProtectWrapperPtr &child : wrapper->allSubFileArray) {
        if (child->isDirectory)
            seperateProtectFolderWrapper(child, folders, files, wrapper->folderLever);
        else
            files.push_back(child);
    }
}

void XXDiskFileManager::removeProtectedFiles(const std::vector<ProtectWrapperPtr> &selected,
                                             DiskResultBlock complate) {
    std::vector<std::pair<std::string, bool>> named;
    for (const ProtectWrapperPtr &w : selected)
        if (w)
            named.emplace_back(w->fullPath(), w->isDirectory);
    enqueue(
        kRemoveRefused,
        [this, named](const std::stop_token &stop) {
            if (!mounted_ || !loggedIn_)
                return Refused(kRemoveRefused, "1");
            const ProtectWrapperPtr &tree = treeOnQueue(stop);
            std::vector<ProtectWrapperPtr> folders, files;
            bool failed = false;
            for (const auto &[path, isDirectory] : named) {
                ProtectWrapperPtr w = findProtectWrapper(tree, path, isDirectory);
                if (!w || w->isRootWrapper) {
                    g_log(kLogDomain, G_LOG_LEVEL_MESSAGE, "removeFailed__%s (not in the tree)",
                          os::repaired_utf8(path).c_str());
                    failed = true;
                } else if (w->isDirectory) {
                    seperateProtectFolderWrapper(w, folders, files, 0);
                } else {
                    files.push_back(w);
                }
            }
            // An entry selected and also below a selected folder goes once;
            // folders go deepest first by their place in the tree (the
            // collection's levels count from each selected folder).
            auto once = [](std::vector<ProtectWrapperPtr> &list) {
                std::set<const XXProtectFileWrapper *> seen;
                std::erase_if(
                    list, [&](const ProtectWrapperPtr &w) { return !seen.insert(w.get()).second; });
            };
            once(folders);
            once(files);
            for (const ProtectWrapperPtr &folder : folders)
                folder->folderLever = TreeDepth(*folder);
            for (const ProtectWrapperPtr &file : files) {
                const std::string path = file->fullPath();
                int r = fs_unlink(path.c_str());
                if (r < 0) {
                    g_log(kLogDomain, G_LOG_LEVEL_MESSAGE, "removeFileFailed_%d_%s", errno,
                          os::repaired_utf8(path).c_str());
                    failed = true;
                    continue;
                }
                if (ProtectWrapperPtr parent = file->parentWrapper.lock())
                    parent->removeChild(file);
            }
            auto done = [&](XXDiskResultObjct result) {
                result.successValue = copyOnQueue({});
                return result;
            };
            if (failed)
                return done(Refused(kRemoveRefused, "1"));
            std::stable_sort(folders.begin(), folders.end(), [](const auto &a, const auto &b) {
                return a->folderLever > b->folderLever;
            });
            for (const ProtectWrapperPtr &folder : folders) {
                const std::string path = folder->fullPath();
                if (fs_rmdir(path.c_str()) < 0) {
                    g_log(kLogDomain, G_LOG_LEVEL_MESSAGE, "removeFailed__%s",
                          os::repaired_utf8(path).c_str());
                    return done(Refused(kRemoveRefused, "1"));
                }
                if (ProtectWrapperPtr parent = folder->parentWrapper.lock())
                    parent->removeChild(folder);
            }
            return done(XXDiskResultObjct::success(0));
        },
        std::move(complate));
}

std::vector<ProtectWrapperPtr>
XXDiskFileManager::searchFileWithKeyString(const std::string &key,
                                           const ProtectWrapperPtr &wrapper) {
    std::vector<ProtectWrapperPtr> folders, files, found;
    seperateProtectFolderWrapper(wrapper, folders, files, 0);
    for (const ProtectWrapperPtr &f : folders)
        if (f->fileName.find(key) != std::string::npos)
            found.push_back(f);
    for (const ProtectWrapperPtr &f : files)
        if (f->fileName.find(key) != std::string::npos)
            found.push_back(f);
    return found;
}

void XXDiskFileManager::searchFileWithKeyString(const std::string &key,
                                                const std::string &folderPath,
                                                DiskResultBlock complete) {
    enqueue(
        kTreeRefused,
        [this, key, folderPath](const std::stop_token &stop) {
            if (!mounted_)
                return Refused(kTreeRefused, "1");
            const ProtectWrapperPtr &tree = treeOnQueue(stop);
            const std::string path = folderPath.empty() ? "/" : folderPath;
            ProtectWrapperPtr top = findProtectWrapper(tree, path, true);
            XXDiskResultObjct result = XXDiskResultObjct::success(0);
            result.successValue =
                copyOnQueue(key.empty() || !top ? std::vector<ProtectWrapperPtr>{}
                                                : searchFileWithKeyString(key, top));
            return result;
        },
        std::move(complete));
}

void XXDiskFileManager::protectWrapperSizeAndFileNum(const std::string &folderPath,
                                                     DiskResultBlock complete) {
    enqueue(
        kTreeRefused,
        [this, folderPath](const std::stop_token &stop) {
            if (!mounted_)
                return Refused(kTreeRefused, "1");
            ProtectWrapperPtr folder =
                findProtectWrapper(treeOnQueue(stop), folderPath.empty() ? "/" : folderPath, true);
            if (!folder)
                return Refused(kTreeRefused, "2");
            XXDiskResultObjct result = XXDiskResultObjct::success(0);
            result.successValue = mac::protectWrapperSizeAndFileNum(*folder);
            return result;
        },
        std::move(complete));
}

void XXDiskFileManager::releaseOnQueue() {
    app::SessionForgetPassword();
    app::SessionUnmount();
    tree_.reset();
    loopedFolders_.clear();
    loggedIn_ = false;
    mounted_ = false;
}

void XXDiskFileManager::formatDisk(std::function<void(bool formatted)> complete) {
    queue_.cancel_pending();
    queue_.cancel_running();
    auto done = std::make_shared<std::function<void(bool)>>(std::move(complete));
    auto hand = [this, done](bool formatted) {
        if (*done)
            post([done, formatted] { (*done)(formatted); });
    };
    queue_.post(
        [this, hand](std::stop_token) {
            const std::string drive = currentDiskPath();
            if (drive.empty() || !mounted_) {
                hand(false);
                return;
            }
            backup::FolderOutcome out = backup::FormatVault(drive, [this] { releaseOnQueue(); });
            for (const std::string &kept : out.leftovers)
                g_log(kLogDomain, G_LOG_LEVEL_WARNING, "not deleted after the format: %s",
                      kept.c_str());
            if (out.kind != backup::FolderOutcome::Done)
                g_log(kLogDomain, G_LOG_LEVEL_WARNING, "format: %s",
                      out.kind == backup::FolderOutcome::Nothing ? "no vault folder"
                                                                 : g_strerror(out.error));
            hand(out.kind == backup::FolderOutcome::Done);
        },
        [hand] { hand(false); });
}

} // namespace mac

namespace mac {

// ---------------------------------------------------------------------------
// Backup, restore and their settings

void XXDiskFileManager::setBackupFolders(const backup::SpecialFolders &folders) {
    std::lock_guard lock(mutex_);
    folders_ = folders;
}

backup::SpecialFolders XXDiskFileManager::backupFolders() const {
    std::lock_guard lock(mutex_);
    return folders_;
}

BackupResultBlock XXDiskFileManager::postedResult(BackupResultBlock result) const {
    auto done = std::make_shared<BackupResultBlock>(std::move(result));
    return [this, done](bool success, const std::string &error, const std::string &text) {
        if (*done)
            post([done, success, error, text] { (*done)(success, error, text); });
    };
}

CopyProgressBlock XXDiskFileManager::postedProgress(CopyProgressBlock progress) const {
    if (!progress)
        return {};
    auto block = std::make_shared<CopyProgressBlock>(std::move(progress));
    return [this, block](uint64_t total, uint64_t done) {
        post([block, total, done] { (*block)(total, done); });
    };
}

void XXDiskFileManager::backUpDiskDataProgressBlock(CopyProgressBlock progress,
                                                    BackupResultBlock result) {
    isCancelBackupAndRestore_ = false;
    BackupResultBlock hand = postedResult(std::move(result));
    CopyProgressBlock reports = postedProgress(std::move(progress));
    queue_.post(
        [this, hand, reports](std::stop_token stop) {
            // Log out and format stop the copy as a cancel would.
            std::stop_callback stopping(stop, [this] { isCancelBackupAndRestore_ = true; });
            if (!mounted_) {
                hand(false, Tr(keys::kBackupNoVault), "");
                return;
            }
            // The name is the time the backup begins.
            const std::string date = XXTool::shareTool().currentDate();
            BackupSettings settings = ReadBackupSettings(VaultConfigSettings());
            const std::string root = BackupRootFor(settings.location, backupFolders());
            CopyOutcome out = BackUpVaultFolder(backup::VaultFolderOf(currentDiskPath()), root,
                                                date, {settings.autoBackup, settings.number},
                                                reports, &isCancelBackupAndRestore_);
            hand(out.success, out.errorText, out.successText);
        },
        [hand] { hand(false, Tr(keys::kBackupFailed), ""); });
}

void XXDiskFileManager::allBackUpFolders(
    std::function<void(const std::vector<BackupFolder> &)> complete) {
    auto done = std::make_shared<std::function<void(const std::vector<BackupFolder> &)>>(
        std::move(complete));
    auto hand = [this, done](std::vector<BackupFolder> folders) {
        if (*done)
            post([done, folders = std::move(folders)] { (*done)(folders); });
    };
    queue_.post(
        [this, hand](std::stop_token) {
            int location = mounted_ ? acquireCurrentLocationSetting(VaultConfigSettings())
                                    : kLocationDocuments;
            hand(ListBackupFolders(BackupRootFor(location, backupFolders())));
        },
        [hand] { hand({}); });
}

void XXDiskFileManager::RestoreDiskDataWithSelectedPath(const std::string &path,
                                                        CopyProgressBlock progress,
                                                        BackupResultBlock result) {
    isCancelBackupAndRestore_ = false;
    BackupResultBlock hand = postedResult(std::move(result));
    CopyProgressBlock reports = postedProgress(std::move(progress));
    queue_.post(
        [this, path, hand, reports](std::stop_token stop) {
            std::stop_callback stopping(stop, [this] { isCancelBackupAndRestore_ = true; });
            const std::string drive = currentDiskPath();
            if (!mounted_ || drive.empty()) {
                hand(false, Tr(keys::kRestoreFailed), "");
                return;
            }
            CopyOutcome out = RestoreVaultFromFolder(
                path, drive,
                [this] { releaseOnQueue(); }, // the restored vault is read at the next login
                reports, &isCancelBackupAndRestore_);
            hand(out.success, out.errorText, out.successText);
        },
        [hand] { hand(false, Tr(keys::kRestoreCancelled), ""); });
}

void XXDiskFileManager::cancelBackup() {
    isCancelBackupAndRestore_ = true;
}

void XXDiskFileManager::cancelRestore() {
    isCancelBackupAndRestore_ = true;
}

void XXDiskFileManager::acquireBackupSettings(
    std::function<void(const BackupSettings &)> complete) {
    auto done = std::make_shared<std::function<void(const BackupSettings &)>>(std::move(complete));
    auto hand = [this, done](BackupSettings settings) {
        if (*done)
            post([done, settings] { (*done)(settings); });
    };
    queue_.post(
        [this, hand](std::stop_token) {
            hand(mounted_ ? ReadBackupSettings(VaultConfigSettings()) : BackupSettings{});
        },
        [hand] { hand({}); });
}

void XXDiskFileManager::saveBackupSettings(
    const BackupSettings &settings, std::function<void(const BackupSettingsWritten &)> complete) {
    auto done =
        std::make_shared<std::function<void(const BackupSettingsWritten &)>>(std::move(complete));
    auto hand = [this, done](BackupSettingsWritten written) {
        if (*done)
            post([done, written] { (*done)(written); });
    };
    queue_.post(
        [this, hand, settings](std::stop_token) {
            if (!mounted_) {
                hand({});
                return;
            }
            BackupSettingsWritten w = WriteBackupSettings(VaultConfigSettings(), settings);
            g_log(kLogDomain, G_LOG_LEVEL_MESSAGE,
                  "settings written: location %d, auto backup %d, number %d, fix location %d",
                  w.location, w.autoBackup, w.number, w.fixLocation);
            hand(w);
        },
        [hand] { hand({}); });
}

} // namespace mac
