// Damaged and hostile vaults: one case per file in damaged/, each naming a
// base vault, the damage done to it while it is not mounted, and the
// outcome expected (the format is in damaged/README.md).
//
// Besides what a case names, every case must show that nothing crashes or
// hangs: every base file outside the damaged part reads back unchanged,
// every listed entry opens or lists, or fails with -1 and an errno, and
// fs_check reports each damaged item and changes nothing on the drive.
//
// Indexes are edited with an encoder of this file's own, written from the
// layout in index.h with plain OpenSSL calls (vault_fixture.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

#include "vault_fixture.h"

namespace {

namespace stdfs = std::filesystem;

// ---- the case file ----

struct damage_step {
    std::string target; // "root-index", "folder <path>", "object <path>", "config"
    std::string op;
    std::vector<std::string> args;
    int line = 0;
};

struct expected_problem {
    int kind;
    std::string item;
    bool operator<(const expected_problem &o) const {
        return std::tie(kind, item) < std::tie(o.kind, o.item);
    }
};

struct damage_case {
    std::string name;
    std::string base;
    std::vector<damage_step> damage;
    int login_errno = 0;                     // 0: the login succeeds
    std::map<std::string, int> unreadable;   // vault path ("dir/" for a folder) -> errno
    std::map<std::string, std::string> same; // vault path -> base file of the same content
    std::set<expected_problem> problems;
    // Two levels: the outer one is empty when the case says nothing about the hint, the inner one
    // when it expects no hint.
    std::optional<std::optional<std::string>> prompt;
    std::optional<int> diagnosis; // fs_diagnose_root with the base's password
};

// Throws on a name not in the table, so a misspelt case file fails its test instead of expecting
// errno 0, which would mean success.
int errno_named(const std::string &name) {
    static const std::map<std::string, int> table = {
        {"EACCES", EACCES}, {"EBADF", EBADF},     {"ENOENT", ENOENT}, {"EISDIR", EISDIR},
        {"EINVAL", EINVAL}, {"ENOTDIR", ENOTDIR}, {"ENOMEM", ENOMEM},
    };
    auto it = table.find(name);
    if (it == table.end())
        throw std::runtime_error("unknown errno name " + name);
    return it->second;
}

int check_kind_named(const std::string &name) {
    static const std::map<std::string, int> table = {
        {"damaged", FS_CHECK_DAMAGED},
        {"missing", FS_CHECK_MISSING},
        {"unreferenced", FS_CHECK_UNREFERENCED},
        {"leftover", FS_CHECK_LEFTOVER},
    };
    auto it = table.find(name);
    if (it == table.end())
        throw std::runtime_error("unknown check kind " + name);
    return it->second;
}

// Splits a value into words; a word in double quotes may hold blanks and
// the escapes \\ \" \n \t \xNN, and "text"*N repeats the text N times.
std::vector<std::string> words(const std::string &s) {
    // A closing quote ends the word even with no blank after it, an empty pair of quotes gives an
    // empty word, and outside quotes a backslash is an ordinary character. An unterminated quote
    // throws, and so does a star with no digits after it, through std::stol.
    std::vector<std::string> out;
    size_t i = 0;
    while (true) {
        while (i < s.size() && isspace(static_cast<unsigned char>(s[i])))
            i++;
        if (i == s.size())
            return out;
        if (s[i] != '"') {
            size_t start = i;
            while (i < s.size() && !isspace(static_cast<unsigned char>(s[i])))
                i++;
            out.push_back(s.substr(start, i - start));
            continue;
        }
        std::string w;
        for (i++; i < s.size() && s[i] != '"'; i++) {
            if (s[i] != '\\' || i + 1 == s.size()) {
                w += s[i];
                continue;
            }
            char c = s[++i];
            // i stands on the x here. For \x41 the two digits after it give 0x41, the letter A,
            // and i moves to the last digit so that the loop's own step leaves the escape. With
            // fewer than two characters left, the x is taken literally.
            if (c == 'x' && i + 2 < s.size()) {
                w += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                w += c == 'n' ? '\n' : c == 't' ? '\t' : c;
            }
        }
        if (i == s.size())
            throw std::runtime_error("unterminated quote in: " + s);
        i++;
        if (i < s.size() && s[i] == '*') {
            // "ab"*3 becomes ababab and "ab"*0 an empty word. The digits run from i + 1 up to end,
            // and i then moves past them.
            size_t end = i + 1;
            while (end < s.size() && isdigit(static_cast<unsigned char>(s[end])))
                end++;
            std::string once = w;
            w.clear();
            for (long n = std::stol(s.substr(i + 1, end - i - 1)); n > 0; n--)
                w += once;
            i = end;
        }
        out.push_back(w);
    }
}

damage_case parse_case(const stdfs::path &file) {
    damage_case c;
    c.name = file.stem().string();
    std::ifstream in(file);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string &why) {
        throw std::runtime_error(file.string() + ":" + std::to_string(number) + ": " + why);
    };
    while (std::getline(in, line)) {
        number++;
        if (line.empty() || line[0] == '#')
            continue;
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            fail("expected \"key: value\"");
        std::string key = line.substr(0, colon);
        std::vector<std::string> w = words(line.substr(colon + 1));
        if (key == "base") {
            // The base is kept as raw text, not split into words, because it is compared and cut
            // as one string later. Only leading spaces are dropped; a value of spaces alone
            // becomes empty and fails the check after the loop.
            c.base = line.substr(colon + 1);
            c.base.erase(0, c.base.find_first_not_of(' '));
        } else if (key == "damage") {
            // damage: <target> [<path>] <op> <args...>
            if (w.size() < 2)
                fail("damage needs a target and an operation");
            damage_step d;
            d.line = number;
            // at is the next unread word. In "folder docs count 9" the target becomes "folder
            // docs", the operation is word 2 and the arguments start at word 3; in "root-index
            // count 9" the operation is word 1 and the arguments start at word 2.
            size_t at = 1;
            d.target = w[0];
            if (d.target == "folder" || d.target == "object")
                d.target += " " + w[at++];
            if (at >= w.size())
                fail("damage needs an operation");
            d.op = w[at++];
            d.args.assign(w.begin() + static_cast<long>(at), w.end());
            c.damage.push_back(d);
        } else if (key == "login") {
            c.login_errno = w.at(0) == "ok" ? 0 : errno_named(w.at(0));
        } else if (key == "unreadable") {
            c.unreadable[w.at(0)] = errno_named(w.at(1));
        } else if (key == "same") {
            c.same[w.at(0)] = w.at(1);
        } else if (key == "check") {
            c.problems.insert({check_kind_named(w.at(0)), w.at(1)});
        } else if (key == "diagnosis") {
            static const std::map<std::string, int> table = {
                {"sound", FS_ROOT_SOUND},
                {"wrong-password", FS_ROOT_WRONG_PASSWORD},
                {"damaged", FS_ROOT_DAMAGED}};
            c.diagnosis = table.at(w.at(0));
        } else if (key == "prompt") {
            // Assigning an empty inner optional still fills the outer one, so "none" means that no
            // hint is expected, not that the hint goes unchecked.
            c.prompt = w.at(0) == "none" ? std::optional<std::string>() : w.at(0);
        } else {
            fail("unknown key " + key);
        }
    }
    if (c.base != "built" && c.base.rfind("fixture ", 0) != 0)
        fail("base is \"built\" or \"fixture <name>\"");
    return c;
}

