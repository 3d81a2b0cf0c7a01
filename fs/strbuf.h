// strbuf: a growable byte string.
//
// Invariants:
//  - buf is never null and buf[len] is always NUL, so buf is a C string
//    (embedded NULs may occur among the first len bytes);
//  - alloc == 0 means the strbuf owns nothing: buf then points at the shared
//    byte strbuf_slopbuf, which is never written, and len is 0.
//
// Growth: reserving on a full buffer grows it to (alloc + 16) * 3 / 2 bytes,
// or to exactly what is needed when that is more. The same rule grows every
// array of the core (alloc_nr).
#ifndef FS_STRBUF_H
#define FS_STRBUF_H

#include <cstdarg>
#include <cstddef>

extern char strbuf_slopbuf[];

struct strbuf {
    size_t alloc = 0;
    size_t len = 0;
    char *buf = strbuf_slopbuf;
};

inline size_t alloc_nr(size_t x) {
    return (x + 16) * 3 / 2;
}

void strbuf_init(strbuf *sb, size_t hint);
void strbuf_reserve(strbuf *sb, size_t extra);
void strbuf_setlen(strbuf *sb, size_t len);
void strbuf_append(strbuf *sb, const void *data, size_t n);
void strbuf_append_char(strbuf *sb, char c);
void strbuf_append_str(strbuf *sb, const char *s);
void strbuf_append_buf(strbuf *sb, const strbuf *other);
void strbuf_append_format(strbuf *sb, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void strbuf_remove(strbuf *sb, size_t pos, size_t n);
void strbuf_splice(strbuf *sb, size_t pos, size_t n, const void *data, size_t data_len);
void strbuf_tolower(strbuf *sb);
char *strbuf_take(strbuf *sb); // caller frees with free()
void strbuf_free(strbuf *sb);

// Keeps the strbuf's memory on scope exit.
struct strbuf_holder {
    strbuf sb;
    strbuf_holder() = default;
    strbuf_holder(const strbuf_holder &) = delete;
    strbuf_holder &operator=(const strbuf_holder &) = delete;
    ~strbuf_holder() { strbuf_free(&sb); }
    strbuf *operator->() { return &sb; }
    strbuf *get() { return &sb; }
};

#endif
