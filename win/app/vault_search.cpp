/*
 * Lists a subtree once per session and answers each later Find for that folder from the kept
 * entries.
 */
#include "win/app/vault_search.h"

#include "app/paths.h"

using namespace app;

namespace winapp {

bool NameStartsWith(std::string_view name, std::string_view text) {
    // The length is tested first, so substr compares equal lengths; an empty text matches each
    // name.
    return name.size() >= text.size() && EqualIgnoringAsciiCase(name.substr(0, text.size()), text);
}

std::string ResultFolder(const FileEntry &result) {
    std::string folder = PathParent(result.fullPath);
    return folder.empty() ? "/" : folder;
}

VaultSearch::VaultSearch()
    : lister_([](FileEntryList &out, const std::string &folder) {
          return SideListDir(out, folder, false, true);
      }) {}

std::vector<FileEntry *> VaultSearch::Find(const std::string &folder, std::string_view text) {
    if (!active_ || folder != folder_) {
        // The lister appends, so the old entries must go first. This also invalidates pointers
        // returned by earlier calls, which point into entries_.
        End();
        lister_(entries_, folder);
        folder_ = folder;
        active_ = true;
        ++listings_;
    }
    std::vector<FileEntry *> found;
    for (const auto &e : entries_) {
        // Selection is cleared on entries that do not match too, so none stays selected while
        // hidden.
        e->selected = 0;
        if (NameStartsWith(e->name, text))
            found.push_back(e.get());
    }
    return found;
}

void VaultSearch::End() {
    entries_.clear();
    folder_.clear();
    active_ = false;
}

} // namespace winapp
