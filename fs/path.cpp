// Path cleaning and resolution.
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "host.h"

// Cleans paths in two ways that share one separator test, so both slash kinds are accepted and '/'
// is written. normalize_path works on the text alone and refuses a ".." that climbs above the
// root. resolve_real_path asks the host about each prefix and follows symbolic links, moving
// components from a remaining buffer to the resolved one. A ".." can therefore differ: with /a/l
// linking to /x/y, "/a/l/.." becomes "/a/" in the first and "/x" in the second.
static bool is_sep(char c) {
    return c == '/' || c == '\\';
}

// Length of the root part: "X:" with an optional separator, "//server/share/",
// or a single leading separator.
static size_t root_length(const char *p) {
    // Setting bit 0x20 folds ASCII case; each test runs only if the one before held, so a short
    // string is not read past its terminator.
    if (((p[0] | 0x20) >= 'a' && (p[0] | 0x20) <= 'z') && p[1] == ':')
        return is_sep(p[2]) ? 3 : 2;
    if (is_sep(p[0]) && is_sep(p[1]) && p[2] && !is_sep(p[2])) {
        size_t i = 2;
        // Takes server, then share, each with one separator: "//srv/share/x" gives 12.
        for (int part = 0; part < 2 && p[i]; part++) {
            while (p[i] && !is_sep(p[i]))
                i++;
            if (is_sep(p[i]))
                i++;
        }
        return i;
    }
    return is_sep(p[0]) ? 1 : 0;
}

int normalize_path(strbuf *sb) {
    strbuf_holder out;
    const char *src = sb->buf;
    size_t root = root_length(src);
    for (size_t i = 0; i < root; i++)
        strbuf_append_char(out.get(), is_sep(src[i]) ? '/' : src[i]);
    src += root;
    while (is_sep(*src))
        src++;

    while (*src) {
        if (src[0] == '.' && (!src[1] || is_sep(src[1]))) {
            src += 1;
            while (is_sep(*src))
                src++;
            continue;
        }
        if (src[0] == '.' && src[1] == '.' && (!src[2] || is_sep(src[2]))) {
            src += 2;
            while (is_sep(*src))
                src++;
            // Drop the last output component with its separator.
            size_t len = out->len;
            // Nothing is left above the root, so "../a" and "/.." both fail here.
            if (len <= root) {
                errno = EINVAL;
                return -1;
            }
            len--; // its trailing '/' (or last byte when there is none)
            // For "a/b/../c" the output "a/b/" shrinks to "a/", and "c" then follows it.
            while (len > root && out->buf[len - 1] != '/')
                len--;
            strbuf_setlen(out.get(), len);
            continue;
        }
        while (*src && !is_sep(*src))
            strbuf_append_char(out.get(), *src++);
        if (is_sep(*src)) {
            strbuf_append_char(out.get(), '/');
            while (is_sep(*src))
                src++;
        }
    }
    // src reads from sb's buffer until here, and a failure above leaves the caller's path
    // unchanged.
    std::swap(*sb, out.sb);
    return 0;
}

// Removes the last component of an absolute path, never the leading '/'.
static void drop_last_component(strbuf *sb) {
    // "/a/b" becomes "/a", while "/a" and "/" both give "/".
    size_t len = sb->len;
    while (len > 1 && sb->buf[len - 1] != '/')
        len--;
    if (len > 1)
        len--;
    strbuf_setlen(sb, len);
}

// Length of the root of an absolute path, 0 for a relative one: "/" here;
// on Windows also a drive ("X:/") or a share ("//server/share/"). "X:name"
// is relative to the drive's current folder there, which is not followed.
static size_t absolute_root(const char *p) {
#ifdef _WIN32
    size_t root = root_length(p);
    if (root == 2 && p[1] == ':')
        return 0;
    return root;
#else
    return is_sep(p[0]) ? 1 : 0;
#endif
}

static constexpr int max_link_steps = 33;

int resolve_real_path(strbuf *resolved, const char *path) {
    strbuf_holder remaining, link;
    int links = 0;
    strbuf_setlen(resolved, 0);
    strbuf_append_str(remaining.get(), path);

    if (size_t root = absolute_root(path)) {
        for (size_t i = 0; i < root; i++)
            strbuf_append_char(resolved, is_sep(path[i]) ? '/' : path[i]);
        strbuf_remove(remaining.get(), 0, root);
    } else if (strbuf_getcwd(resolved) < 0) {
        goto fail;
    }

    while (remaining->len) {
        size_t start = 0;
        while (start < remaining->len && is_sep(remaining->buf[start]))
            start++;
        size_t end = start;
        while (end < remaining->len && !is_sep(remaining->buf[end]))
            end++;
        std::string_view comp(remaining->buf + start, end - start);
        strbuf_holder next;
        // comp points into remaining's buffer, so the tail is copied to another one instead of
        // being cut in place.
        strbuf_append(next.get(), remaining->buf + end, remaining->len - end);

        if (comp.empty() || comp == ".") {
            std::swap(remaining.sb, next.sb);
            continue;
        }
        if (comp == "..") {
            drop_last_component(resolved);
            std::swap(remaining.sb, next.sb);
            continue;
        }
        // A bare root already ends in '/', longer prefixes do not.
        if (resolved->len == 0 || resolved->buf[resolved->len - 1] != '/')
            strbuf_append_char(resolved, '/');
        strbuf_append(resolved, comp.data(), comp.size());
        std::swap(remaining.sb, next.sb);

        // Trailing separators don't count as a further component, so "new/" may name something
        // that does not exist yet.
        bool last = true;
        for (size_t i = 0; i < remaining->len; i++)
            if (!is_sep(remaining->buf[i]))
                last = false;

        struct stat st;
        if (host.lstat(resolved->buf, &st) < 0) {
            // A link whose final target is missing also succeeds, giving the target's path.
            if (errno == ENOENT && last)
                return 0;
            goto fail;
        }
        if (S_ISLNK(st.st_mode)) {
            // 33 links are followed; the 34th fails, which ends cycles.
            if (++links > max_link_steps) {
                errno = ELOOP;
                goto fail;
            }
            // After an earlier link, this buffer holds the old remaining text from the swap below.
            strbuf_setlen(link.get(), 0);
            if (strbuf_readlink(link.get(), resolved->buf, static_cast<size_t>(st.st_size)) < 0)
                goto fail;
            if (is_sep(link->buf[0]))
                strbuf_setlen(resolved, 0), strbuf_append_char(resolved, '/');
            else
                drop_last_component(resolved);
            // With resolved "/a/l", target "../b" and "/c" remaining, resolved drops to "/a" and
            // "../b//c" is walked next, giving "/b/c". The doubled separator is skipped at the
            // loop's start.
            strbuf_append_char(link.get(), '/');
            strbuf_append_buf(link.get(), remaining.get());
            std::swap(remaining.sb, link.sb);
        }
    }
    return 0;

fail:
    // errno is kept across the cleanup, and the caller gets an empty result instead of a partial
    // path.
    int saved = errno;
    strbuf_setlen(resolved, 0);
    errno = saved;
    return -1;
}
