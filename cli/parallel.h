// Running the files of one command on several threads.
#ifndef CLI_PARALLEL_H
#define CLI_PARALLEL_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Calls job(i, w) for every item i (sizes[i] bytes) on up to
// parallel_workers() threads, each taking the next item in turn; w (below
// parallel_workers()) tells which thread runs it, for state of its own.
// Once stop() says so, no further item is handed out.
//
// Small files cost more waiting for the disk than working, so there are
// more threads than processors: while one waits, the others compress,
// encrypt or wait for theirs. A large file keeps a processor busy by itself
// and holds buffers of several MiB: at most one per processor runs at once.
void for_each_parallel(const std::vector<uint64_t> &sizes,
                       const std::function<void(size_t i, size_t w)> &job,
                       const std::function<bool()> &stop);
size_t parallel_workers();

#endif
