// Test support: temporary drive folders, a mounted vault, and independent
// decoders written with plain OpenSSL and zlib calls (not the core's own).
#ifndef FS_TESTS_VAULT_FIXTURE_H
#define FS_TESTS_VAULT_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fs/fs.h"

namespace test {

namespace stdfs = std::filesystem;

// A fresh empty folder under the system's temporary folder, removed at exit.
struct temp_dir {
    stdfs::path path;
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir &) = delete;
    temp_dir &operator=(const temp_dir &) = delete;
    std::string str() const { return path.string(); }
};

// Copies a vault fixture (a drive folder) into dest, writable.
void copy_fixture(const std::string &name, const stdfs::path &dest);
std::string fixture_dir();

std::vector<uint8_t> read_host_file(const stdfs::path &p);
void write_host_file(const stdfs::path &p, const std::vector<uint8_t> &data);
void write_host_file(const stdfs::path &p, const std::string &data);

std::vector<uint8_t> sha1_of(const void *data, size_t n);
std::string hex(const std::vector<uint8_t> &bytes);
std::string sha256_hex(const void *data, size_t n);

// AES-256-CBC without padding, straight from OpenSSL.
std::vector<uint8_t> aes_decrypt(const std::vector<uint8_t> &in, const uint8_t key[32],
                                 const uint8_t iv[16]);
std::vector<uint8_t> aes_encrypt(const std::vector<uint8_t> &in, const uint8_t key[32],
                                 const uint8_t iv[16]);
// The key and IV of an object of the given id under master key material.
void object_key(const uint8_t master[20], const uint8_t id[20], uint8_t key[32], uint8_t iv[16]);
// The login key of a password.
void login_key(const std::string &password, uint8_t key[32], uint8_t iv[16]);
// Inflates a whole zlib stream (trailing bytes after its end are ignored).
std::vector<uint8_t> inflate_all(const std::vector<uint8_t> &in);
std::vector<uint8_t> deflate_all(const std::vector<uint8_t> &in, int level);

// Vault-side helpers.
std::string read_vault_file(const std::string &path); // fails the test on error
// The whole file without failing the test: false when it could not be
// opened (opened says so) or read to its end.
bool try_read_vault_file(const std::string &path, std::string &content, bool *opened = nullptr);
void write_vault_file(const std::string &path, const std::string &data);
std::vector<std::string> list_names(const std::string &path); // "name" or "name/"
// Reads the file at path (of size bytes) with fs_pread on one handle at
// the edges (the start, around every MiB, the last byte, the end, past it),
// then at count random offsets and lengths, some going on where the last
// read ended, and compares each with want(offset, length); then checks that
// fs_read on the same handle still starts at 0.
void check_positioned_reads(const std::string &path, uint64_t size,
                            const std::function<std::string(uint64_t, size_t)> &want, int count,
                            uint32_t seed);

// A vault created in a temporary drive folder and mounted for the test.
class VaultTest : public ::testing::Test {
  protected:
    temp_dir drive;
    stdfs::path vault_dir() const { return drive.path / ".CorvaneVaultline"; }
    void SetUp() override;
    void TearDown() override;
    // Number of object files under the vault directory.
    int count_objects() const;
    void remount(const char *password);
};

} // namespace test

#endif
