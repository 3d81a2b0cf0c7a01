// Accounts: creating a vault, logging in, changing the password, the hint.
//
// No password test value is stored: a password is right exactly when the
// vault root index, decrypted with the key derived from it, passes the
// index checks.
#include <cerrno>
#include <cstring>
#include <memory>

#include "api.h"
#include "fs.h"
#include "host.h"
#include "index.h"
#include "vault.h"

namespace {

constexpr const char *hint_key = "core.prompt";

int require_password(const char *password) {
    if (password)
        return 0;
    errno = EBADF;
    return -1;
}

// Reads the root index with the key of password into idx, and takes the
// master key material from it on the first login of the mount. On failure
// the previous login digest is restored.
int check_password(const char *password, dir_index *idx) {
    uint8_t saved[sha1_size];
    memcpy(saved, vault.login_digest, sha1_size);
    sha1(password, strlen(password), vault.login_digest);
    int count = index_load_root(idx);
    if (count < 0) {
        int err = errno;
        memcpy(vault.login_digest, saved, sha1_size);
        errno = err;
        return -1;
    }
    if (!vault.master_loaded) {
        memcpy(vault.master, idx->master, sha1_size);
        vault.master_loaded = true;
    }
    return count;
}

} // namespace

extern "C" int fs_mkfs(const char *password, const char *hint) {
    return api_call([&] {
        if (require_password(password) < 0)
            return -1;
        if (host.mkdir(vault.dir.c_str(), 0777) == 0) {
            // The vault directory's name must reach the drive with its index.
            std::string drive = vault.dir.substr(0, vault.dir.rfind('/'));
            if (host_sync_dir(drive.empty() ? "/" : drive.c_str()) < 0)
                return -1;
        } else if (errno != EEXIST) {
            return -1;
        }
        std::string root = vault_root_index_path();
        struct stat st;
        if (host.stat(root.c_str(), &st) == 0) {
            errno = EEXIST;
            return -1;
        }
        if (errno != ENOENT)
            return -1;

        sha1(password, strlen(password), vault.login_digest);
        memcpy(vault.master, vault.login_digest, sha1_size);
        vault.master_loaded = true;

        std::lock_guard<std::mutex> tree(tree_lock);
        dir_index idx;
        idx.file_path = root;
        idx.loaded = true;
        idx.changed = INDEX_ADDED;
        if (index_write(&idx) < 0)
            return -1;
        fs_config_set(hint_key, hint); // the hint is best effort
        return 0;
    });
}

extern "C" int fs_login(const char *password) {
    return api_call([&] {
        if (require_password(password) < 0)
            return -1;
        std::lock_guard<std::mutex> tree(tree_lock);
        dir_index idx;
        return check_password(password, &idx);
    });
}

extern "C" int fs_chpwd(const char *old_password, const char *new_password, const char *new_hint) {
    return api_call([&] {
        if (require_password(old_password) < 0 || require_password(new_password) < 0)
            return -1;
        std::lock_guard<std::mutex> tree(tree_lock);
        if (index_sync() < 0)
            return -1;
        dir_index idx;
        int count = check_password(old_password, &idx);
        if (count < 0)
            return -1;
        uint8_t old_digest[sha1_size];
        memcpy(old_digest, vault.login_digest, sha1_size);
        sha1(new_password, strlen(new_password), vault.login_digest);
        idx.file_path = vault_root_index_path();
        idx.changed |= INDEX_REPLACED;
        // The root index first: the hint changes only with the password.
        if (index_write(&idx) < 0) {
            int err = errno;
            memcpy(vault.login_digest, old_digest, sha1_size);
            errno = err;
            return -1;
        }
        fs_config_set(hint_key, new_hint);
        return count;
    });
}

extern "C" int fs_key_id(uint8_t id[20]) {
    return api_call([&] {
        if (!vault.master_loaded) {
            errno = EACCES;
            return -1;
        }
        // Never the material itself: a digest with a label of its own.
        sha1_ctx digest;
        static constexpr char label[] = "vault key identity";
        digest.update(label, sizeof label - 1);
        digest.update(vault.master, sha1_size);
        digest.final(id);
        return 0;
    });
}

extern "C" char *fs_get_prompt(void) {
    return fs_config_get(hint_key);
}

namespace {

// Whether the decrypted root index is valid except for what a damaged byte
// can break.
bool header_decrypts(const uint8_t *plain) {
    return memcmp(plain, "DIRC", 4) == 0 && plain[4] <= 1 && !plain[5] && !plain[6] && !plain[7];
}

bool parses(const uint8_t *plain, size_t len) {
    dir_index idx;
    idx.dir_path = "";
    return index_parse_plain(&idx, plain, len) >= 0;
}

} // namespace

extern "C" int fs_diagnose_root(const char *password) {
    return api_call([&] {
        if (require_password(password) < 0)
            return -1;
        fd_holder fd(host_open_read(vault_root_index_path().c_str()));
        struct stat st;
        if (fd.fd < 0 || host.fstat(fd.fd, &st) < 0)
            return -1;
        // The smallest root index is 64 bytes, and every index whole blocks.
        if (!S_ISREG(st.st_mode) || st.st_size < 64 || st.st_size % 16)
            return static_cast<int>(FS_ROOT_DAMAGED);
        mapped_file map;
        if (map.map(fd.fd) < 0)
            return -1;
        std::unique_ptr<uint8_t[]> plain(new uint8_t[map.len]);
        uint8_t digest[sha1_size], key[32] = {}, iv[16] = {};
        sha1(password, strlen(password), digest);
        memcpy(key, digest, sha1_size);
        aes_cbc cipher;
        if (cipher.init(key, iv, false) < 0)
            return -1;
        cipher.update(map.data, plain.get(), map.len);
        if (parses(plain.get(), map.len))
            return static_cast<int>(FS_ROOT_SOUND);
        // Under a wrong key the header is noise. In CBC a damaged block spoils
        // only itself and the next, so the master key material near the end
        // still decrypts; it is the password's digest until the first change.
        if (header_decrypts(plain.get()) ||
            memcmp(plain.get() + map.len - 2 * sha1_size, digest, sha1_size) == 0)
            return static_cast<int>(FS_ROOT_DAMAGED);
        return static_cast<int>(FS_ROOT_WRONG_PASSWORD);
    });
}
