// fs_check: read-only verification of the whole vault, and the optional
// clean-up of what interrupted writes leave behind.
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "api.h"
#include "fs.h"
#include "host.h"
#include "index.h"
#include "vault.h"

namespace {

struct checker {
    const fs_check_callbacks *cb;
    std::set<std::string> referenced;   // object paths named by some entry
    int serious = 0;                    // damaged or missing items
    std::set<std::string> folders_seen; // index objects of the folders walked
    uint64_t done = 0, total = 0;
    std::unique_ptr<char[]> buf{new char[1 << 20]};

    void report(int kind, const std::string &item, const std::string &detail) {
        if (kind == FS_CHECK_DAMAGED || kind == FS_CHECK_MISSING)
            serious++;
        if (cb && cb->problem)
            cb->problem(cb->ctx, kind, item.c_str(), detail.c_str());
    }

    void progress(uint64_t n) {
        done += n;
        if (cb && cb->progress)
            cb->progress(cb->ctx, done, total);
    }

    static std::string join(const std::string &folder, std::string_view name) {
        return folder.empty() ? std::string(name) : folder + "/" + std::string(name);
    }

    // Reads an object to its end; its data must be exactly `expected` bytes
    // (any amount when expected is negative).
    void verify_object(const std::string &item, const uint8_t id[id_size], long long expected) {
        object_reader r;
        if (r.open(id) < 0) {
            if (errno == ENOENT)
                report(FS_CHECK_MISSING, item, "its stored data is missing: the vault is damaged");
            else
                report(FS_CHECK_DAMAGED, item, "its stored data does not decrypt (damaged)");
            return;
        }
        if (r.type != OBJ_BLOB) { // reading the file fails the same way
            report(FS_CHECK_DAMAGED, item, "its stored data is not a file's data");
            return;
        }
        long long total_read = 0, n;
        while ((n = r.read(buf.get(), 1 << 20)) > 0) {
            total_read += n;
            progress(static_cast<uint64_t>(n));
        }
        if (n < 0)
            report(FS_CHECK_DAMAGED, item, "its stored data is damaged");
        else if (expected >= 0 && total_read != expected)
            report(FS_CHECK_DAMAGED, item,
                   "holds " + std::to_string(total_read) + " bytes instead of " +
                       std::to_string(expected));
    }

    void check_file(const dir_index &idx, const index_entry *e, const std::string &path) {
        uint64_t last = e->size ? (e->size - 1) / chunk_size : 0;
        for (uint64_t k = 0; k <= last; k++) {
            const index_entry *c = e;
            if (k > 0) {
                long pos = index_search(&idx, chunk_entry_name(e->name_view(), k));
                if (pos < 0) {
                    // Stop here: a damaged size may claim billions of parts.
                    report(FS_CHECK_MISSING, path, "part " + std::to_string(k) + " is missing");
                    break;
                }
                c = idx.entries[pos];
            }
            uint64_t want = k < last ? chunk_size : e->size - last * chunk_size;
            verify_object(path, c->id, static_cast<long long>(want));
        }
    }

    // Whether the name is the entry of chunk k >= 1 of a file in idx that
    // is large enough to have it.
    static bool is_chunk_entry(const dir_index &idx, std::string_view name) {
        std::string_view file;
        uint64_t k;
        if (!parse_chunk_entry_name(name, &file, &k))
            return false;
        size_t pos;
        if (index_find(&idx, file, false, &pos) != 1)
            return false;
        uint64_t size = idx.entries[pos]->size;
        return size && k <= (size - 1) / chunk_size;
    }

    // Names no writer makes: empty, "." or "..", or holding a separator or a
    // NUL (a folder's name ends in its one '/').
    static bool valid_name(std::string_view name, bool is_dir) {
        if (is_dir)
            name.remove_suffix(1);
        return !name.empty() && name != "." && name != ".." &&
               name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
    }

    void add_total(const dir_index &idx) {
        for (const index_entry *e : idx.entries)
            if (!e->is_dir())
                total += e->size;
    }

