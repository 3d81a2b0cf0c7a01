/*
 * Facts of the vault format that every front end shares: the vault folder's
 * name, how names compare, which names a vault can hold, the length rule of
 * a new password, and the named results of fs_config_set. fs/fs.h is the
 * list of operations; this header is what the tool and the desktop programs
 * need to agree with the core.
 */
#ifndef FS_FS_FORMAT_H
#define FS_FS_FORMAT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The hidden folder at the drive root that holds the vault. */
#define FS_VAULT_DIR_NAME ".CorvaneVaultline"

/* Compares two names as the format orders and matches them: byte by byte
 * with ASCII letters folded to lower case (no other letters are folded),
 * a shorter name before a longer one it begins. <0, 0 or >0. */
int fs_name_compare(const char *a, size_t a_len, const char *b, size_t b_len);

/* Why a name cannot be an entry of a vault folder, or NULL when it can:
 * empty, "." or "..", or holding '/', '\' (separators), '?' (the mark of
 * the hidden chunk entries of large files) or NUL. */
const char *fs_name_unstorable(const char *name, size_t len);

/* The reach of the front ends (the tool, the mount, the desktop programs):
 * what one of them stores, the others can list and save back. A name of
 * more bytes than the computer's file systems take could be stored (the
 * format holds up to 4095) but never saved under its own name; a vault path
 * deeper than so many folder levels (components, the last one included) is
 * not walked, which also stops a walk of a vault whose folders loop. */
#define FS_NAME_MAX_BYTES 255
#define FS_MAX_DEPTH 256

/* The length rule of a new password, which every front end (the tool, the
 * desktop programs) applies when a vault is made or its password changed:
 * 6 to 32 characters, and a hint of at most 32 (the desktop programs'
 * fields hold no more). Characters are the code points of the UTF-8 text,
 * not its bytes. The core itself takes any password it is given: a vault
 * written elsewhere may have another, and logging in never checks it. */
#define FS_PASSWORD_MIN_CHARS 6
#define FS_PASSWORD_MAX_CHARS 32
#define FS_HINT_MAX_CHARS 32

/* The results of fs_config_set. */
enum {
    FS_CONFIG_OK = 0,
    FS_CONFIG_INVALID_KEY = 1,        /* a section or name with other characters */
    FS_CONFIG_NO_SECTION_OR_NAME = 2, /* the key lacks the dot between them */
    FS_CONFIG_CANNOT_READ = 3,        /* the old file cannot be read */
    FS_CONFIG_CANNOT_WRITE = 4,       /* the new file cannot be written */
    FS_CONFIG_NOTHING_OR_SEVERAL = 5, /* nothing to remove, or the key occurs more than once */
    FS_CONFIG_NO_LOCK = -1            /* the lock file cannot be created */
};

#ifdef __cplusplus
}

#include <string>
#include <string_view>

#include "text/utf8.h"

/* The same in C++ terms. */
inline int fs_name_compare(std::string_view a, std::string_view b) {
    return fs_name_compare(a.data(), a.size(), b.data(), b.size());
}
inline bool fs_names_equal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && fs_name_compare(a, b) == 0;
}
/* The key under which names (or paths) the format takes for one another
 * are equal: ASCII letters folded to lower case, every other byte kept,
 * whatever the locale. */
inline std::string fs_name_key(std::string_view name) {
    std::string key(name);
    for (char &c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}
inline const char *fs_name_unstorable(std::string_view name) {
    return fs_name_unstorable(name.data(), name.size());
}
/* Where a new password stands to the length rule: -1 too short, 0 within
 * it, 1 too long. */
inline int fs_password_length_check(std::string_view password) {
    size_t chars = utf8::chars(password);
    if (chars < FS_PASSWORD_MIN_CHARS)
        return -1;
    return chars > FS_PASSWORD_MAX_CHARS ? 1 : 0;
}
/* Whether a hint is within its limit (no hint at all is). */
inline bool fs_hint_length_ok(std::string_view hint) {
    return utf8::chars(hint) <= FS_HINT_MAX_CHARS;
}
#endif

#endif
