// The progress bar of long work (add, get, backup, restore, check).
//
// Drawn on standard error only when it is a terminal and --quiet is not
// given; redrawn at most ten times a second, since a person cannot read it
// faster. A message printed while a bar is shown first clears its line.
// Several threads may add to one bar and print messages at once.
#ifndef CLI_PROGRESS_H
#define CLI_PROGRESS_H

#include <chrono>
#include <cstdint>
#include <string>

// One line of at most width columns: bytes done of total, percent, rate and
// time left ("--" while the rate is not known yet). seconds: time so far.
std::string format_progress(uint64_t done, uint64_t total, double seconds, int width);

// "1.5 MiB", "312 B": binary units with one decimal.
std::string format_bytes(uint64_t n);

class progress_bar {
  public:
    progress_bar(bool enabled, uint64_t total);
    ~progress_bar();
    progress_bar(const progress_bar &) = delete;
    progress_bar &operator=(const progress_bar &) = delete;

    void add(uint64_t bytes);
    void set(uint64_t done);
    void set_total(uint64_t total);
    // The total changed by this much (a file changed size since planning).
    void adjust_total(int64_t change);
    uint64_t done() const;
    uint64_t total() const;
    // Clears the line; called before a message is printed.
    void clear();

  private:
    friend void progress_print(const std::string &text);
    void set_locked(uint64_t done);
    void draw();
    void clear_locked();

    bool enabled_;
    bool drawn_ = false;
    uint64_t total_, done_ = 0;
    std::chrono::steady_clock::time_point start_, last_draw_;
};

// Whether a bar should be drawn: standard error is a terminal and the user
// did not ask for quiet.
bool progress_wanted(bool quiet);

// Clears the line of the bar being shown, if any, and prints text on
// standard error, with no bar drawn in between.
void progress_print(const std::string &text);

#endif
