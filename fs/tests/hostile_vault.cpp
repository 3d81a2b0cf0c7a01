// Editing folder indexes with the core's own functions (linked in tests).
#include "fs/tests/hostile_vault.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

#include "fs/fs.h"
#include "fs/index.h"

namespace {

// The core mounted and unlocked for the length of one edit.
struct mounted {
    // The checks are EXPECT because a fatal gtest assertion contains a return statement that a
    // constructor cannot use.
    mounted(const std::string &drive, const std::string &password) {
        EXPECT_EQ(fs_mount(drive.c_str()), 0);
        EXPECT_GE(fs_login(password.c_str()), 0);
    }
    ~mounted() { EXPECT_EQ(fs_umount(), 0); }
};

// Loads the index of a vault folder into idx.
void load(dir_index *idx, const std::string &folder) {
    // The separator added to a non-empty folder makes the lookup descend into it rather than stop
    // at its entry in the parent.
    ASSERT_GE(lookup_path(idx, folder.empty() ? "" : folder + "/", nullptr, nullptr), 0)
        << folder << ": " << strerror(errno);
}

// The entry of a vault path, found in its folder's index.
const index_entry *find(dir_index *idx, const std::string &path) {
    // "Sub/x.txt" splits into "Sub" and "x.txt"; a path without '/' is looked up in the root.
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    load(idx, folder);
    for (const index_entry *e : idx->entries) {
        std::string_view n = e->name_view();
        // Folder names are stored with a final '/', so both spellings are tried, ignoring case.
        // The result points into idx, which must outlive it.
        if (name_compare(n, base) == 0 || name_compare(n, base + "/") == 0)
            return e;
    }
    ADD_FAILURE() << "no entry " << path;
    return nullptr;
}

} // namespace

void add_raw_entries(const std::string &drive, const std::string &password,
                     const std::vector<raw_entry> &entries) {
    mounted m(drive, password);
    // An index is released before the next round, so a later entry may copy or sit inside one
    // added earlier.
    for (const raw_entry &r : entries) {
        uint64_t size;
        int64_t time;
        uint8_t id[id_size];
        {
            // The values are copied out because the entry found belongs to source, which ends with
            // this block.
            dir_index source;
            const index_entry *from = find(&source, r.copy_of);
            ASSERT_NE(from, nullptr);
            size = from->size, time = from->time;
            memcpy(id, from->id, id_size);
        }
        dir_index idx;
        load(&idx, r.folder);
        std::string name = r.name + (r.dir ? "/" : "");
        index_entry *e = make_entry(&idx, name, size, time, id);
        // index_add would replace a name equal apart from case. Inserting after the last equal one
        // keeps both, so "A.TXT" can follow "a.txt".
        auto at = std::upper_bound(idx.entries.begin(), idx.entries.end(), e,
                                   [](const index_entry *a, const index_entry *b) {
                                       return name_compare(a->name_view(), b->name_view()) < 0;
                                   });
        idx.entries.insert(at, e);
        idx.changed |= INDEX_ADDED;
        ASSERT_EQ(index_release(&idx), 0) << strerror(errno);
    }
}

void set_entry_size(const std::string &drive, const std::string &password, const std::string &path,
                    uint64_t size) {
    mounted m(drive, password);
    dir_index idx;
    const index_entry *e = find(&idx, path);
    ASSERT_NE(e, nullptr);
    // Only the claimed size changes; the id still names the same object, so claim and contents can
    // disagree.
    const_cast<index_entry *>(e)->size = size;
    idx.changed |= INDEX_REPLACED;
    ASSERT_EQ(index_release(&idx), 0) << strerror(errno);
}
