// Running the files of one command on several threads.
#ifndef CLI_PARALLEL_H
#define CLI_PARALLEL_H

#include <cstddef>
#include <functional>

// Calls job(i, w) for every i below count on up to parallel_workers()
// threads, each taking the next index in turn; w (below parallel_workers())
// tells which thread runs it, for state of its own. Once stop() says so, no
// further index is handed out. Small files cost more waiting for the disk
// than working: while one thread waits, the others compress, encrypt or
// wait for theirs.
void for_each_parallel(size_t count, const std::function<void(size_t i, size_t w)> &job,
                       const std::function<bool()> &stop);
size_t parallel_workers();

#endif
