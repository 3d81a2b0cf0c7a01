/*
 * Gives tests a scratch drive with a new vault on it, and ways to look at that vault from both
 * sides. The file helpers go through the fs_ calls, which act on the one mounted vault, so a mount
 * has to come first. The hash, cipher and compression helpers call OpenSSL and zlib directly, so a
 * test can work on stored bytes without the core. Helpers that use ASSERT return void and leave
 * only themselves on failure; a caller that must stop too has to check HasFatalFailure.
 */
#include "vault_fixture.h"

#include <openssl/evp.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

namespace test {

temp_dir::temp_dir() {
    // mkdtemp writes the chosen name over the X's, so the template must be a writable string, and
    // the name is copied to path before it goes away.
    std::string tmpl = (stdfs::temp_directory_path() / "vaultline-test-XXXXXX").string();
    char *p = mkdtemp(tmpl.data());
    if (!p)
        throw std::runtime_error("mkdtemp failed");
    path = p;
}

temp_dir::~temp_dir() {
    // The error_code overloads keep a failed cleanup from throwing out of the destructor. The
    // owner's rights come back first, since a directory without write permission could not be
    // emptied.
    std::error_code ec;
    stdfs::permissions(path, stdfs::perms::owner_all, stdfs::perm_options::add, ec);
    stdfs::remove_all(path, ec);
}

std::string fixture_dir() {
    return VAULT_FIXTURE_DIR;
}

void copy_fixture(const std::string &name, const stdfs::path &dest) {
    stdfs::copy(stdfs::path(fixture_dir()) / name, dest,
                stdfs::copy_options::recursive | stdfs::copy_options::overwrite_existing);
    // The copies take over the permissions of their sources, so read-only fixtures would otherwise
    // stay read-only for tests that alter them.
    for (auto &e : stdfs::recursive_directory_iterator(dest))
        stdfs::permissions(e.path(), stdfs::perms::owner_write, stdfs::perm_options::add);
}

std::vector<uint8_t> read_host_file(const stdfs::path &p) {
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_host_file(const stdfs::path &p, const std::vector<uint8_t> &data) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data.data()),
              static_cast<std::streamsize>(data.size()));
}

void write_host_file(const stdfs::path &p, const std::string &data) {
    write_host_file(p, std::vector<uint8_t>(data.begin(), data.end()));
}

std::vector<uint8_t> sha1_of(const void *data, size_t n) {
    std::vector<uint8_t> out(20);
    SHA1(static_cast<const unsigned char *>(data), n, out.data());
    return out;
}

std::string hex(const std::vector<uint8_t> &bytes) {
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) {
        s += d[b >> 4];
        s += d[b & 15];
    }
    return s;
}

std::string sha256_hex(const void *data, size_t n) {
    std::vector<uint8_t> out(32);
    SHA256(static_cast<const unsigned char *>(data), n, out.data());
    return hex(out);
}

// Input must be whole 16-byte blocks: padding is off, so the output is as long as the input and
// any padding in the data is left for the caller to handle. The extra 16 bytes of room are cut off
// at the end.
static std::vector<uint8_t> aes(const std::vector<uint8_t> &in, const uint8_t key[32],
                                const uint8_t iv[16], int enc) {
    std::vector<uint8_t> out(in.size() + 16);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv, enc);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int n = 0, m = 0;
    EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
    EVP_CipherFinal_ex(ctx, out.data() + n, &m);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(n + m));
    return out;
}

std::vector<uint8_t> aes_decrypt(const std::vector<uint8_t> &in, const uint8_t key[32],
                                 const uint8_t iv[16]) {
    return aes(in, key, iv, 0);
}

std::vector<uint8_t> aes_encrypt(const std::vector<uint8_t> &in, const uint8_t key[32],
                                 const uint8_t iv[16]) {
    return aes(in, key, iv, 1);
}

