// The data every section measures, generated from a fixed seed into the
// temporary folder: a compressible file (word-like text, about 3:1 under
// deflate level 1), an incompressible file (random bytes), a tree of small
// files of 1-16 KiB (text, 100 to a folder) and a large file (alternating
// MiB blocks of text and random bytes).
#ifndef BENCH_DATAGEN_H
#define BENCH_DATAGEN_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "options.h"

struct data_set {
    std::string compressible, incompressible, tree, large; // host paths
    uint64_t tree_bytes = 0, tree_files = 0;
};

// A small fast generator (xorshift64*): the same seed gives the same data.
class random_bytes {
  public:
    explicit random_bytes(uint64_t seed) : s_(seed ? seed : 1) {}
    uint64_t next() {
        s_ ^= s_ >> 12, s_ ^= s_ << 25, s_ ^= s_ >> 27;
        return s_ * 0x2545F4914F6CDD1DULL;
    }
    void fill(uint8_t *p, size_t n);

  private:
    uint64_t s_;
};

// Fills p with word-like text.
void fill_text(random_bytes &rng, uint8_t *p, size_t n);

bool generate_data(const bench_options &opt, const std::string &dir, data_set &out,
                   std::string &error);

#endif
