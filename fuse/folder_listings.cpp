/*
 * Keeps folder listings in a map under their case-folded path, so the spellings of one folder
 * share one listing. They are handed out as shared pointers: forgetting a listing leaves it intact
 * for a caller that still holds it.
 */
#include "folder_listings.h"

#include "mount_paths.h"

namespace vault_fs {

const entry_info *folder_listing::find(const std::string &name) const {
    auto it = by_key.find(entry_key(name));
    return it == by_key.end() ? nullptr : &entries[it->second];
}

std::shared_ptr<const folder_listing> folder_listings::get(const std::string &folder, int *error) {
    std::string key = entry_key(folder);
    auto it = by_key_.find(key);
    if (it != by_key_.end())
        return it->second;
    auto listing = std::make_shared<folder_listing>();
    int r = read_(folder, listing->entries);
    // A failed read is not kept, so the next call for this folder reads again.
    if (r != 0) {
        *error = r;
        return nullptr;
    }
    // A damaged folder may hold two spellings of one name: lookups then
    // find the first of them.
    for (size_t i = 0; i < listing->entries.size(); i++)
        listing->by_key.emplace(entry_key(listing->entries[i].name), i);
    by_key_[key] = listing;
    return listing;
}

void folder_listings::forget(const std::string &folder) {
    by_key_.erase(entry_key(folder));
}

void folder_listings::forget_below(const std::string &folder) {
    // The whole map is walked because a folder and what lies below it need not be adjacent:
    // "docs-old" sorts between "docs" and "docs/a".
    for (auto it = by_key_.begin(); it != by_key_.end();)
        it = is_same_or_below(folder, it->first) ? by_key_.erase(it) : std::next(it);
}

} // namespace vault_fs