// The 32-byte key is the 20 master bytes followed by the first 12 bytes of the id. The id's other
// 8 bytes, written twice, fill the 16-byte iv, so each object id gives its own pair.
void object_key(const uint8_t master[20], const uint8_t id[20], uint8_t key[32], uint8_t iv[16]) {
    memcpy(key, master, 20);
    memcpy(key + 20, id, 12);
    memcpy(iv, id + 12, 8);
    memcpy(iv + 8, id + 12, 8);
}

void login_key(const std::string &password, uint8_t key[32], uint8_t iv[16]) {
    auto digest = sha1_of(password.data(), password.size());
    // SHA-1 yields only 20 of the 32 key bytes, so the last 12 must be cleared here or they would
    // hold whatever the caller's buffer had.
    memset(key, 0, 32);
    memcpy(key, digest.data(), 20);
    memset(iv, 0, 16);
}

std::vector<uint8_t> inflate_all(const std::vector<uint8_t> &in) {
    z_stream z{};
    inflateInit(&z);
    std::vector<uint8_t> out;
    uint8_t buf[65536];
    // The cast is for zlib's non-const input pointer; inflate does not write to its input.
    z.next_in = const_cast<uint8_t *>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    int r;
    do {
        z.next_out = buf;
        z.avail_out = sizeof buf;
        r = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
    } while (r == Z_OK);
    inflateEnd(&z);
    // Truncated input ends the loop with Z_BUF_ERROR and damaged input with another code, so only
    // a complete stream is returned. Bytes after the stream's end are ignored.
    if (r != Z_STREAM_END)
        throw std::runtime_error("inflate failed");
    return out;
}

std::vector<uint8_t> deflate_all(const std::vector<uint8_t> &in, int level) {
    // n goes in as the room available, the worst case for this input, and comes out as the
    // compressed length.
    uLongf n = compressBound(static_cast<uLong>(in.size()));
    std::vector<uint8_t> out(n);
    compress2(out.data(), &n, in.data(), static_cast<uLong>(in.size()), level);
    out.resize(n);
    return out;
}

// True only if the reads ended with 0 and the close succeeded. After a failed read, content keeps
// the bytes that came before it; opened lets the caller tell a file that did not open from one
// that broke off.
bool try_read_vault_file(const std::string &path, std::string &content, bool *opened) {
    content.clear();
    int fd = fs_open(path.c_str(), FS_MODE_READ, 0);
    if (opened)
        *opened = fd >= 0;
    if (fd < 0)
        return false;
    std::vector<char> buf(1 << 20);
    int n;
    while ((n = fs_read(fd, buf.data(), static_cast<int>(buf.size()))) > 0)
        content.append(buf.data(), static_cast<size_t>(n));
    // Closing may overwrite errno, and callers report the error of the read.
    int saved = errno;
    bool closed = fs_close(fd) == 0;
    errno = saved;
    return n == 0 && closed;
}

std::string read_vault_file(const std::string &path) {
    std::string data;
    bool opened;
    bool whole = try_read_vault_file(path, data, &opened);
    EXPECT_TRUE(whole) << path << (opened ? " (read)" : " (open)") << ": " << strerror(errno);
    return whole ? data : std::string();
}

void write_vault_file(const std::string &path, const std::string &data) {
    int fd = fs_open(path.c_str(), FS_MODE_WRITE, data.size());
    ASSERT_GE(fd, 0) << path << ": " << strerror(errno);
    ASSERT_EQ(fs_write(fd, data.data(), static_cast<int>(data.size())),
              static_cast<int>(data.size()));
    ASSERT_EQ(fs_close(fd), 0);
}

