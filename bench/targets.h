// The targets of the performance issue, judged against the ratios measured
// in this run, for the core (fs_* in this process) and for the vaultline
// tool. A target whose figures are missing is reported as not measured.
#ifndef BENCH_TARGETS_H
#define BENCH_TARGETS_H

#include "options.h"
#include "results.h"

void judge_targets(const bench_options &opt, bench_report &rep);

#endif
