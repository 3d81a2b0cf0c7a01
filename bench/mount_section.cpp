// The tool's own mount (vaultline mount), timed by the peers' driver exactly
// like gocryptfs's folder, on the tree and the large file: mounting (the key
// derivation) and unmounting are not timed; the timed add is a copy into the
// mounted folder, which stores every file through the core as cp closes it,
// the timed extract a copy out of a fresh mount. gocryptfs's rows of the
// same run give the ratio.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "files.h"
#include "peers.h"
#include "sections.h"

namespace {

class vaultline_mount : public peer {
  public:
    vaultline_mount(std::string tool, std::string work)
        : tool_(std::move(tool)), work_(std::move(work)) {}
    const char *method_name() const override { return method::mount; }
    const char *stored_name() const override { return "drive"; }
    bool ready(std::string &why) override;
    run_result before_add(const peer_job &j) override;
    run_result after_add(const peer_job &j) override { return unmount(j); }
    run_result before_extract(const peer_job &j) override { return mount(j); }
    void tidy(const peer_job &j) override { unmount(j); }
    run_result add(const peer_job &j) override {
        return run_shell("cp -r \"$S\" \"$M\"/", env(j), j.log);
    }
    run_result extract(const peer_job &j) override {
        return run_shell("cp -r \"$M/$N\" \"$O\"/", env(j), j.log);
    }
    std::string mounted_file(const peer_job &j) const override {
        return mount_point(j) + "/" + j.name;
    }
    long server_peak_kib(const peer_job &j) const override;

  private:
    static std::string mount_point(const peer_job &j) { return j.dir + "/plain"; }
    std::vector<std::string> env(const peer_job &j) const {
        return {"S=" + j.source, "M=" + mount_point(j), "N=" + j.name, "O=" + j.out};
    }
    run_result mount(const peer_job &j) {
        return run_process(
            {tool_, "mount", j.stored, mount_point(j), "--password-file", j.password_file}, {},
            j.log);
    }
    // As a user unmounts: vaultline umount returns once the mount process
    // has stored what was left and given the vault's lock back.
    run_result unmount(const peer_job &j) {
        return run_process({tool_, "umount", mount_point(j)}, {}, j.log);
    }
    bool probe(std::string &why);

    std::string tool_, work_, fusermount_;
};

run_result vaultline_mount::before_add(const peer_job &j) {
    make_dirs(j.stored);
    make_dirs(mount_point(j));
    run_result r = run_process(
        {tool_, "init", j.stored, "--password-file", j.password_file, "--hint", "bench"}, {},
        j.log);
    return r.ok() ? mount(j) : r;
}

// Mounts a new vault, writes into it and unmounts.
bool vaultline_mount::probe(std::string &why) {
    peer_job j;
    j.dir = work_ + "/vaultline-mount-probe";
    j.stored = j.dir + "/drive";
    j.log = j.dir + ".log";
    j.password_file = work_ + "/peer-password";
    run_result r = before_add(j);
    bool wrote = r.ok() && write_file(mount_point(j) + "/probe", "x", 1);
    if (r.ok())
        unmount(j);
    remove_tree(j.dir);
    if (!wrote)
        why = "the vault cannot be mounted here (" + (r.ok() ? "cannot write" : r.failure()) + ")";
    return wrote;
}

std::string read_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The mount's process is the one whose command line has "mount" and then
// the mount point: its VmHWM.
long vaultline_mount::server_peak_kib(const peer_job &j) const {
    std::string point = mount_point(j);
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator("/proc", ec)) {
        std::string pid = e.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string cmdline = read_text("/proc/" + pid + "/cmdline");
        size_t verb = cmdline.find(std::string("\0mount\0", 7));
        if (verb == std::string::npos ||
            cmdline.find(std::string(1, '\0') + point + '\0', verb) == std::string::npos)
            continue;
        std::string status = read_text("/proc/" + pid + "/status");
        size_t at = status.find("VmHWM:");
        if (at != std::string::npos)
            return std::strtol(status.c_str() + at + 6, nullptr, 10);
    }
    return -1;
}

bool vaultline_mount::ready(std::string &why) {
    fusermount_ = find_program("fusermount3");
    if (tool_.empty() || access(tool_.c_str(), X_OK) != 0) {
        why = "no vaultline executable at '" + tool_ + "'";
        return false;
    }
    if (fusermount_.empty()) {
        why = "fusermount3 is not installed";
        return false;
    }
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        why = "no usable /dev/fuse";
        return false;
    }
    return probe(why);
}

} // namespace

void run_mount_section(bench_context &ctx) {
    std::vector<data_kind> kinds;
    for (const data_kind &k : data_kinds(ctx.data, ctx.opt))
        if (k.name == std::string(kind::tree) || k.name == std::string(kind::large))
            kinds.push_back(k);
    vaultline_mount p(ctx.opt.tool_path, ctx.work);
    time_peer(ctx, p, kinds);
}