// ---- the vault format, independently of the core ----

using id_bytes = std::array<uint8_t, 20>;

struct raw_entry {
    uint64_t size = 0;
    int64_t time = 0;
    id_bytes id{};
    uint16_t mode = 0; // flags bits 12-15
    std::string name;
};

struct raw_index {
    uint32_t version = 0;
    std::optional<uint32_t> count; // the count field when it lies
    std::vector<raw_entry> entries;
    std::vector<uint8_t> master; // root index only
};

uint32_t get32(const uint8_t *p) {
    // The top byte is widened to unsigned before its shift; as an int, a byte of 0x80 or more
    // would be shifted into the sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint64_t get64(const uint8_t *p) {
    return get32(p) | uint64_t(get32(p + 4)) << 32;
}
void put32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; i++)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put64(uint8_t *p, uint64_t v) {
    put32(p, static_cast<uint32_t>(v));
    put32(p + 4, static_cast<uint32_t>(v >> 32));
}

// 38 fixed bytes and the name, rounded up to a multiple of 8 with at least one padding byte after
// the name. A 5-byte name takes 51 & ~7 = 48 bytes, 5 of them padding; a 2-byte name also takes
// 48, 8 of them padding.
size_t entry_size(size_t name_len) {
    return (name_len + 46) & ~size_t(7);
}

