// Fuzz target: reading a file whose stored object is the input, through
// fs_open / fs_read, and what fs_check says about the same object.
#include <zlib.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fs/fs.h"
#include "fs/index.h"
#include "fs/vault.h"
#include "fuzz_support.h"

namespace {

constexpr const char *file_name = fuzz::scratch_file;
constexpr uint64_t file_size = fuzz::scratch_file_size;

enum form : uint8_t { STORED = 0, ZLIB_STREAM = 1, CONTENT = 2 };

// The host path of the scratch file's object.
const std::string &object_file() {
    // The path is looked up once and kept for the life of the process, while each input rewrites
    // the object at that path. The first call also creates and mounts the vault, so it has to come
    // before fs_open and fs_check.
    static std::string path;
    if (!path.empty())
        return path;
    fuzz::scratch_vault();
    dir_index idx;
    uint8_t id[id_size];
    if (lookup_path(&idx, file_name, id, nullptr) != 1)
        fuzz::violated(__FILE__, __LINE__, "the scratch file cannot be found");
    path = object_path(id);
    return path;
}

std::string encrypt_padded(std::string plain, const std::string &path) {
    // CBC works on whole 16-byte blocks, so zeros fill the last one: 17 bytes become 32, 16 stay
    // 16 and empty input stays empty.
    plain.resize((plain.size() + 15) & ~size_t(15), '\0');
    aes_cbc cipher;
    if (cipher_for(&cipher, path, true) < 0)
        fuzz::violated(__FILE__, __LINE__, "no cipher");
    auto *p = reinterpret_cast<uint8_t *>(plain.data());
    cipher.update(p, p, plain.size());
    return plain;
}

std::string compress(std::string_view content) {
    // compressBound gives the largest size the output can take, so the buffer cannot be too small.
    // n goes in as that capacity and comes back as the length written, to which the string is then
    // cut.
    uLongf n = compressBound(static_cast<uLong>(content.size()));
    std::string out(n, '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &n,
              reinterpret_cast<const Bytef *>(content.data()), static_cast<uLong>(content.size()),
              1);
    out.resize(n);
    return out;
}

struct check_outcome {
    int result = 0;
    bool damaged_named = false;
    int problems = 0;
};

check_outcome run_check() {
    check_outcome out;
    fs_check_callbacks cb{};
    cb.ctx = &out;
    // The lambda captures nothing; the outcome reaches it through ctx, which points at out on this
    // stack frame.
    cb.problem = [](void *ctx, int kind, const char *item, const char *) {
        auto *o = static_cast<check_outcome *>(ctx);
        o->problems++;
        if (kind == FS_CHECK_DAMAGED && std::string_view(item) == file_name)
            o->damaged_named = true;
    };
    out.result = fs_check(0, &cb);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const std::string &path = object_file();
    std::string_view bytes(reinterpret_cast<const char *>(data + 1), size - 1);
    // The low two bits pick the form and the upper six the read size: byte 0x05 gives ZLIB_STREAM
    // and reads of 1 + 1 * 61 = 62 bytes. The value 3 is handled like STORED.
    switch (data[0] & 3) {
    case ZLIB_STREAM:
        fuzz::write_host_file(path, encrypt_padded(std::string(bytes), path));
        break;
    case CONTENT:
        fuzz::write_host_file(path, encrypt_padded(compress(bytes), path));
        break;
    default:
        fuzz::write_host_file(path, bytes);
    }
    size_t step = 1 + (data[0] >> 2) * 61u; // read sizes from 1 to 3844 bytes

    bool clean = false, damaged = false; // damaged: the read fails
    uint64_t total = 0;
    errno = 0;
    int fd = fs_open(file_name, FS_MODE_READ, 0);
    if (fd < 0) {
        FUZZ_CHECK(errno == EACCES || errno == ENOENT); // damaged, or not a file's object
        damaged = true;
    } else {
        std::vector<char> buf(step);
        int n;
        while ((n = fs_read(fd, buf.data(), static_cast<int>(step))) > 0) {
            FUZZ_CHECK(static_cast<size_t>(n) <= step);
            total += static_cast<uint64_t>(n);
        }
        if (n < 0)
            FUZZ_CHECK(errno == EACCES);
        // The loop ended with 0 or a negative n, so exactly one of damaged and clean is set. A
        // clean end says nothing about the length, which is why total is compared separately
        // below.
        damaged = n < 0;
        clean = n == 0;
        FUZZ_CHECK(fs_close(fd) == 0);
    }

    check_outcome c = run_check();
    FUZZ_CHECK(c.result >= 0);
    // Reader and checker must agree on the same object. A full read of 3000 bytes allows no
    // problem at all; a failed read, or a clean one of another length, must be reported as damage
    // under this file's name.
    if (clean && total == file_size)
        FUZZ_CHECK(c.result == 0 && c.problems == 0);
    if (damaged || (clean && total != file_size))
        FUZZ_CHECK(c.result == 1 && c.damaged_named);
    return 0;
}
