// The report as JSON: the same rows, ratios, scaling, memory and targets as
// the table, for scripts that compare runs.
#ifndef BENCH_JSON_OUT_H
#define BENCH_JSON_OUT_H

#include <string>

#include "results.h"

bool write_json(const bench_report &rep, const std::string &path);

#endif