// Needs a whole decrypted index, since the count and the name lengths are followed as stored. The
// signature test at the top stops plaintext that is not an index.
raw_index decode_index(const std::vector<uint8_t> &p, bool root) {
    if (p.size() < 32 || memcmp(p.data(), "DIRC", 4) != 0)
        throw std::runtime_error("not an index");
    raw_index idx;
    idx.version = get32(&p[4]);
    uint32_t count = get32(&p[8]);
    size_t off = 12;
    for (uint32_t i = 0; i < count; i++) {
        raw_entry e;
        e.size = get64(&p[off]);
        e.time = static_cast<int64_t>(get64(&p[off + 8]));
        memcpy(e.id.data(), &p[off + 16], 20);
        // The mode is in the top 4 bits and the name's length in the low 12: 0x1005 is mode 0x1000
        // with a 5-byte name.
        uint16_t flags = static_cast<uint16_t>(p[off + 36] | p[off + 37] << 8);
        e.mode = flags & 0xF000;
        e.name.assign(reinterpret_cast<const char *>(&p[off + 38]), flags & 0xFFF);
        off += entry_size(e.name.size());
        idx.entries.push_back(e);
    }
    // A root index ends with the 20 bytes of master and then the 20-byte checksum; a folder index
    // ends with the checksum alone.
    if (root)
        idx.master.assign(p.end() - 40, p.end() - 20);
    return idx;
}

std::vector<uint8_t> encode_index(const raw_index &idx, bool root) {
    size_t size = 12;
    for (const raw_entry &e : idx.entries)
        size += entry_size(e.name.size());
    // Padding before the trailer makes the total a multiple of 16, the AES block size. With no
    // entries, a root index goes from 12 to 24 and, with its 40-byte trailer, to 64; a folder
    // index stays at 12 and ends at 32.
    size += ((root ? 8 : 12) + 16 - size % 16) % 16;
    size += root ? 40 : 20;
    std::vector<uint8_t> p(size, 0);
    memcpy(p.data(), "DIRC", 4);
    put32(&p[4], idx.version);
    put32(&p[8], idx.count.value_or(static_cast<uint32_t>(idx.entries.size())));
    size_t off = 12;
    for (const raw_entry &e : idx.entries) {
        put64(&p[off], e.size);
        put64(&p[off + 8], static_cast<uint64_t>(e.time));
        memcpy(&p[off + 16], e.id.data(), 20);
        // The length shares this field with the mode, so a name must stay under 4096 bytes to
        // leave the mode bits alone.
        uint16_t flags = static_cast<uint16_t>(e.mode | e.name.size());
        p[off + 36] = static_cast<uint8_t>(flags);
        p[off + 37] = static_cast<uint8_t>(flags >> 8);
        memcpy(&p[off + 38], e.name.data(), e.name.size());
        off += entry_size(e.name.size());
    }
    if (root)
        memcpy(&p[size - 40], idx.master.data(), 20);
    // Computed last, over all that precedes it, so an index with a false count or changed entries
    // still carries a matching checksum.
    auto sum = test::sha1_of(p.data(), size - 20);
    memcpy(&p[size - 20], sum.data(), 20);
    return p;
}