void check_positioned_reads(const std::string &path, uint64_t size,
                            const std::function<std::string(uint64_t, size_t)> &want, int count,
                            uint32_t seed) {
    int fd = fs_open(path.c_str(), FS_MODE_READ, 0);
    ASSERT_GE(fd, 0) << path << ": " << strerror(errno);
    std::vector<char> got;
    auto read_at = [&](uint64_t offset, size_t length) {
        // The filler makes bytes that the read counted but did not store show up as a mismatch.
        got.assign(length, '\x55');
        int n = fs_pread(fd, got.data(), static_cast<int>(length), offset);
        // With size 10, a read of 4 at offset 8 expects 2 bytes. Offsets at or past the end are
        // handled apart because size - offset would wrap around.
        uint64_t expect_n = offset >= size ? 0 : std::min<uint64_t>(length, size - offset);
        ASSERT_EQ(n, static_cast<int>(expect_n))
            << path << " at " << offset << " +" << length << ": " << strerror(errno);
        ASSERT_TRUE(std::string(got.data(), expect_n) ==
                    (expect_n ? want(offset, expect_n) : std::string()))
            << path << " at " << offset << " +" << length;
    };
    std::vector<std::pair<uint64_t, size_t>> edges = {
        {0, 1}, {0, 4096}, {size ? size - 1 : 0, 1}, {size, 1}, {size + 12345, 4096}};
    // The limit of size + 2 also takes in a boundary just past the end: a file of 1048575 bytes is
    // still probed at 1048575 and 1048576, where both reads must return 0.
    for (uint64_t mib = 1 << 20; mib < size + 2; mib += 1 << 20)
        for (uint64_t back : {1, 0})
            edges.push_back({mib - back, 2});
    for (auto [offset, length] : edges) {
        read_at(offset, length);
        // The ASSERTs in read_at return only from the lambda, so the loop has to stop itself.
        if (::testing::Test::HasFatalFailure())
            return;
    }
    std::mt19937_64 rng(seed);
    uint64_t next = 0;
    for (int i = 0; i < count; i++) {
        static const size_t lengths[] = {1, 4096, 65536 + 7, 3 << 20};
        size_t length = lengths[rng() % 4];
        // About one read in four carries on where the last one ended, which may lie past the end.
        // The + 1 lets size itself be picked and avoids a division by zero for an empty file.
        uint64_t offset = (rng() % 4 == 0) ? next : rng() % (size + 1);
        read_at(offset, length);
        if (::testing::Test::HasFatalFailure())
            return;
        next = offset + length;
    }
    char first = 0;
    EXPECT_EQ(fs_read(fd, &first, 1), size ? 1 : 0) << "fs_read's position is not moved";
    if (size) {
        EXPECT_EQ(std::string(1, first), want(0, 1));
    }
    EXPECT_EQ(fs_close(fd), 0);
}

std::vector<std::string> list_names(const std::string &path) {
    std::vector<std::string> names;
    fs_dir *dir = fs_opendir(path.c_str());
    EXPECT_NE(dir, nullptr) << path << ": " << strerror(errno);
    if (!dir)
        return names;
    while (fs_dirent *e = fs_readdir(dir))
        names.push_back(std::string(e->name) + (e->type == FS_DIRENT_DIR ? "/" : ""));
    fs_closedir(dir);
    return names;
}

void VaultTest::SetUp() {
    // Mounting a drive without a vault reports ENOENT, yet fs_mkfs then makes the vault on that
    // drive. Tests can use it at once, without a login.
    ASSERT_EQ(fs_mount(drive.str().c_str()), ENOENT);
    ASSERT_EQ(fs_mkfs("secret-pass", "my hint"), 0);
}

void VaultTest::TearDown() {
    // The result is ignored because a test may have unmounted the vault already.
    fs_umount();
}

void VaultTest::remount(const char *password) {
    ASSERT_EQ(fs_umount(), 0);
    ASSERT_EQ(fs_mount(drive.str().c_str()), 0);
    ASSERT_GE(fs_login(password), 0);
}

int VaultTest::count_objects() const {
    int n = 0;
    // Files directly in the vault directory are not counted, only those in directories below it.
    for (auto &e : stdfs::recursive_directory_iterator(vault_dir()))
        if (e.is_regular_file() && e.path().parent_path() != vault_dir())
            n++;
    return n;
}

} // namespace test
