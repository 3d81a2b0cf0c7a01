// The desktop programs' transfer jobs as their windows run them. The first
// program's: the job
// runner on its worker thread, the progress window on this thread taking
// every report, on the toolkit's headless host (no display needed); then
// the second program's (usbenc_section.cpp).
#include "engine_section.h"
#include "platform/ui/host_headless.h"
#include "platform/ui/strings.h"
#include "win/ui/transfer_jobs.h"

using namespace app;

void run_program_section(bench_context &ctx) {
    ui::HeadlessHost::Install();
    ui::SetThreadUILanguage(ui::kLangEnglish);
    job_method program{method::program, [](TransferJobPtr job) {
                           return vui::RunTransferWithProgress(nullptr, std::move(job));
                       }};
    run_job_rows(ctx, program, true);
    run_usbenc_rows(ctx);
}