// Compares without case, as unsigned bytes; when one name starts the other, the shorter comes
// first. So "Docs" equals "docs" and sorts before "docs/", the form folder names have in an index.
int compare_names(const std::string &a, const std::string &b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++) {
        int x = tolower(static_cast<unsigned char>(a[i]));
        int y = tolower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size();
}

std::string hex_id(const id_bytes &id) {
    return test::hex({id.begin(), id.end()});
}

// An encrypted file of the vault: where it is and its key.
struct sealed_file {
    stdfs::path path;
    bool root = false;
    uint8_t key[32], iv[16];

    std::vector<uint8_t> open() const {
        return test::aes_decrypt(test::read_host_file(path), key, iv);
    }
    void seal(const std::vector<uint8_t> &plain) const {
        test::write_host_file(path, test::aes_encrypt(plain, key, iv));
    }
};

// A closed vault, read with this file's decoder.
struct vault_reader {
    stdfs::path dir; // the vault directory
    sealed_file root_file;
    std::vector<uint8_t> master;

    // Must run while the root index is intact. The password gives the key of the root index, the
    // root index yields master, and master with an object's id gives that object's key, so
    // object() and find() need this done first.
    vault_reader(const stdfs::path &vault_dir, const std::string &password) : dir(vault_dir) {
        root_file.path = dir / "index";
        root_file.root = true;
        test::login_key(password, root_file.key, root_file.iv);
        master = decode_index(root_file.open(), true).master;
    }

    sealed_file object(const id_bytes &id) const {
        sealed_file f;
        std::string h = hex_id(id);
        // The 20-byte id gives 40 hex digits: the first 2 name the folder, the other 38 the file.
        f.path = dir / h.substr(0, 2) / h.substr(2);
        test::object_key(master.data(), id.data(), f.key, f.iv);
        return f;
    }

    // The entry of a vault path ("docs/b.txt", "docs" for a folder) and the
    // index that holds it.
    raw_entry find(const std::string &path, sealed_file *holder = nullptr) const {
        sealed_file at = root_file;
        size_t start = 0;
        while (true) {
            size_t slash = path.find('/', start);
            std::string comp = path.substr(start, slash - start);
            raw_index idx = decode_index(at.open(), at.root);
            bool last = slash == std::string::npos;
            // A file of that name at the end of the path, else the folder.
            const raw_entry *found = nullptr;
            // At the last component a file wins wherever it stands in the index, while a folder is
            // taken only if nothing was found yet. Before the last component only folders match.
            for (const raw_entry &e : idx.entries)
                if ((last && compare_names(e.name, comp) == 0) ||
                    (!found && compare_names(e.name, comp + "/") == 0))
                    found = &e;
            if (!found)
                throw std::runtime_error("no entry " + path);
            if (last) {
                if (holder)
                    *holder = at;
                return *found;
            }
            // The entry's id leads to the next folder's index. Indexes are read from the drive on
            // each call, so find sees edits made since the reader was built.
            at = object(found->id);
            start = slash + 1;
        }
    }
};

// ---- base vaults ----

// What a base vault holds: every folder ("path/") and file with its content's
// SHA-256.
struct base_vault {
    std::string password;
    std::map<std::string, std::string> files; // path -> sha256
    std::set<std::string> folders;            // "" for the root, "docs", "docs/deep"
};

// Repeatable content without a short period: i * 7 steps through 61 values, and i / 251 shifts the
// sequence every 251 bytes. With seed 'A' (65) the bytes lie between 65 and 125: index 0 gives 65,
// index 1 gives 72, index 9 gives 67.
std::string pattern(size_t n, char seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; i++)
        s[i] = static_cast<char>(seed + (i * 7 + i / 251) % 61);
    return s;
}

