// The mounted vault: module state, paths inside the vault directory and the
// key hierarchy.
//
// Key hierarchy: the vault root index ("index") is encrypted with the login
// key, SHA-1(password) + 12 zero bytes, IV zero. Every other encrypted file
// (objects and folder indexes, at "hh/<38 hex>") uses the master key
// material + id bytes 0-11 as key and id bytes 12-19 twice as IV. The master
// key material is SHA-1 of the password the vault was created with and is
// kept inside the root index, so a password change rewrites only that file.
#ifndef FS_VAULT_H
#define FS_VAULT_H

#include <cstdint>
#include <string>
#include <string_view>

#include "crypto.h"
#include "fs_format.h"

constexpr const char *vault_dir_name = FS_VAULT_DIR_NAME;

struct vault_state {
    bool mounted = false;
    std::string dir;                    // absolute path of the vault directory
    std::string index_name = "index";   // the vault root index
    std::string config_name = "config"; // the configuration file
    uint8_t login_digest[sha1_size] = {};
    uint8_t master[sha1_size] = {};
    bool master_loaded = false;
    int lock_fd = -1;            // the vault directory, open while fs_lock's lock is held
    bool lock_exclusive = false; // that lock is the writer's
};

extern vault_state vault;

// "<vault dir>/<name>".
std::string vault_file(std::string_view name);
inline std::string vault_root_index_path() {
    return vault_file(vault.index_name);
}

// Key and IV for the encrypted file at host path `path` inside the vault.
void derive_key(std::string_view path, uint8_t key[32], uint8_t iv[16]);

// A cipher ready for the file at `path`.
int cipher_for(aes_cbc *c, std::string_view path, bool encrypt);

// Errors that end a public call: EBADF when nothing is mounted.
int require_mounted();

#endif