    void check_folder(dir_index &idx, const std::string &folder) {
        add_total(idx);
        for (const index_entry *e : idx.entries)
            referenced.insert(object_path(e->id));
        // Lookups rely on the order: an entry out of order (or a name twice)
        // cannot be found by its name.
        for (size_t i = 1; i < idx.entries.size(); i++) {
            if (name_compare(idx.entries[i - 1]->name_view(), idx.entries[i]->name_view()) >= 0) {
                report(FS_CHECK_DAMAGED, join(folder, idx.entries[i]->name_view()),
                       "its entry is out of order in the folder's index");
            }
        }
        for (const index_entry *e : idx.entries) {
            std::string_view name = e->name_view();
            if (!valid_name(name, e->is_dir())) {
                report(FS_CHECK_DAMAGED, join(folder, name), "its name is not a valid name");
                continue;
            }
            if (e->is_dir()) {
                std::string path = join(folder, name.substr(0, name.size() - 1));
                // A folder met before: a cycle, or two entries for one folder.
                if (!folders_seen.insert(object_path(e->id)).second) {
                    report(FS_CHECK_DAMAGED, path + "/", "names a folder index met before");
                    continue;
                }
                // Every folder's index is written before its entry: without
                // it the folder's contents are lost, not an empty folder.
                struct stat st;
                if (host.lstat(object_path(e->id).c_str(), &st) < 0 && errno == ENOENT) {
                    report(FS_CHECK_MISSING, path + "/",
                           "the folder's index is missing: its contents cannot be listed");
                    continue;
                }
                dir_index sub;
                if (index_load_uncached(&sub, path, object_path(e->id)) < 0) {
                    report(FS_CHECK_DAMAGED, path + "/",
                           "the folder's index does not decrypt or fails its checksum");
                    continue;
                }
                check_folder(sub, path);
            } else if (is_chunk_entry(idx, name)) {
                continue; // verified with its file
            } else {
                check_file(idx, e, join(folder, name));
            }
        }
    }

    // Files in the vault directory that no entry explains.
    void scan_leftovers(std::vector<std::string> *removable) {
        auto is_hex = [](std::string_view s) {
            return s.find_first_not_of("0123456789abcdef") == std::string_view::npos;
        };
        auto leftover = [&](const std::string &path) {
            report(FS_CHECK_LEFTOVER, path, "left over by an interrupted write");
            removable->push_back(path);
        };
        for (const char *name : {"index.tmp", "config.lock"}) {
            std::string p = vault_file(name);
            struct stat st;
            if (host.lstat(p.c_str(), &st) == 0)
                leftover(p);
        }
        std::vector<std::string> fans, objects;
        if (host.list_dir(vault.dir.c_str(), &fans) < 0)
            return;
        for (const std::string &fan : fans) {
            if (fan.size() != 2 || !is_hex(fan))
                continue;
            std::string fan_path = vault_file(fan);
            if (host.list_dir(fan_path.c_str(), &objects) < 0)
                continue;
            for (const std::string &name : objects) {
                std::string path = fan_path + "/" + name;
                if (name.size() == 38 && is_hex(name)) {
                    if (!referenced.count(path)) {
                        report(FS_CHECK_UNREFERENCED, path, "no entry names this object");
                        removable->push_back(path);
                    }
                } else if (name.size() == 38 + strlen(index_tmp_suffix) &&
                           is_hex(name.substr(0, 38)) && name.substr(38) == index_tmp_suffix) {
                    leftover(path);
                }
            }
        }
    }
};

} // namespace

extern "C" int fs_check(int flags, const fs_check_callbacks *callbacks) {
    return api_call([&] {
        std::lock_guard<std::mutex> tree(tree_lock);
        checker c;
        c.cb = callbacks;
        if (index_sync() < 0)
            return -1;
        dir_index root;
        if (index_load_uncached(&root, "", vault_root_index_path()) < 0)
            return -1; // no password accepted yet, or a damaged root index
        c.referenced.insert(vault_root_index_path());
        c.check_folder(root, "");
        std::vector<std::string> removable;
        c.scan_leftovers(&removable);
        // An unreferenced object may be the data of a folder whose index is
        // lost, or be named by an entry a damaged index no longer shows.
        if ((flags & FS_CHECK_CLEAN) && c.serious == 0) {
            for (const std::string &p : removable) {
                if (host.unlink(p.c_str()) < 0)
                    continue;
                c.report(FS_CHECK_REMOVED, p, "removed");
                size_t slash = p.rfind('/');
                if (slash > vault.dir.size())
                    host.rmdir(p.substr(0, slash).c_str()); // an emptied fan-out folder
            }
        }
        return c.serious;
    });
}
