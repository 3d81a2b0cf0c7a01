// Folder listings of the vault, read once and kept until the mount changes
// that folder. Looking an entry up by listing its folder is the only way
// the core offers, and the kernel asks for attributes far more often than
// anything changes; the mount holds the vault's writer lock, so every
// change passes through it and can drop the listings it touches.
#ifndef FUSE_FOLDER_LISTINGS_H
#define FUSE_FOLDER_LISTINGS_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vault_fs {

struct entry_info {
    std::string name; // as stored
    bool folder = false;
    uint64_t size = 0;
    int64_t time = 0; // seconds since 1970
};

struct folder_listing {
    std::vector<entry_info> entries;
    std::map<std::string, size_t> by_key; // entry_key(name) -> index
    const entry_info *find(const std::string &name) const;
};

class folder_listings {
  public:
    // Reads one folder (a vault path): 0 and the entries, or an errno value.
    using reader = std::function<int(const std::string &folder, std::vector<entry_info> &out)>;
    explicit folder_listings(reader read) : read_(std::move(read)) {}

    // The listing of folder, read now or kept; nullptr with *error set.
    std::shared_ptr<const folder_listing> get(const std::string &folder, int *error);
    // Drops the listing of folder; forget_below also those of every
    // folder below it (after a folder was renamed or removed).
    void forget(const std::string &folder);
    void forget_below(const std::string &folder);

  private:
    reader read_;
    std::map<std::string, std::shared_ptr<const folder_listing>> by_key_;
};

} // namespace vault_fs

#endif
