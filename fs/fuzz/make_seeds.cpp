// Writes the seed corpora of the fuzz targets from real vaults: one built
// here by the core, and the fixtures written by another implementation.
//
//   fuzz_make_seeds <corpus folder> <fixtures folder>
//
// Seeds are small by choice: objects whose content exceeds 8 KiB are left
// out. Hand-written configuration seeds live beside the generated ones.
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fs/fs.h"
#include "fs/index.h"
#include "fs/vault.h"
#include "fuzz_support.h"

namespace stdfs = std::filesystem;

namespace {

// Compared with the inflated content, not with the size of the stored object.
constexpr size_t max_seed = 8192;

// Set once by main before the first seed is written.
stdfs::path corpus;

// Prints the text of errno, so it belongs right after the call that failed.
[[noreturn]] void die(const std::string &what) {
    fprintf(stderr, "fuzz_make_seeds: %s: %s\n", what.c_str(), strerror(errno));
    exit(1);
}

// Turns a vault path into a single file name: "Docs/Sub" becomes "Docs_Sub", so a seed never lands
// in a subfolder of its target.
std::string safe_name(std::string_view s) {
    std::string out;
    for (char c : s)
        out += (isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-') ? c : '_';
    return out;
}

// The flags byte goes first, where the targets look for it. The body is a string_view, so NUL
// bytes inside it are kept.
void write_seed(const std::string &target, const std::string &name, char flags,
                std::string_view body) {
    stdfs::create_directories(corpus / target);
    std::string data;
    if (flags >= 0)
        data += flags;
    data.append(body);
    fuzz::write_host_file((corpus / target / name).string(), data);
}

// The cipher is set up for this path, so bytes must be decrypted under the path they were stored
// at. Only whole 16-byte blocks are decrypted, in place; a shorter tail is left as read. Zero
// padding is not removed.
std::string decrypt_file(const std::string &path) {
    std::string bytes;
    if (!fuzz::read_host_file(path, &bytes))
        die(path);
    aes_cbc cipher;
    if (cipher_for(&cipher, path, false) < 0)
        die(path);
    auto *p = reinterpret_cast<uint8_t *>(bytes.data());
    cipher.update(p, p, bytes.size() & ~size_t(15));
    return bytes;
}

std::string inflate_stream(const std::string &in) {
    z_stream z{};
    inflateInit(&z);
    std::string out;
    char buf[65536];
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    int r;
    // Each round appends what inflate produced, up to 64 KiB. The loop stops at the end of the
    // stream or at any error, and what was decoded until then is returned. Padding after the end
    // of the stream is not touched.
    do {
        z.next_out = reinterpret_cast<Bytef *>(buf);
        z.avail_out = sizeof buf;
        r = inflate(&z, Z_NO_FLUSH);
        out.append(buf, sizeof buf - z.avail_out);
    } while (r == Z_OK);
    inflateEnd(&z);
    return out;
}

void dump_index(const std::string &vault_name, const std::string &folder, const std::string &path,
                bool root) {
    std::string plain = decrypt_file(path);
    std::string name = vault_name + "-" + (root ? "root" : safe_name(folder));
    // As stored (trailer checked), and with the trailer rewritten by the target.
    write_seed("index", name, root ? 1 : 0, plain);
    // Bit 1 asks the target to rewrite the trailer: 1 | 2 = 3 for the root, 2 for a folder. The
    // walk seed adds bit 2, which gives 7.
    write_seed("index", name + "-fixed", root ? 3 : 2, plain);
    // The scratch vault's own root index, installed in it and walked.
    if (root && vault_name == "built")
        write_seed("index", name + "-walk", 7, plain);
}

void dump_object(const std::string &vault_name, const std::string &file,
                 const uint8_t id[id_size]) {
    std::string path = object_path(id);
    std::string stream = decrypt_file(path);
    std::string content = inflate_stream(stream);
    if (content.size() > max_seed)
        return;
    std::string name = vault_name + "-" + safe_name(file);
    // The stream still carries its padding. Being whole blocks already, it gains no more when the
    // target pads it again.
    write_seed("object", name + "-zlib", 1, stream);
    write_seed("object", name + "-content", 2, content);
}

// Every folder index and every file object under folder ("" the root).
void walk(const std::string &vault_name, const std::string &folder) {
    fs_dir *dir = fs_opendir(folder.c_str());
    if (!dir)
        die("list " + folder);
    while (fs_dirent *e = fs_readdir(dir)) {
        // Paths have no leading slash: "Docs" at the root, "Docs/Sub" below it. The name is copied
        // into path before the recursion, while this folder's listing stays open.
        std::string path = folder.empty() ? e->name : folder + "/" + e->name;
        dir_index idx;
        uint8_t id[id_size];
        int kind = lookup_path(&idx, path, id, nullptr);
        // From here on only id is needed, and it has its own buffer, so the index is reset before
        // going deeper.
        idx.reset();
        // lookup_path answers 2 for a folder and 1 for a file; an entry with another answer gives
        // no seed.
        if (kind == 2) {
            dump_index(vault_name, path, object_path(id), false);
            walk(vault_name, path);
        } else if (kind == 1) {
            dump_object(vault_name, path, id);
        }
    }
    fs_closedir(dir);
}

void dump_vault(const std::string &vault_name, const std::string &drive, const char *password) {
    // The vault must be mounted and unlocked before anything is dumped, since the indexes and
    // objects are decrypted below.
    if (fs_mount(drive.c_str()) != 0 || fs_login(password) < 0)
        die("open " + drive);
    // The root index has its own path and is no entry of any folder, so walk does not reach it and
    // it is dumped here.
    dump_index(vault_name, "", vault_root_index_path(), true);
    walk(vault_name, "");
    std::string config;
    if (fuzz::read_host_file(vault_file(vault.config_name), &config)) {
        write_seed("config_read", vault_name, -1, config);
        // The NULs are added as single characters because a C string literal would end at the
        // first one. The result is key NUL value NUL old file.
        std::string req = std::string("core.prompt") + '\0' + "a new hint" + '\0' + config;
        write_seed("config_write", vault_name + "-set", 0, req);
        // Same body as the set seed; only bit 0 of the flags differs, and with it set the target
        // ignores the value.
        write_seed("config_write", vault_name + "-remove", 1, req);
    }
    fs_umount();
}

// The scratch vault of the targets, so that stored objects and the ids in
// its indexes are valid seeds as they are.
void built_vault(const stdfs::path &drive) {
    // Unlike in dump_vault, the mount has to answer ENOENT, as the folder is still empty.
    if (fs_mount(drive.c_str()) != ENOENT || fs_mkfs(fuzz::scratch_password, "a hint") != 0)
        die("mkfs");
    fuzz::populate_vault();

    dir_index idx;
    uint8_t id[id_size];
    if (lookup_path(&idx, fuzz::scratch_file, id, nullptr) != 1)
        die("lookup");
    idx.reset();
    std::string stored;
    fuzz::read_host_file(object_path(id), &stored);
    // The raw bytes are kept encrypted, as form 0 has the target write them back unchanged.
    write_seed("object", "built-f.bin-stored", 0, stored);
    fs_umount();
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: fuzz_make_seeds CORPUS_DIR FIXTURES_DIR\n");
        return 2;
    }
    corpus = argv[1];
    stdfs::path fixtures = argv[2];
    // The process id in the name keeps runs at the same time apart.
    stdfs::path tmp =
        stdfs::temp_directory_path() / ("vaultline-seeds-" + std::to_string(getpid()));
    stdfs::create_directories(tmp / "built");
    // Leaves the vault unmounted, so dump_vault can open it again by password like the fixtures.
    built_vault(tmp / "built");
    dump_vault("built", (tmp / "built").string(), fuzz::scratch_password);
    for (auto [name, password] :
         {std::pair{"vault-basic", "correct horse"}, std::pair{"vault-quirks", "Another-Pass-2"}}) {
        // Works on a copy, so that opening a vault cannot change the fixtures themselves.
        stdfs::copy(fixtures / name, tmp / name, stdfs::copy_options::recursive);
        dump_vault(name, (tmp / name).string(), password);
    }
    stdfs::remove_all(tmp);
    return 0;
}
