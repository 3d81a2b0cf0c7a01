// Accounts: creating a vault, logging in, changing the password, the hint.
//
// No password test value is stored: a password is right exactly when the
// vault root index, decrypted with the key derived from it, passes the
// index checks.
#include <cerrno>
#include <cstring>
#include <memory>

#include "account.h"
#include "api.h"
#include "fs.h"
#include "host.h"
#include "index.h"
#include "vault.h"

namespace {

constexpr const char *hint_key = "core.prompt";

// A password change writes two files: the root index, encrypted with the new
// password, and the hint in the configuration. So that a change cut off
// between the two never leaves the new password with the old hint, it first
// notes the new hint together with a fingerprint (SHA-1) of the root index
// file it replaces: "<40 hex digits>" (no hint) or "<40 hex digits> <hint>".
// While the note is there, the root index on the drive tells which password
// is in force: the fingerprint's (the change never happened) or the new one.
constexpr const char *pending_hint_key = "core.pendingprompt";
constexpr size_t fingerprint_hex = 2 * sha1_size;

// The fingerprint of the root index file as it is on the drive; -1 with errno.
int root_fingerprint(std::string *hex) {
    fd_holder fd(host_open_read(vault_root_index_path().c_str()));
    mapped_file map;
    if (fd.fd < 0 || map.map(fd.fd) < 0)
        return -1;
    uint8_t digest[sha1_size];
    sha1(map.data, map.len, digest);
    static const char digits[] = "0123456789abcdef";
    hex->clear();
    for (uint8_t b : digest) {
        *hex += digits[b >> 4];
        *hex += digits[b & 15];
    }
    return 0;
}

struct pending_hint {
    bool in_force = false; // the root index was replaced: the new password opens it
    bool has_hint = false;
    std::string hint;
};

// Reads the note of a cut-off password change; false when there is none (or
// it cannot be told whether the change happened: then the hint in place is
// the best there is).
bool read_pending_hint(pending_hint *out) {
    std::unique_ptr<char, decltype(&free)> note(fs_config_get(pending_hint_key), free);
    std::string fingerprint;
    if (!note || strlen(note.get()) < fingerprint_hex || root_fingerprint(&fingerprint) < 0)
        return false;
    std::string_view v(note.get());
    out->in_force = v.substr(0, fingerprint_hex) != fingerprint;
    out->has_hint = v.size() > fingerprint_hex;
    out->hint = out->has_hint ? std::string(v.substr(fingerprint_hex + 1)) : std::string();
    return true;
}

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

void finish_password_change() {
    pending_hint p;
    if (!read_pending_hint(&p))
        return; // none, or the root index cannot be read now: a later look decides
    // The note goes only once the hint in place belongs to the password.
    if (p.in_force && fs_config_set(hint_key, p.has_hint ? p.hint.c_str() : nullptr) != 0 &&
        p.has_hint)
        return;
    fs_config_set(pending_hint_key, nullptr);
}

extern "C" int fs_chpwd(const char *old_password, const char *new_password, const char *new_hint) {
    return api_call([&] {
        if (require_password(old_password) < 0 || require_password(new_password) < 0)
            return -1;
        finish_password_change();
        std::lock_guard<std::mutex> tree(tree_lock);
        if (index_sync() < 0)
            return -1;
        dir_index idx;
        int count = check_password(old_password, &idx);
        if (count < 0)
            return -1;
        std::string note;
        if (root_fingerprint(&note) < 0)
            return -1;
        if (new_hint)
            note += ' ' + std::string(new_hint);
        if (fs_config_set(pending_hint_key, note.c_str()) != FS_CONFIG_OK) {
            errno = errno ? errno : EIO;
            return -1;
        }
        uint8_t old_digest[sha1_size];
        memcpy(old_digest, vault.login_digest, sha1_size);
        sha1(new_password, strlen(new_password), vault.login_digest);
        idx.file_path = vault_root_index_path();
        idx.changed |= INDEX_REPLACED;
        // The root index first: the hint changes only with the password.
        if (index_write(&idx) < 0) {
            int err = errno;
            memcpy(vault.login_digest, old_digest, sha1_size);
            finish_password_change(); // the note must not outlive the old root index
            errno = err;
            return -1;
        }
        // Told directly, not by the fingerprint: the same password with a
        // new hint writes the same root index again.
        int hint_set = fs_config_set(hint_key, new_hint);
        if (hint_set == FS_CONFIG_OK || (!new_hint && hint_set == FS_CONFIG_NOTHING_OR_SEVERAL))
            fs_config_set(pending_hint_key, nullptr);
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
    return api_call_ptr([&]() -> char * {
        pending_hint p;
        if (!read_pending_hint(&p) || !p.in_force)
            return fs_config_get(hint_key);
        if (!p.has_hint) {
            errno = ENOENT;
            return nullptr;
        }
        char *s = strdup(p.hint.c_str());
        if (!s)
            errno = ENOMEM;
        return s;
    });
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
