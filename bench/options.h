// The command line of vaultline-bench and the sizes it implies.
#ifndef BENCH_OPTIONS_H
#define BENCH_OPTIONS_H

#include <cstdint>
#include <set>
#include <string>
#include <vector>

constexpr uint64_t MiB = 1048576;

struct bench_options {
    uint64_t kind_bytes = 256 * MiB;   // the compressible and the incompressible file
    uint64_t tree_files = 20000;       // small files of 1-16 KiB
    uint64_t large_bytes = 1024 * MiB; // one file over a chunk (512 MiB); also the memory test
    uint64_t disk_bytes = 1024 * MiB;  // flushed write and read of the disk
    std::vector<uint64_t> scale_counts = {100, 1000, 10000};
    int depth = 32;
    std::string mode = "full"; // full, quick or self-test
    std::string parent_dir;    // where the temporary folder goes
    std::string json_path;
    std::string tool_path;
    std::set<std::string> skip;  // sections not run
    std::set<std::string> kinds; // kinds of data measured; empty: all
    bool keep = false;           // leave the temporary folder behind
    bool self_test = false;      // tiny sizes; exit status tells whether everything round-tripped

    bool runs(const std::string &section) const { return !skip.count(section); }
};

// The sections, in the order they run.
extern const std::vector<std::string> bench_sections;

// 0: run; 1: help was printed; 2: bad usage (error says why).
int parse_options(int argc, char **argv, bench_options &opt, std::string &error);
void print_usage(const char *argv0);

#endif
