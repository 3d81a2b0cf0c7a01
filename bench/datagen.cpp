// Generating the benchmark's data.
#include "datagen.h"

#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

#include "files.h"

namespace {

// Tied to the 12-bit masks in fill_text, whose index may reach 4093. A smaller vocabulary would be
// read past its end.
constexpr size_t vocabulary_size = 4096;

// Words of 2-10 letters; the same for every run.
const std::vector<std::string> &vocabulary() {
    // Built once, at the first call. The generator is separate from the callers' ones, so building
    // the words takes no numbers from their sequences.
    static const std::vector<std::string> words = [] {
        random_bytes rng(42);
        std::vector<std::string> w;
        for (size_t i = 0; i < vocabulary_size; i++) {
            std::string s;
            size_t len = 2 + rng.next() % 9;
            for (size_t k = 0; k < len; k++)
                s += char('a' + rng.next() % 26);
            w.push_back(s);
        }
        return w;
    }();
    return words;
}

// Writes n bytes produced by fill in blocks of 1 MiB.
bool write_generated(const std::string &path, uint64_t n,
                     const std::function<void(uint8_t *, size_t, uint64_t)> &fill) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::unique_ptr<uint8_t[]> buf(new uint8_t[MiB]);
    bool ok = true;
    // k counts blocks and lets fill vary its output by block. For 2.5 MiB, fill is called with k
    // of 0, 1 and 2, the last time for half a block.
    for (uint64_t done = 0, k = 0; ok && done < n; k++) {
        size_t len = n - done < MiB ? size_t(n - done) : MiB;
        fill(buf.get(), len, k);
        ok = write(fd, buf.get(), len) == ssize_t(len);
        done += len;
    }
    // close comes first in the condition so that the descriptor is released even when a write
    // failed.
    return close(fd) == 0 && ok;
}

// 100 files to a folder, ten folders to a parent: d00/d0/f000.txt.
std::string tree_path(uint64_t i) {
    // File 12345 becomes d12/d3/f045.txt.
    char name[64];
    snprintf(name, sizeof name, "d%02llu/d%llu/f%03llu.txt", (unsigned long long)(i / 1000),
             (unsigned long long)(i / 100 % 10), (unsigned long long)(i % 100));
    return name;
}

bool generate_tree(const std::string &root, uint64_t files, uint64_t seed, uint64_t &bytes) {
    random_bytes rng(seed);
    std::vector<uint8_t> buf(16384);
    bytes = 0;
    for (uint64_t i = 0; i < files; i++) {
        std::string path = root + "/" + tree_path(i);
        // A new folder starts at every hundredth file, so it is created once, just before its
        // first file.
        if (i % 100 == 0 && !make_dirs(path.substr(0, path.rfind('/'))))
            return false;
        // The remainder is 0 to 15360, so sizes run from 1024 to 16384 bytes, and the largest just
        // fills buf.
        size_t size = 1024 + rng.next() % (16384 - 1024 + 1);
        fill_text(rng, buf.data(), size);
        if (!write_file(path, buf.data(), size))
            return false;
        bytes += size;
    }
    return true;
}

} // namespace

void random_bytes::fill(uint8_t *p, size_t n) {
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t v = next();
        memcpy(p, &v, 8);
    }
    // One more number is drawn for the tail even when nothing is left: 20 bytes take two whole
    // numbers and half of a third, while 16 bytes also take three. Skipping the draw would change
    // all data generated afterwards.
    uint64_t v = next();
    memcpy(p, &v, n);
}

void fill_text(random_bytes &rng, uint8_t *p, size_t n) {
    const std::vector<std::string> &words = vocabulary();
    size_t pos = 0, on_line = 0;
    while (pos < n) {
        uint64_t r = rng.next();
        // The product of two uniform picks favours the first words, as
        // natural text favours its common words.
        size_t idx = size_t((r & 0xfff) * ((r >> 12) & 0xfff) >> 12);
        // The index uses the low 24 bits of r and the separator the bits above them, so one draw
        // serves both. Two picks of 2048 give 2048 * 2048 / 4096 = 1024.
        const std::string &w = words[idx];
        bool end_line = ++on_line == 12;
        char sep = end_line ? '\n' : ((r >> 24) % 16 == 0 ? ',' : ' ');
        // A word is cut off where the buffer ends, so exactly n bytes are written.
        for (size_t k = 0; k < w.size() && pos < n; k++)
            p[pos++] = uint8_t(w[k]);
        if (pos < n)
            p[pos++] = uint8_t(sep);
        if (end_line)
            on_line = 0;
    }
}

bool generate_data(const bench_options &opt, const std::string &dir, data_set &out,
                   std::string &error) {
    out.compressible = dir + "/compressible.txt";
    out.incompressible = dir + "/incompressible.bin";
    out.tree = dir + "/tree";
    out.large = dir + "/large.bin";
    // Each file has a generator of its own, so changing the size of one leaves the content of the
    // others as it was. The lambdas hold them by reference, and the sequence runs on from block to
    // block.
    random_bytes text_rng(1), noise_rng(2), large_text(3), large_noise(4);
    auto text = [&](uint8_t *p, size_t n, uint64_t) { fill_text(text_rng, p, n); };
    auto noise = [&](uint8_t *p, size_t n, uint64_t) { noise_rng.fill(p, n); };
    auto mixed = [&](uint8_t *p, size_t n, uint64_t k) {
        // Even blocks are text and odd ones random, so the file starts with text.
        if (k % 2)
            large_noise.fill(p, n);
        else
            fill_text(large_text, p, n);
    };
    if (!write_generated(out.compressible, opt.kind_bytes, text) ||
        !write_generated(out.incompressible, opt.kind_bytes, noise) ||
        !write_generated(out.large, opt.large_bytes, mixed) ||
        !generate_tree(out.tree, opt.tree_files, 5, out.tree_bytes)) {
        error = "cannot write the data into " + dir + ": " + strerror(errno);
        return false;
    }
    out.tree_files = opt.tree_files;
    return true;
}
