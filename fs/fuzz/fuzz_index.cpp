// Fuzz target: the decoder of decrypted folder indexes, and the sorted
// search over what it accepts.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fs/fs.h"
#include "fs/index.h"
#include "fs/vault.h"
#include "fuzz_support.h"

namespace {

enum : uint8_t { AS_ROOT = 1, FIX_TRAILER = 2, WALK = 4 };

// Pads to whole AES blocks (at least the smallest index) and writes the
// SHA-1 trailer, so that mutations reach the entry table.
void fix_trailer(std::vector<uint8_t> *plain, bool root) {
    size_t min = root ? 64 : 32;
    size_t len = plain->size() < min ? min : (plain->size() + 15) & ~size_t(15);
    plain->resize(len, 0);
    sha1(plain->data(), len - sha1_size, plain->data() + len - sha1_size);
}

bool sorted_and_unique(const dir_index &idx) {
    for (size_t i = 1; i < idx.entries.size(); i++)
        if (name_compare(idx.entries[i - 1]->name_view(), idx.entries[i]->name_view()) >= 0)
            return false;
    return true;
}

// Lists every entry below folder, a few levels deep, and reads every file:
// each call works or fails with an errno.
void sweep(const std::string &folder, int depth) {
    errno = 0;
    fs_dir *dir = fs_opendir(folder.c_str());
    if (!dir) {
        FUZZ_CHECK(errno != 0);
        return;
    }
    std::vector<std::pair<std::string, int>> seen;
    while (fs_dirent *e = fs_readdir(dir))
        seen.emplace_back(e->name, e->type);
    fs_closedir(dir);
    for (auto &[name, type] : seen) {
        std::string path = folder.empty() ? name : folder + "/" + name;
        if (type == FS_DIRENT_DIR) {
            if (depth > 1)
                sweep(path, depth - 1);
            continue;
        }
        errno = 0;
        int fd = fs_open(path.c_str(), FS_MODE_READ, 0);
        if (fd < 0) {
            FUZZ_CHECK(errno != 0);
            continue;
        }
        char buf[4096];
        int n;
        while ((n = fs_read(fd, buf, sizeof buf)) > 0) {
        }
        if (n < 0)
            FUZZ_CHECK(errno != 0);
        FUZZ_CHECK(fs_close(fd) == 0);
    }
}

// Installs plain as the scratch vault's root index, under a new file so
// that no cached copy stands for it, then lists, reads and checks the vault.
void walk_as_root(const std::vector<uint8_t> &plain, bool parsed) {
    const std::string &dir = fuzz::scratch_vault();
    std::string root = dir + "/index", fresh = dir + "/index.fuzz";
    std::string sealed(plain.begin(), plain.end());
    aes_cbc cipher;
    if (cipher_for(&cipher, root, true) < 0)
        fuzz::violated(__FILE__, __LINE__, "no cipher");
    auto *p = reinterpret_cast<uint8_t *>(sealed.data());
    cipher.update(p, p, sealed.size() & ~size_t(15));
    fuzz::write_host_file(fresh, sealed);
    if (rename(fresh.c_str(), root.c_str()) < 0)
        fuzz::violated(__FILE__, __LINE__, "rename");

    errno = 0;
    fs_dir *top = fs_opendir("");
    FUZZ_CHECK((top != nullptr) == parsed);
    fs_closedir(top);
    sweep("", 4);
    errno = 0;
    int r = fs_check(0, nullptr);
    FUZZ_CHECK((r >= 0) == parsed);
    if (r < 0)
        FUZZ_CHECK(errno != 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    uint8_t flags = data[0];
    bool root = flags & AS_ROOT;
    std::vector<uint8_t> plain(data + 1, data + size);
    if (flags & FIX_TRAILER)
        fix_trailer(&plain, root);

    dir_index idx;
    idx.dir_path = root ? "" : "folder";
    errno = 0;
    int count = index_parse_plain(&idx, plain.data(), plain.size());
    int parse_errno = errno;
    if ((flags & WALK) && root)
        walk_as_root(plain, count >= 0);
    if (count < 0) {
        FUZZ_CHECK(parse_errno == EACCES);
        return 0;
    }
    FUZZ_CHECK(static_cast<size_t>(count) == idx.entries.size());
    size_t table = 12;
    for (const index_entry *e : idx.entries) {
        FUZZ_CHECK(e->name_len <= 4095);
        FUZZ_CHECK(e->name[e->name_len] == '\0');
        table += (e->name_len + 46) & ~size_t(7);
    }
    FUZZ_CHECK(table + (root ? 40 : 20) <= plain.size());

    // Searching never leaves the table; in a well-ordered index every entry
    // is found where it is.
    bool ordered = sorted_and_unique(idx);
    for (size_t i = 0; i < idx.entries.size(); i++) {
        std::string_view name = idx.entries[i]->name_view();
        long pos = index_search(&idx, name);
        FUZZ_CHECK(pos >= -static_cast<long>(idx.entries.size()) - 1);
        FUZZ_CHECK(pos < static_cast<long>(idx.entries.size()));
        if (ordered)
            FUZZ_CHECK(pos == static_cast<long>(i));
        size_t at = 0;
        for (bool want_dir : {false, true}) {
            int kind = index_find(&idx, name, want_dir, &at);
            FUZZ_CHECK(kind >= 0 && kind <= 2);
            if (kind)
                FUZZ_CHECK(at < idx.entries.size());
        }
    }
    return 0;
}
