// Many small changes in a row go through the core's batched writing: their
// folder indexes are written once per batch instead of once per change. A
// batch is put on the drive every few seconds, like a file system's own
// commits: a pulled drive loses at most the last seconds of work, and
// flushing costs the same few milliseconds whether a second's changes are
// many or few.
#ifndef CLI_WRITE_BATCH_H
#define CLI_WRITE_BATCH_H

#include <chrono>
#include <mutex>
#include <string>

#include "report.h"

class write_batch {
  public:
    // changes: what the batch records, in plain words ("files", "deletions"),
    // for the messages when recording fails.
    write_batch(failure_count &failures, std::string changes);
    ~write_batch(); // records the rest
    write_batch(const write_batch &) = delete;
    write_batch &operator=(const write_batch &) = delete;
    // One change is done (from any thread); records the batch when due.
    void file_done();

  private:
    static constexpr auto interval = std::chrono::seconds(5);
    failure_count &failures_;
    std::string changes_;
    std::mutex lock_; // changes finish on several threads
    std::chrono::steady_clock::time_point last_sync_ = std::chrono::steady_clock::now();
};

#endif