// The vault the core writes: small and large files, nested folders, a hint.
base_vault build_vault(const stdfs::path &drive) {
    base_vault b;
    b.password = "secret-pass";
    b.folders = {"", "docs", "docs/deep", "other"};
    const std::pair<const char *, std::string> contents[] = {
        {"a.txt", "first file\n"},
        {"big.bin", pattern(200000, 'A')},
        {"empty", ""},
        {"docs/b.txt", "second file\n"},
        {"docs/deep/c.txt", pattern(3000, '0')},
        {"other/d.txt", "fourth file\n"},
    };
    // Mounting a drive that has no vault yet returns ENOENT; mkfs then creates one and leaves it
    // open for the calls below.
    EXPECT_EQ(fs_mount(drive.c_str()), ENOENT);
    EXPECT_EQ(fs_mkfs(b.password.c_str(), "my hint"), 0);
    for (const char *dir : {"docs", "docs/deep", "other"})
        EXPECT_EQ(fs_mkdir(dir), 0) << dir;
    for (auto &[path, data] : contents) {
        test::write_vault_file(path, data);
        b.files[path] = test::sha256_hex(data.data(), data.size());
    }
    EXPECT_EQ(fs_umount(), 0);
    return b;
}

// A fixture written by another implementation, with its .expected listing.
base_vault fixture_vault(const std::string &name, const stdfs::path &drive) {
    static const std::map<std::string, std::string> passwords = {
        {"vault-basic", "correct horse"}, {"vault-quirks", "Another-Pass-2"}};
    base_vault b;
    b.password = passwords.at(name);
    b.folders.insert("");
    test::copy_fixture(name, drive);
    std::ifstream in(stdfs::path(test::fixture_dir()) / (name + ".expected"));
    std::string line;
    while (std::getline(in, line)) {
        // Each line holds path, kind and hash split by tabs, so a path may contain blanks. The
        // kind "folder" adds a folder; anything else is taken as a file.
        std::istringstream fields(line);
        std::string path, what, sha;
        std::getline(fields, path, '\t');
        std::getline(fields, what, '\t');
        std::getline(fields, sha, '\t');
        if (what == "folder")
            b.folders.insert(path);
        else
            b.files[path] = sha;
    }
    return b;
}

// ---- damage ----

long offset_in(const std::string &arg, size_t size) {
    // Base 0 accepts decimal and 0x forms. Negative values count from the end: in 100 bytes, -1 is
    // offset 99, and for truncate it leaves 99 bytes.
    long v = std::stol(arg, nullptr, 0);
    return v < 0 ? static_cast<long>(size) + v : v;
}

// Works on the file as stored, so for an index or object it changes ciphertext. The file is
// written back only once the step has succeeded; a flip or zero that runs past the end throws and
// leaves it as it was.
void damage_bytes(const stdfs::path &file, const damage_step &d) {
    std::vector<uint8_t> bytes = test::read_host_file(file);
    if (d.op == "flip") {
        size_t at = static_cast<size_t>(offset_in(d.args.at(0), bytes.size()));
        uint8_t mask =
            d.args.size() > 1 ? static_cast<uint8_t>(std::stoul(d.args[1], nullptr, 0)) : 0xFF;
        bytes.at(at) ^= mask;
    } else if (d.op == "zero") {
        size_t at = static_cast<size_t>(offset_in(d.args.at(0), bytes.size()));
        size_t n = std::stoul(d.args.at(1), nullptr, 0);
        if (at + n > bytes.size())
            throw std::runtime_error("zero past the end");
        std::fill(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + n),
                  0);
    } else if (d.op == "truncate") {
        bytes.resize(static_cast<size_t>(offset_in(d.args.at(0), bytes.size())));
    } else {
        throw std::runtime_error("unknown operation " + d.op);
    }
    test::write_host_file(file, bytes);
}

