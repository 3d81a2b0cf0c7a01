// The bound: the core's own compressor and cipher (make_deflater /
// make_inflater, aes_cbc) in memory on one thread, with no file, index or
// host call. A file is processed as independent streams of 16 MiB; each
// small file of the tree as a stream of its own, as the core stores it.
// Every stream is read back and compared outside the timed part.
#ifndef BENCH_BOUND_H
#define BENCH_BOUND_H

#include <string>

#include "results.h"

// Adds an add row and an extract row of method "bound" for the data at path.
void measure_bound(const std::string &kind_name, const std::string &path, bench_report &rep);

#endif
