// The peers a user could pick instead, each driven as child processes: how
// to get ready, add a source and extract it again. The driver in peers.cpp
// times them all the same way (see there); the tool's own mount is timed by
// the same driver, like gocryptfs's folder.
#ifndef BENCH_PEERS_H
#define BENCH_PEERS_H

#include <memory>
#include <string>
#include <vector>

#include "process.h"
#include "sections.h"

struct peer_job {
    std::string source; // the file or folder added
    std::string parent; // its folder
    std::string name;   // its last path element
    std::string dir;    // this job's own folder
    std::string stored; // what the peer writes: an archive or a cipher folder
    std::string out;    // where it extracts to
    std::string log;
    std::string password, password_file;
};

class peer {
  public:
    virtual ~peer() = default;
    virtual const char *method_name() const = 0;
    // The name of what it writes in the job's folder.
    virtual const char *stored_name() const = 0;
    // False with why when the peer cannot run on this machine.
    virtual bool ready(std::string &why) = 0;
    // Untimed steps around the timed add and extract (mounting and
    // unmounting an encrypted folder); the default does nothing.
    virtual run_result before_add(const peer_job &) { return done(); }
    virtual run_result after_add(const peer_job &) { return done(); }
    virtual run_result before_extract(const peer_job &) { return done(); }
    virtual void tidy(const peer_job &) {}
    virtual run_result add(const peer_job &job) = 0;
    virtual run_result extract(const peer_job &job) = 0;
    // A mounted folder's path of the job's source while it is mounted for
    // the extract, for reading at random offsets in place; "" for archivers.
    virtual std::string mounted_file(const peer_job &) const { return ""; }
    // The peak resident set of the process serving the mounted folder, in
    // KiB, -1 when not known (read before it is unmounted).
    virtual long server_peak_kib(const peer_job &) const { return -1; }

  protected:
    static run_result done() {
        run_result r;
        r.exit_code = 0;
        return r;
    }
};

std::unique_ptr<peer> make_sevenzip_peer();
std::unique_ptr<peer> make_targz_peer();
std::unique_ptr<peer> make_gocryptfs_peer(const std::string &work);

// Times p's add and extract of each of kinds; a peer that is not ready gets
// a note that says why instead of rows.
void time_peer(bench_context &ctx, peer &p, const std::vector<data_kind> &kinds);

#endif
