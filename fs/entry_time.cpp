// fs_set_time: the time an entry shows, changed in place in its folder's
// index (the entry keeps its name, size and data).
#include <cerrno>
#include <string_view>

#include "api.h"
#include "fs.h"
#include "host.h"
#include "index.h"
#include "strbuf.h"

extern "C" int fs_set_time(const char *path, int64_t time) {
    return api_call([&] {
        if (!path) {
            errno = EINVAL;
            return -1;
        }
        strbuf_holder sb;
        strbuf_append_str(sb.get(), path);
        if (normalize_path(sb.get()) < 0) {
            errno = EINVAL;
            return -1;
        }
        std::string_view p(sb->buf, sb->len);
        while (!p.empty() && p.front() == '/')
            p.remove_prefix(1);
        while (!p.empty() && p.back() == '/')
            p.remove_suffix(1);
        if (p.empty()) {
            errno = EINVAL; // the root has no entry to hold a time
            return -1;
        }
        std::string_view base = p.substr(p.rfind('/') + 1);
        if (is_hidden_entry_name(base)) { // a part of a large file, not an entry of its own
            errno = ENOENT;
            return -1;
        }
        std::lock_guard<std::mutex> tree(tree_lock);
        dir_index idx;
        int kind = lookup_path(&idx, p, nullptr, nullptr);
        if (kind < 0)
            return -1;
        size_t pos;
        if (index_find(&idx, base, kind == 2, &pos) != kind) {
            errno = ENOENT;
            return -1;
        }
        idx.entries[pos]->time = time;
        idx.changed |= INDEX_REPLACED;
        return index_release(&idx);
    });
}
