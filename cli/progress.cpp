// Formatting and drawing of the progress bar.
#include "progress.h"

#include <cstdio>
#include <mutex>
#include <unistd.h>

#include "terminal.h"

namespace {

// Guards every bar and the terminal line: workers add to one bar and print
// messages from several threads.
std::mutex terminal;
// Read and changed only with the mutex held. draw() sets it and clear_locked() resets it; as the
// destructor clears too, it does not outlive its bar.
progress_bar *shown = nullptr; // the bar whose line is on the terminal

constexpr auto redraw_interval = std::chrono::milliseconds(100);

// " 100%  1023.9 KiB / 1023.9 KiB  1023.9 KiB/s  99:59:59 left"
constexpr size_t tail_width = 59;

// Rounds to whole seconds first, so that the parts agree: 59.6 becomes 60 and prints as 1:00, and
// 3725 prints as 1:02:05.
std::string format_duration(double seconds) {
    auto s = static_cast<uint64_t>(seconds + 0.5);
    char buf[32];
    if (s >= 3600)
        snprintf(buf, sizeof buf, "%llu:%02llu:%02llu", (unsigned long long)(s / 3600),
                 (unsigned long long)(s / 60 % 60), (unsigned long long)(s % 60));
    else
        snprintf(buf, sizeof buf, "%llu:%02llu", (unsigned long long)(s / 60),
                 (unsigned long long)(s % 60));
    return buf;
}

} // namespace

std::string format_bytes(uint64_t n) {
    static const char *const units[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB"};
    if (n < 1024)
        return std::to_string(n) + " B";
    double v = static_cast<double>(n);
    int u = 0;
    // Stops at the last unit, so larger values stay in PiB. 1536 is divided once and prints as
    // "1.5 KiB".
    while (v >= 1024 && u < 5) {
        v /= 1024;
        u++;
    }
    char buf[32];
    snprintf(buf, sizeof buf, "%.1f %s", v, units[u]);
    return buf;
}

std::string format_progress(uint64_t done, uint64_t total, double seconds, int width) {
    // More may be done than was planned; raising the total keeps the percentage at 100 and the
    // subtraction for the time left from wrapping below zero.
    if (done > total)
        total = done;
    // Work with a total of zero counts as complete, which also avoids a division by zero.
    int percent = total ? static_cast<int>(done * 100 / total) : 100;
    std::string rate = "--", left = "--";
    // Below a tenth of a second the rate is noise.
    if (seconds >= 0.1 && done > 0) {
        double per_second = done / seconds;
        rate = format_bytes(static_cast<uint64_t>(per_second)) + "/s";
        left = format_duration((total - done) / per_second);
    }
    char text[160];
    snprintf(text, sizeof text, " %3d%%  %s / %s  %s  %s left", percent, format_bytes(done).c_str(),
             format_bytes(total).c_str(), rate.c_str(), left.c_str());
    std::string tail = text;
    // The text is padded to its longest usual length, so that the bar keeps
    // its width while the numbers change.
    if (tail.size() < tail_width)
        tail.resize(tail_width, ' ');
    // The 2 is for the brackets. With a width of 79 and a tail of 59 the bar gets 18 cells, 9 of
    // them filled at half way. Below 10 cells, here any width under 71, the bar is left out and
    // the unpadded text is cut to the width.
    int bar = width - static_cast<int>(tail.size()) - 2;
    if (bar < 10)
        return std::string(text).substr(0, width > 0 ? static_cast<size_t>(width) : 0);
    int filled = total ? static_cast<int>(done * bar / total) : bar;
    return "[" + std::string(filled, '#') + std::string(bar - filled, '.') + "]" + tail;
}

bool progress_wanted(bool quiet) {
    return !quiet && isatty(STDERR_FILENO);
}

void progress_print(const std::string &text) {
    std::lock_guard<std::mutex> lock(terminal);
    // Calls clear_locked() because the mutex is already held and cannot be locked twice by one
    // thread. Holding it until the text is out keeps other threads from drawing in between.
    if (shown)
        shown->clear_locked();
    fputs(text.c_str(), stderr);
}

progress_bar::progress_bar(bool enabled, uint64_t total)
    : enabled_(enabled), total_(total), start_(std::chrono::steady_clock::now()), last_draw_() {}

progress_bar::~progress_bar() {
    clear();
}

void progress_bar::add(uint64_t bytes) {
    std::lock_guard<std::mutex> lock(terminal);
    set_locked(done_ + bytes);
}

void progress_bar::set(uint64_t done) {
    std::lock_guard<std::mutex> lock(terminal);
    set_locked(done);
}

void progress_bar::set_total(uint64_t total) {
    std::lock_guard<std::mutex> lock(terminal);
    total_ = total;
}

void progress_bar::adjust_total(int64_t change) {
    std::lock_guard<std::mutex> lock(terminal);
    // Unsigned arithmetic wraps, so a negative change subtracts: a change of -5 on a total of 100
    // gives 95.
    total_ += static_cast<uint64_t>(change);
}

uint64_t progress_bar::done() const {
    std::lock_guard<std::mutex> lock(terminal);
    return done_;
}

uint64_t progress_bar::total() const {
    std::lock_guard<std::mutex> lock(terminal);
    return total_;
}

void progress_bar::set_locked(uint64_t done) {
    // True only for the step that crosses the total, so later calls at or past the end fall under
    // the redraw limit again. It must be worked out before done_ is overwritten.
    bool reaches_end = done_ < total_ && done >= total_;
    done_ = done;
    if (!enabled_)
        return;
    auto now = std::chrono::steady_clock::now();
    // The step that completes the work is always drawn: the bar ends at 100 %.
    if (drawn_ && now - last_draw_ < redraw_interval && !reaches_end)
        return;
    last_draw_ = now;
    draw();
}

void progress_bar::draw() {
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // The carriage return goes back over the old line and the escape at the end erases what a
    // longer one left. One column stays free so that the line does not wrap.
    std::string line =
        "\r" + format_progress(done_, total_, seconds, terminal_width() - 1) + "\033[K";
    fputs(line.c_str(), stderr);
    fflush(stderr);
    drawn_ = true;
    shown = this;
}

void progress_bar::clear() {
    std::lock_guard<std::mutex> lock(terminal);
    clear_locked();
}

void progress_bar::clear_locked() {
    // Nothing is written for a bar that is not on the terminal, so clearing twice or clearing a
    // disabled bar has no effect.
    if (drawn_) {
        fputs("\r\033[K", stderr);
        fflush(stderr);
        drawn_ = false;
    }
    if (shown == this)
        shown = nullptr;
}