// Edits a decrypted index and seals it again with a valid checksum.
void edit_index(const vault_reader &v, const sealed_file &f, const damage_step &d) {
    raw_index idx = decode_index(f.open(), f.root);
    if (d.op == "count") {
        idx.count = static_cast<uint32_t>(std::stoul(d.args.at(0), nullptr, 0));
    } else if (d.op == "add") {
        // add <name> file|dir <vault path whose entry it copies>
        raw_entry e = v.find(d.args.at(2));
        // The new entry keeps the id, size and mode of the copied one, so two names lead to one
        // object; only the trailing slash is set from "file" or "dir". Copying "docs" as a dir
        // into docs itself gives a folder that contains itself.
        e.name = d.args.at(0) + (d.args.at(1) == "dir" ? "/" : "");
        auto at = idx.entries.begin();
        // Goes in ahead of the first entry that does not sort before it, so an index that was in
        // order stays in order.
        while (at != idx.entries.end() && compare_names(at->name, e.name) < 0)
            ++at;
        idx.entries.insert(at, e);
    } else if (d.op == "reverse") {
        // reverse: the entries in the opposite order
        std::reverse(idx.entries.begin(), idx.entries.end());
    } else if (d.op == "size") {
        // size <name> <new size>
        bool done = false;
        for (raw_entry &e : idx.entries)
            if (e.name == d.args.at(0)) {
                e.size = std::stoull(d.args.at(1), nullptr, 0);
                done = true;
            }
        if (!done)
            throw std::runtime_error("no entry " + d.args.at(0));
    } else {
        throw std::runtime_error("unknown operation " + d.op);
    }
    f.seal(encode_index(idx, f.root));
}

void apply_damage(const stdfs::path &vault_dir, const base_vault &b, const damage_case &c) {
    vault_reader v(vault_dir, b.password);
    // Every target is found in the vault as it was before any damage.
    std::vector<std::pair<sealed_file, const damage_step *>> targets;
    for (const damage_step &d : c.damage) {
        sealed_file f;
        if (d.target == "root-index") {
            f = v.root_file;
        } else if (d.target == "config") {
            // No key is set for the config, so a case may only use steps on it that remove the
            // file or change its raw bytes.
            f.path = vault_dir / "config";
        } else if (d.target.rfind("folder ", 0) == 0 || d.target.rfind("object ", 0) == 0) {
            f = v.object(v.find(d.target.substr(7)).id);
        } else {
            throw std::runtime_error("line " + std::to_string(d.line) + ": unknown target " +
                                     d.target);
        }
        targets.emplace_back(f, &d);
    }
    // Steps run in the order of the case file, and several may hit one target. The paths and keys
    // found above stay usable after the root index is flipped or removed, but an add step looks up
    // its source in the vault as it is by then.
    for (auto &[f, d] : targets) {
        if (d->op == "remove")
            stdfs::remove(f.path);
        else if (d->op == "flip" || d->op == "zero" || d->op == "truncate")
            damage_bytes(f.path, *d);
        else
            edit_index(v, f, *d);
    }
}

// ---- outcome ----

struct read_result {
    bool ok = false;
    int err = 0;
    std::string data;
};

read_result read_all(const std::string &path) {
    read_result r;
    // Cleared so that a failure that sets no errno shows up as err 0, which the callers'
    // expectations reject.
    errno = 0;
    int fd = fs_open(path.c_str(), FS_MODE_READ, 0);
    if (fd < 0) {
        r.err = errno;
        return r;
    }
    std::vector<char> buf(1 << 16);
    int n;
    while ((n = fs_read(fd, buf.data(), static_cast<int>(buf.size()))) > 0)
        r.data.append(buf.data(), static_cast<size_t>(n));
    // Saved before fs_close, which may change errno. data keeps whatever was read before a
    // failure; ok is set only when the reads reached the end.
    r.err = n < 0 ? errno : 0;
    r.ok = n == 0;
    EXPECT_EQ(fs_close(fd), 0) << path;
    return r;
}

