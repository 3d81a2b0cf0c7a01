// Where the vault pane is: the home view (one "Drive" icon), or a folder.
// Back goes up, Next goes down again along the remembered path (the folder
// last opened by a double click), Home returns to the home view. The shown
// folder is always the remembered path or a folder above it.
//
// Vault paths here start at "/" (the root).
#ifndef WIN_APP_VAULT_NAVIGATION_H
#define WIN_APP_VAULT_NAVIGATION_H

#include <string>

namespace winapp {

class VaultNavigation {
  public:
    bool InHome() const { return home_; }
    const std::string &Current() const { return current_; }
    const std::string &Remembered() const { return remembered_; }

    // A folder opened by a double click (the "Drive" icon opens "/").
    void Open(const std::string &folder);
    void Back();
    void Next();
    void Home();
    // Items were deleted: a remembered path at or below one of them is cut
    // back to the shown folder, so Next never leads into a folder that is gone.
    void Forget(const std::string &deletedPath);

    bool BackEnabled() const { return !home_; }
    bool HomeEnabled() const { return !home_; }
    bool NextEnabled() const;

  private:
    bool home_ = true;
    bool homeByBack_ = false; // Back from the root: Next returns there
    std::string current_ = "/";
    std::string remembered_ = "/";
};

} // namespace winapp

#endif
