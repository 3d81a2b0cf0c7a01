// The program's one gateway to the vault on its drive: open, create the
// account, log in, change the password, the hint, log out, and the usage
// text of the drive. It stands on the shared session (app/session.h),
// which takes the vault's lock like every program of the project and puts
// right a restore or format cut off earlier.
//
// Threads: every call is queued on the manager's one serial queue and runs
// there, in the order the calls were made; its completion is then handed
// to the main poster, exactly once. Calls may come from any thread. The
// state accessors (mountSucess, isLogin, currentDiskPath) may be read from
// any thread.
//
// States: idle (nothing open) -> open succeeded with code 1 (a vault, go to
// login) or 0 (no vault yet, go to account creation) -> logged in; log out
// returns to idle from anywhere. A failed open leaves nothing open.
#ifndef MAC_CORE_DISK_FILE_MANAGER_H
#define MAC_CORE_DISK_FILE_MANAGER_H

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "disk_result.h"
#include "main_poster.h"
#include "platform/os/serial_queue.h"

namespace mac {

using DiskResultBlock = std::function<void(const XXDiskResultObjct &)>;

// The success codes of open.
inline constexpr int kOpenNoVault = 0;     // go to account creation
inline constexpr int kOpenVaultExists = 1; // go to login

class XXDiskFileManager {
  public:
    // The program's manager. It ends the program (its terminate handler)
    // when the drive it serves goes away (XXDiskTool's removal notice).
    static XXDiskFileManager &shareDiskFileManager();

    // One manager talks to the storage core at a time (the core keeps one
    // vault for the process); tests make their own.
    XXDiskFileManager();
    ~XXDiskFileManager();
    XXDiskFileManager(const XXDiskFileManager &) = delete;
    XXDiskFileManager &operator=(const XXDiskFileManager &) = delete;

    // Where completions run (default: on the queue's thread, at once).
    void setMainPoster(MainPoster poster);
    // What ends the program when its drive goes; run through the poster
    // (default: quick_exit).
    void setTerminateHandler(std::function<void()> handler);

    bool mountSucess() const { return mounted_; }
    bool isLogin() const { return loggedIn_; }
    std::string currentDiskPath() const;

    // A drive went away: when it is the one served, the program ends.
    void diskRemoved(const std::string &volumePath);

    // "Used: 12.34%     Free: 5.67GB" for the drive served, in the active
    // language; a fixed zero text when nothing is open.
    std::string diskUsedStateString() const;

    void startManagerWithDiskPath(const std::string &path, DiskResultBlock complete);
    void createAccountWithPassword(const std::string &password, const std::string &tip,
                                   DiskResultBlock complete);
    void loginWithPassword(const std::string &password, DiskResultBlock complete);
    void changePasswordWithOld(const std::string &oldPassword, const std::string &newPassword,
                               const std::string &riminder, DiskResultBlock complate);
    // The hint stored in the vault; "" when there is none or nothing is open.
    void acquirePasswordTip(std::function<void(const std::string &)> complete);
    // Drops the calls still waiting (each completes as "not opened", code
    // "1" of its area), asks the running one to stop, and once it has
    // ended, closes the vault.
    void logOutComplate(DiskResultBlock complete);

    // Loads the vault tree: success 0 with successValue the container
    // (a ProtectWrapperPtr, protect_file_wrapper.h); "5+1" code "1" when
    // nothing is open. Files of size 0 are not listed; a folder that does
    // not list stays empty.
    void acquireProtectFileWithComplate(DiskResultBlock complete);

    // Blocks until every call made so far has run (not from a completion
    // that runs on the queue). For tests and the program's end.
    void waitUntilIdle();

  private:
    // Queues work, which returns the result that complete then gets
    // through the poster; a long step checks the stop token. area names
    // the refusal used when it is dropped.
    void enqueue(const char *area, std::function<XXDiskResultObjct(const std::stop_token &)> work,
                 DiskResultBlock complete);
    void post(MainTask task) const;

    mutable std::mutex mutex_; // guards path_, poster_, terminate_
    std::string path_;
    MainPoster poster_;
    std::function<void()> terminate_;
    std::atomic<bool> mounted_{false};
    std::atomic<bool> loggedIn_{false};
    os::serial_queue queue_; // last: its thread goes first
};

} // namespace mac

#endif