// The errno a path is expected to fail with, or 0.
int expected_failure(const damage_case &c, const std::string &path) {
    // A failed login outranks the listed paths, since then nothing in the vault is expected to
    // open.
    if (c.login_errno)
        return c.login_errno;
    for (auto &[item, err] : c.unreadable) {
        // An item ending in a slash covers what lies below it: "docs/" matches docs/b.txt and
        // docs/deep/, and the folder itself because the caller adds a slash to folder names. The
        // map is sorted, so when both match, an outer folder's errno is used before an inner
        // one's.
        bool folder = !item.empty() && item.back() == '/';
        if (path == item || (folder && path.rfind(item, 0) == 0))
            return err;
    }
    return 0;
}

// Host files of the drive and their content, to see that a check changes
// nothing.
std::map<std::string, std::string> snapshot(const stdfs::path &dir) {
    std::map<std::string, std::string> out;
    for (auto &e : stdfs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) {
            auto bytes = test::read_host_file(e.path());
            out[e.path().string()] = test::sha256_hex(bytes.data(), bytes.size());
        }
    return out;
}

// Opens or lists every entry it can see below folder, a few levels deep (a
// folder may name itself); each either works or fails with an errno.
void sweep(const std::string &folder, int depth) {
    if (depth == 0)
        return;
    errno = 0;
    fs_dir *dir = fs_opendir(folder.c_str());
    if (!dir) {
        EXPECT_NE(errno, 0) << "listing " << folder;
        return;
    }
    // Names are copied and the listing closed before anything below is opened, so the sweep holds
    // at most one listing open however deep it goes.
    std::vector<std::pair<std::string, int>> seen;
    while (fs_dirent *e = fs_readdir(dir))
        seen.emplace_back(e->name, e->type);
    fs_closedir(dir);
    for (auto &[name, type] : seen) {
        std::string path = folder.empty() ? name : folder + "/" + name;
        if (type == FS_DIRENT_DIR) {
            sweep(path, depth - 1);
        } else {
            read_result r = read_all(path);
            EXPECT_TRUE(r.ok || r.err != 0) << "reading " << path;
        }
    }
}

struct check_report {
    int result = 0;
    int err = 0;
    int serious = 0;
    std::set<expected_problem> problems;
};

check_report run_check() {
    check_report r;
    fs_check_callbacks cb{};
    cb.ctx = &r;
    cb.problem = [](void *ctx, int kind, const char *item, const char *) {
        auto *rep = static_cast<check_report *>(ctx);
        // Counts every such report, while the set below keeps equal ones once; this total is what
        // the result of fs_check is compared with.
        if (kind == FS_CHECK_DAMAGED || kind == FS_CHECK_MISSING)
            rep->serious++;
        rep->problems.insert({kind, item});
    };
    errno = 0;
    r.result = fs_check(0, &cb);
    r.err = errno;
    return r;
}

std::string kind_name(int kind) {
    const char *names[] = {"?", "damaged", "missing", "unreferenced", "leftover", "removed"};
    return kind >= 0 && kind <= 5 ? names[kind] : "?";
}

