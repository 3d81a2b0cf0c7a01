// fs_set_time: the time an entry shows, changed in place in its folder's
// index (the entry keeps its name, size and data).
#include <cerrno>

#include "api.h"
#include "fs.h"
#include "host.h"
#include "index.h"
#include "vault_path.h"

extern "C" int fs_set_time(const char *path, int64_t time) {
    return api_call([&] {
        split_path sp;
        if (split_vault_path(path, &sp, true) < 0)
            return -1;
        if (sp.full.empty()) {
            errno = EINVAL; // the root has no entry to hold a time
            return -1;
        }
        if (is_hidden_entry_name(sp.base)) { // a part of a large file, not an entry of its own
            errno = ENOENT;
            return -1;
        }
        std::lock_guard<std::mutex> tree(tree_lock);
        dir_index idx;
        int kind = lookup_path(&idx, sp.full, nullptr, nullptr);
        if (kind < 0)
            return -1;
        size_t pos;
        if (index_find(&idx, sp.base, kind == 2, &pos) != kind) {
            errno = ENOENT;
            return -1;
        }
        idx.entries[pos]->time = time;
        idx.changed |= INDEX_REPLACED;
        return index_release(&idx);
    });
}
