// The report as a plain-text table on standard output.
#ifndef BENCH_TABLE_H
#define BENCH_TABLE_H

#include "results.h"

void print_report(const bench_report &rep);

// The methods in the order rows and ratio columns show them.
extern const char *const row_methods[7];
extern const char *const ratio_methods[5];

#endif
