// Searching the vault pane: names that begin with the typed text (ASCII
// letters without regard to case), at any depth below the folder shown.
//
// A search session lists the subtree once, when the first letter is typed;
// every later keystroke filters that listing in memory. The session ends
// when the pane shows another folder or reloads, so a change the user made
// in between is never hidden by an old listing.
#ifndef WIN_APP_VAULT_SEARCH_H
#define WIN_APP_VAULT_SEARCH_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/side_tree.h"

namespace winapp {

// True when name begins with text, ASCII letters compared without case.
bool NameStartsWith(std::string_view name, std::string_view text);

// The vault folder that holds a search result ("/" for the root): results
// come from any depth, so each row names where it lies.
std::string ResultFolder(const app::FileEntry &result);

class VaultSearch {
  public:
    // Lists everything below a folder (appending; false when it cannot be
    // listed). The default lists the vault.
    using Lister = std::function<bool(app::FileEntryList &, const std::string &folder)>;
    VaultSearch();
    explicit VaultSearch(Lister lister) : lister_(std::move(lister)) {}

    // The entries below `folder` whose names begin with `text`, in listing
    // order. Lists the subtree only when no session for `folder` is open.
    std::vector<app::FileEntry *> Find(const std::string &folder, std::string_view text);
    void End();
    bool Active() const { return active_; }
    // How many times a subtree was listed (one per session).
    int Listings() const { return listings_; }

  private:
    Lister lister_;
    app::FileEntryList entries_;
    std::string folder_;
    bool active_ = false;
    int listings_ = 0;
};

} // namespace winapp

#endif
