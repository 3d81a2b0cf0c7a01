// gocryptfs: an encrypted folder mounted through FUSE (no compression).
// Mounting (its key derivation) and unmounting are not timed; the timed add
// is a copy into the mounted folder, the timed extract a copy out of it.
#include <fcntl.h>
#include <unistd.h>

#include "files.h"
#include "peers.h"

namespace {

// Each step is a child process. before_add creates the cipher folder and leaves it mounted,
// after_add unmounts it, before_extract mounts it again for the copy out and the in-place reads,
// and tidy unmounts it last.
class gocryptfs : public peer {
  public:
    explicit gocryptfs(std::string work) : work_(std::move(work)) {}
    const char *method_name() const override { return "gocryptfs"; }
    const char *stored_name() const override { return "cipher"; }
    bool ready(std::string &why) override;
    run_result before_add(const peer_job &j) override;
    run_result after_add(const peer_job &j) override { return unmount(j); }
    run_result before_extract(const peer_job &j) override { return mount(j); }
    // The result is dropped because the folder may already be unmounted after a failed add. The
    // mount point lies inside j.dir, so this has to come before the driver removes that folder.
    void tidy(const peer_job &j) override { unmount(j); }
    // Paths reach the shell as quoted variables, so spaces in them do no harm. The copy lands at
    // $M/$N, the path mounted_file returns: with dir D and name a.bin, D/plain/a.bin.
    run_result add(const peer_job &j) override {
        return run_shell("cp -r \"$S\" \"$M\"/", env(j), j.log);
    }
    run_result extract(const peer_job &j) override {
        return run_shell("cp -r \"$M/$N\" \"$O\"/", env(j), j.log);
    }
    std::string mounted_file(const peer_job &j) const override {
        return mount_point(j) + "/" + j.name;
    }

  private:
    static std::string mount_point(const peer_job &j) { return j.dir + "/plain"; }
    std::vector<std::string> env(const peer_job &j) const {
        return {"S=" + j.source, "M=" + mount_point(j), "N=" + j.name, "O=" + j.out};
    }
    run_result mount(const peer_job &j) {
        return run_process({program_, "-q", "-passfile", j.password_file, j.stored, mount_point(j)},
                           {}, j.log);
    }
    run_result unmount(const peer_job &j) {
        return run_process({fusermount_, "-u", mount_point(j)}, {}, j.log);
    }
    bool probe(std::string &why);

    // The two program paths stay empty until ready() fills them, so it must run before any mount
    // or unmount.
    std::string work_, program_, fusermount_;
};

run_result gocryptfs::before_add(const peer_job &j) {
    make_dirs(j.stored);
    make_dirs(mount_point(j));
    // Initialising needs the cipher folder to exist; if it fails, its result is returned and
    // nothing is mounted.
    run_result r =
        run_process({program_, "-init", "-q", "-passfile", j.password_file, j.stored}, {}, j.log);
    return r.ok() ? mount(j) : r;
}

// Mounts a tiny encrypted folder, writes into it and unmounts.
bool gocryptfs::probe(std::string &why) {
    peer_job j;
    j.dir = work_ + "/gocryptfs-probe";
    j.stored = j.dir + "/cipher";
    j.log = j.dir + ".log";
    j.password_file = j.dir + "-password";
    write_file(j.password_file, "probe-password\n", 15);
    run_result r = before_add(j);
    // When only the write fails, r is still ok, which is how the message below tells a failed
    // write from a failed mount.
    bool wrote = r.ok() && write_file(mount_point(j) + "/probe", "x", 1);
    unmount(j);
    remove_tree(j.dir);
    if (!wrote)
        why = "FUSE mounts do not work here (" + (r.ok() ? "cannot write" : r.failure()) + ")";
    return wrote;
}

bool gocryptfs::ready(std::string &why) {
    program_ = find_program("gocryptfs");
    fusermount_ = find_program("fusermount3");
    if (fusermount_.empty())
        fusermount_ = find_program("fusermount");
    if (program_.empty() || fusermount_.empty()) {
        why = "gocryptfs or fusermount is not installed";
        return false;
    }
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        why = "no usable /dev/fuse";
        return false;
    }
    // Comes last because the probe runs both programs found above.
    return probe(why);
}

} // namespace

std::unique_ptr<peer> make_gocryptfs_peer(const std::string &work) {
    return std::make_unique<gocryptfs>(work);
}