std::vector<stdfs::path> case_files() {
    std::vector<stdfs::path> out;
    stdfs::path dir = stdfs::path(test::fixture_dir()).parent_path() / "damaged";
    for (auto &e : stdfs::directory_iterator(dir))
        if (e.path().extension() == ".case")
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

class Damaged : public ::testing::TestWithParam<stdfs::path> {
  protected:
    test::temp_dir drive;
    // Runs even when an ASSERT ends the body early, and before drive is destroyed, so no vault
    // stays mounted on a drive that is gone.
    void TearDown() override { fs_umount(); }
};

TEST_P(Damaged, FailsCleanlyAndKeepsTheRest) {
    damage_case c = parse_case(GetParam());
    base_vault b =
        c.base == "built" ? build_vault(drive.path) : fixture_vault(c.base.substr(8), drive.path);
    stdfs::path vault_dir = drive.path / ".CorvaneVaultline";
    apply_damage(vault_dir, b, c);

    ASSERT_EQ(fs_mount(drive.str().c_str()), 0);
    errno = 0;
    int login = fs_login(b.password.c_str());
    if (c.login_errno) {
        EXPECT_EQ(login, -1);
        EXPECT_EQ(errno, c.login_errno) << strerror(errno);
    } else {
        EXPECT_GE(login, 0) << strerror(errno);
    }

    if (c.diagnosis) {
        EXPECT_EQ(fs_diagnose_root(b.password.c_str()), *c.diagnosis);
    }

    if (c.prompt) {
        char *hint = fs_get_prompt();
        EXPECT_EQ(hint ? std::optional<std::string>(hint) : std::nullopt, *c.prompt);
        free(hint);
    }

    for (auto &[path, sha] : b.files) {
        read_result r = read_all(path);
        int want = expected_failure(c, path);
        if (want) {
            EXPECT_FALSE(r.ok) << path << " reads although damaged";
            EXPECT_EQ(r.err, want) << path << ": " << strerror(r.err);
        } else {
            EXPECT_TRUE(r.ok) << path << ": " << strerror(r.err);
            EXPECT_EQ(test::sha256_hex(r.data.data(), r.data.size()), sha) << path;
        }
    }
    // These may be names the damage added, which have no hash of their own in the base, so a base
    // file's hash is used.
    for (auto &[path, like] : c.same) {
        read_result r = read_all(path);
        EXPECT_TRUE(r.ok) << path << ": " << strerror(r.err);
        EXPECT_EQ(test::sha256_hex(r.data.data(), r.data.size()), b.files.at(like)) << path;
    }
    for (const std::string &folder : b.folders) {
        int want = expected_failure(c, folder + "/");
        errno = 0;
        fs_dir *dir = fs_opendir(folder.c_str());
        if (want) {
            EXPECT_EQ(dir, nullptr) << "folder " << folder << " lists although damaged";
            EXPECT_EQ(errno, want) << folder << ": " << strerror(errno);
        } else {
            EXPECT_NE(dir, nullptr) << folder << ": " << strerror(errno);
        }
        fs_closedir(dir);
    }
    sweep("", 6);

    // Taken after the reads above and directly before the check, so a difference points at the
    // check and not at them.
    auto before = snapshot(drive.path);
    check_report r = run_check();
    EXPECT_EQ(snapshot(drive.path), before) << "a check changed the drive";
    // Without a login the check itself must fail with the same errno, and there is no report to
    // compare.
    if (c.login_errno) {
        EXPECT_EQ(r.result, -1);
        EXPECT_EQ(r.err, c.login_errno) << strerror(r.err);
        return;
    }
    EXPECT_EQ(r.result, r.serious);
    for (const expected_problem &p : c.problems)
        EXPECT_TRUE(r.problems.count(p))
            << "not reported: " << kind_name(p.kind) << " \"" << p.item << "\"";
    // This direction is looser: an unlisted damaged or missing item fails the case, while unlisted
    // unreferenced and leftover ones are let through.
    for (const expected_problem &p : r.problems) {
        if (p.kind == FS_CHECK_DAMAGED || p.kind == FS_CHECK_MISSING) {
            EXPECT_TRUE(c.problems.count(p))
                << "unexpected: " << kind_name(p.kind) << " \"" << p.item << "\"";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Damaged, ::testing::ValuesIn(case_files()),
                         [](const ::testing::TestParamInfo<stdfs::path> &info) {
                             // Google Test accepts only letters, digits and underscores in a
                             // parameter name, and names must be unique: case files a-b and a_b
                             // would both become a_b.
                             std::string name = info.param.stem().string();
                             for (char &ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
