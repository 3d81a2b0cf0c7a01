/*
 * Grows, edits and releases byte strings. Additions go through strbuf_reserve, which moves an
 * empty strbuf from the shared byte to heap memory, and end in strbuf_setlen, which puts the NUL
 * back. A pointer into buf can go stale at the next reserve.
 */
#include "strbuf.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

char strbuf_slopbuf[1];

static void *xrealloc(void *p, size_t n) {
    void *q = realloc(p, n);
    if (!q)
        throw std::bad_alloc(); // caught at the API boundary and turned into ENOMEM
    return q;
}

void strbuf_init(strbuf *sb, size_t hint) {
    sb->alloc = sb->len = 0;
    sb->buf = strbuf_slopbuf;
    if (hint)
        strbuf_reserve(sb, hint);
}

void strbuf_reserve(strbuf *sb, size_t extra) {
    bool fresh = sb->alloc == 0;
    // The shared byte did not come from malloc, so realloc must be given null instead.
    if (fresh)
        sb->buf = nullptr;
    // One byte more for the NUL: reserving 5 on an empty strbuf needs 6 and allocates 24, as (0 +
    // 16) * 3 / 2 is larger.
    size_t needed = sb->len + extra + 1;
    if (sb->alloc < needed) {
        size_t grown = alloc_nr(sb->alloc);
        sb->alloc = grown < needed ? needed : grown;
        sb->buf = static_cast<char *>(xrealloc(sb->buf, sb->alloc));
    }
    if (fresh)
        sb->buf[0] = '\0';
}

void strbuf_setlen(strbuf *sb, size_t len) {
    assert((sb->alloc == 0 ? len == 0 && !strbuf_slopbuf[0] : len < sb->alloc) &&
           "!strbuf_slopbuf[0]");
    sb->len = len;
    if (sb->buf != strbuf_slopbuf)
        sb->buf[len] = '\0';
}

void strbuf_append(strbuf *sb, const void *data, size_t n) {
    strbuf_reserve(sb, n);
    if (n)
        memcpy(sb->buf + sb->len, data, n);
    strbuf_setlen(sb, sb->len + n);
}

void strbuf_append_char(strbuf *sb, char c) {
    strbuf_reserve(sb, 1);
    sb->buf[sb->len] = c;
    strbuf_setlen(sb, sb->len + 1);
}

void strbuf_append_str(strbuf *sb, const char *s) {
    strbuf_append(sb, s, strlen(s));
}

void strbuf_append_buf(strbuf *sb, const strbuf *other) {
    strbuf_append(sb, other->buf, other->len);
}

void strbuf_append_format(strbuf *sb, const char *fmt, ...) {
    if (sb->alloc == 0 || sb->alloc - sb->len < 2)
        strbuf_reserve(sb, 64);
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(sb->buf + sb->len, sb->alloc - sb->len, fmt, ap);
    va_end(ap);
    assert(n >= 0);
    // vsnprintf returns the length without the NUL, so n equal to the room left already means the
    // text was cut. The argument list is used up by then and has to be started again.
    if (static_cast<size_t>(n) >= sb->alloc - sb->len) {
        strbuf_reserve(sb, n);
        va_start(ap, fmt);
        vsnprintf(sb->buf + sb->len, sb->alloc - sb->len, fmt, ap);
        va_end(ap);
    }
    strbuf_setlen(sb, sb->len + n);
}

void strbuf_splice(strbuf *sb, size_t pos, size_t n, const void *data, size_t data_len) {
    assert(pos <= sb->len && n <= sb->len - pos);
    if (data_len > n)
        strbuf_reserve(sb, data_len - n);
    // Replacing 2 bytes at 1 of "abcdef" with "XYZ" moves "def" from 3 to 4, giving "aXYZdef" with
    // length 7.
    memmove(sb->buf + pos + data_len, sb->buf + pos + n, sb->len - pos - n);
    if (data_len)
        memcpy(sb->buf + pos, data, data_len);
    strbuf_setlen(sb, sb->len + data_len - n);
}

void strbuf_remove(strbuf *sb, size_t pos, size_t n) {
    strbuf_splice(sb, pos, n, "", 0);
}

void strbuf_tolower(strbuf *sb) {
    for (size_t i = 0; i < sb->len; i++)
        if (sb->buf[i] >= 'A' && sb->buf[i] <= 'Z')
            sb->buf[i] += 'a' - 'A';
}

char *strbuf_take(strbuf *sb) {
    // Even an empty strbuf gets heap memory here, so the caller can free the result.
    strbuf_reserve(sb, 0);
    char *r = sb->buf;
    strbuf_init(sb, 0);
    return r;
}

void strbuf_free(strbuf *sb) {
    if (sb->alloc)
        free(sb->buf);
    strbuf_init(sb, 0);
}
