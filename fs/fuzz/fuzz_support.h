// Support shared by the fuzz targets: a scratch vault that lives as long as
// the process, host file helpers, and invariant checks that abort so that
// the fuzzer (or the replay driver) records the input that broke them.
//
// Input formats of the targets (their seed corpora follow them):
//   index         byte 0 flags (bit 0: the vault root index, bit 1: the
//                 target pads the rest to whole AES blocks and writes its
//                 SHA-1 trailer, bit 2: it also becomes the root index of
//                 the scratch vault, which is then listed, read and
//                 checked), then a decrypted index.
//   config_read   a configuration file.
//   config_write  byte 0 flags (bit 0: remove the key instead of setting
//                 it), then key NUL value NUL old file; with fewer than two
//                 NULs the rest is the old file and "core.prompt" is set to
//                 "fuzz".
//   object        byte 0 form (0: the object file as stored; 1: its
//                 decrypted zlib stream, which the target pads and encrypts;
//                 2: its content "<type> <size>\0<data>", which the target
//                 compresses, pads and encrypts), then the bytes.
#ifndef FS_FUZZ_FUZZ_SUPPORT_H
#define FS_FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

constexpr const char *scratch_password = "fuzz-pass";
// The one file the object target stores in the scratch vault.
constexpr const char *scratch_file = "f.bin";
constexpr uint64_t scratch_file_size = 3000;
std::string scratch_file_content();

// Creates, mounts and unlocks a vault in a new folder under $TMPDIR on the
// first call, holding what populate_vault() stores; the folder is removed at
// exit. Flushes to the device are skipped through the host table: they cost
// time and prove nothing here. Returns the host path of the vault directory.
const std::string &scratch_vault();

// Stores the scratch contents in the mounted vault: the scratch file, an
// empty file, folders "Docs" and "Docs/Sub" with a file each, and a few
// configuration keys. Object ids depend only on paths and sizes, so seeds
// taken from one such vault name objects that exist in every other.
void populate_vault();

void write_host_file(const std::string &path, std::string_view data);
// Reads a whole file; false when it cannot be read.
bool read_host_file(const std::string &path, std::string *out);
bool host_file_exists(const std::string &path);

[[noreturn]] void violated(const char *file, int line, const char *what);

} // namespace fuzz

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::fuzz::violated(__FILE__, __LINE__, #cond);                                           \
    } while (0)

#endif
