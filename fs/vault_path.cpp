/*
 * Cleans a caller's path in a scratch strbuf and cuts it into folder and last name; a rejected
 * path returns before out is touched.
 */
#include "vault_path.h"

#include <cerrno>
#include <string_view>

#include "host.h"
#include "strbuf.h"

int split_vault_path(const char *path, split_path *out, bool strip_trailing) {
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
    if (strip_trailing && !p.empty() && p.back() == '/')
        p.remove_suffix(1);
    out->full = p;
    size_t slash = p.rfind('/');
    // "/docs/a.txt" gives dir "docs/" and base "a.txt"; "docs/" without strip_trailing gives dir
    // "docs/" and an empty base.
    out->dir = slash == std::string_view::npos ? "" : std::string(p.substr(0, slash + 1));
    out->base = slash == std::string_view::npos ? std::string(p) : std::string(p.substr(slash + 1));
    return 0;
}
