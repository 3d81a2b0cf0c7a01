// Module state and key derivation.
#include "vault.h"

#include <cerrno>
#include <cstring>

vault_state vault;

std::string vault_file(std::string_view name) {
    std::string p = vault.dir;
    p += '/';
    p += name;
    return p;
}

// Sets errno itself, so a caller can return at once on -1.
int require_mounted() {
    if (vault.mounted)
        return 0;
    errno = EBADF;
    return -1;
}

static int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

static bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

void derive_key(std::string_view path, uint8_t key[32], uint8_t iv[16]) {
    std::string_view rel = path;
    // A path outside the vault directory is used as it stands. The '/' is checked too, so that
    // "/d/vault2/x" is not taken for a file in "/d/vault".
    if (rel.size() > vault.dir.size() && rel.substr(0, vault.dir.size()) == vault.dir &&
        rel[vault.dir.size()] == '/')
        rel.remove_prefix(vault.dir.size() + 1);
    // The lock suffix goes first, so "index.lock" shrinks to "index" and then to nothing, and gets
    // the login key like the root index. An object and its ".lock" file share a key in the same
    // way.
    if (rel.size() > 4 && ends_with(rel, ".lock"))
        rel.remove_suffix(5);
    if (ends_with(rel, vault.index_name))
        rel.remove_suffix(vault.index_name.size());

    if (rel.empty()) {
        memcpy(key, vault.login_digest, sha1_size);
        memset(key + sha1_size, 0, 32 - sha1_size);
        memset(iv, 0, 16);
        return;
    }
    // "hh/<38 hex>": the id; a non-hex digit leaves the rest of it zero.
    uint8_t id[sha1_size] = {};
    std::string digits;
    digits.reserve(40);
    // Index 2 is the '/' of "hh/...": "ab/cdef" gives "abcdef". Digits past 40 are ignored.
    for (size_t i = 0; i < rel.size() && digits.size() < 40; i++)
        if (i != 2)
            digits += rel[i];
    for (size_t i = 0; i < sha1_size; i++) {
        int hi = 2 * i < digits.size() ? hex_value(digits[2 * i]) : -1;
        int lo = 2 * i + 1 < digits.size() ? hex_value(digits[2 * i + 1]) : -1;
        if (hi < 0)
            break;
        // A lone high digit still counts: "abc" gives the bytes ab c0, and the rest stay zero.
        id[i] = static_cast<uint8_t>(hi << 4 | (lo < 0 ? 0 : lo));
        if (lo < 0)
            break;
    }
    memcpy(key, vault.master, sha1_size);
    memcpy(key + sha1_size, id, 12);
    memcpy(iv, id + 12, 8);
    memcpy(iv + 8, id + 12, 8);
}

int cipher_for(aes_cbc *c, std::string_view path, bool encrypt) {
    uint8_t key[32], iv[16];
    derive_key(path, key, iv);
    int r = c->init(key, iv, encrypt);
    memset(key, 0, sizeof key);
    return r;
}
