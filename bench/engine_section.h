// What the engine and program sections share: a transfer job's rows timed
// through one way of running a job.
#ifndef BENCH_ENGINE_SECTION_H
#define BENCH_ENGINE_SECTION_H

#include <functional>
#include <string>

#include "app/transfer_engine.h"
#include "sections.h"

struct job_method {
    std::string name; // the rows' method
    std::function<app::JobOutcome(app::TransferJobPtr)> run;
};

// The tree added, saved back and deleted from the vault; with every_kind,
// also the compressible and the large file added and saved back.
void run_job_rows(bench_context &ctx, const job_method &how, bool every_kind);

#endif
