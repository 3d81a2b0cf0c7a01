// How the format compares names, and which names it can hold.
#include "fs_format.h"

// Only ASCII letters fold ('A', 65, becomes 97); bytes from 0x80 up stay as they are.
static inline unsigned char lower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

extern "C" int fs_name_compare(const char *a, size_t a_len, const char *b, size_t b_len) {
    size_t n = a_len < b_len ? a_len : b_len;
    for (size_t i = 0; i < n; i++) {
        // The cast makes bytes from 0x80 up sort after ASCII even where char is signed.
        unsigned char x = lower(static_cast<unsigned char>(a[i]));
        unsigned char y = lower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When the common part is equal, the shorter name sorts first: "ab" before "abc".
    return a_len < b_len ? -1 : a_len > b_len ? 1 : 0;
}

extern "C" const char *fs_name_unstorable(const char *name, size_t len) {
    if (len == 0)
        return "the name is empty";
    if ((len == 1 && name[0] == '.') || (len == 2 && name[0] == '.' && name[1] == '.'))
        return "the name is '.' or '..'";
    // In the index a final '/' marks a folder's entry and '?' a chunk's.
    for (size_t i = 0; i < len; i++) {
        switch (name[i]) {
        case '/':
            return "the name contains '/'";
        case '\\':
            return "names with '\\' cannot be stored in the vault";
        case '?':
            return "names with '?' cannot be stored in the vault";
        case '\0':
            return "the name contains a NUL character";
        }
    }
    return nullptr;
}
