/*
 * A table of shared pointers keyed by the case-folded form of each file's path. Lookups and
 * removals compute the key anew from the path, so the path of a file in the table may change only
 * together with its key, as moved does.
 */
#include "pending_files.h"

#include "mount_paths.h"

namespace vault_fs {

std::shared_ptr<pending_file> pending_files::find(const std::string &path) const {
    auto it = by_key_.find(entry_key(path));
    return it == by_key_.end() ? nullptr : it->second;
}

void pending_files::add(const std::shared_ptr<pending_file> &f) {
    by_key_.emplace(entry_key(f->path), f);
}

void pending_files::remove(const pending_file *f) {
    auto it = by_key_.find(entry_key(f->path));
    // Another file may stand under this path by now, so the pointer is compared as well as the
    // key.
    if (it != by_key_.end() && it->second.get() == f)
        by_key_.erase(it);
}

std::vector<std::shared_ptr<pending_file>>
pending_files::at_or_below(const std::string &path) const {
    std::vector<std::shared_ptr<pending_file>> out;
    for (const auto &[key, f] : by_key_)
        if (is_same_or_below(path, f->path))
            out.push_back(f);
    return out;
}

std::vector<std::shared_ptr<pending_file>>
pending_files::children(const std::string &folder) const {
    std::vector<std::shared_ptr<pending_file>> out;
    // An entry of the root has the parent "", so folder "" finds it; "docs/a/b" is no child of
    // "docs", its parent being "docs/a".
    for (const auto &[key, f] : by_key_)
        if (same_entry(parent_of(f->path), folder))
            out.push_back(f);
    return out;
}

void pending_files::moved(const std::string &from, const std::string &to) {
    std::vector<std::shared_ptr<pending_file>> moving = at_or_below(from);
    // The old keys can be computed only while the paths are unchanged, so they are erased first;
    // the pointers in moving keep the files alive until they are entered again.
    for (const auto &f : moving)
        by_key_.erase(entry_key(f->path));
    for (const auto &f : moving) {
        f->path = rebase(f->path, from, to);
        by_key_[entry_key(f->path)] = f;
    }
}

std::vector<std::shared_ptr<pending_file>> pending_files::all() const {
    std::vector<std::shared_ptr<pending_file>> out;
    for (const auto &[key, f] : by_key_)
        out.push_back(f);
    return out;
}

} // namespace vault_fs
