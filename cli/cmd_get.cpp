// get: decrypting vault files to the computer.
//
// get plans first: every name read from the vault is checked (an unsafe
// one, or one that another entry of its folder has apart from letter case,
// is refused with its own message and the rest goes on), and every
// destination that already exists is found; when one exists and no policy
// was given, nothing is written. Files are then written below the target
// folder through os::write_file_at, which never leaves it, for the owner only
// unless --umask-modes.
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "commands.h"
#include "conflicts.h"
#include "fs/fs.h"
#include "hole_writer.h"
#include "host_tree.h"
#include "interrupt.h"
#include "names.h"
#include "platform/os/file_names.h"
#include "platform/os/parallel.h"
#include "platform/os/safe_write.h"
#include "progress.h"
#include "report.h"
#include "session.h"
#include "vault_io.h"
#include "vault_tree.h"

namespace {

struct get_item {
    std::string source;             // vault path
    std::vector<std::string> steps; // path below the target folder
    vault_entry entry;
    bool exists = false; // a folder to merge into or a file to replace
};

struct get_plan {
    std::vector<get_item> items;
    uint64_t bytes = 0;
    int conflicts = 0;
};

std::string host_path(const std::string &root, const std::vector<std::string> &steps) {
    std::string p = root;
    for (const std::string &s : steps)
        p = join_host_path(p, s);
    return p;
}

class get_planner {
  public:
    get_planner(const std::string &root, on_conflict policy, failure_count &failures)
        : root_(root), policy_(policy), failures_(failures) {
        struct stat st;
        if (lstat(root_.c_str(), &st) < 0 && errno == ENOENT)
            missing_folders_.insert(root_);
    }
    void add_path(const std::string &path, const vault_entry &entry);
    get_plan plan;

  private:
    bool add_item(get_item item);
    bool settle_conflict(get_item &item);

    std::string root_;
    on_conflict policy_;
    failure_count &failures_;
    std::map<std::string, std::string> planned_; // host path -> vault path
    // Host folders that were not there when planned (the target folder
    // included): nothing below them exists, so nothing there is looked up.
    // One made meanwhile by another program is still never replaced: the
    // file is created under a temporary name and renamed without replacing.
    std::set<std::string> missing_folders_;
};

bool get_planner::settle_conflict(get_item &item) {
    std::string target = host_path(root_, item.steps);
    if (planned_.count(target)) {
        failures_.fail(shown(item.source),
                       "has the same name as " + printable(shown(planned_[target])));
        plan.conflicts++;
        return false;
    }
    planned_[target] = item.source;
    std::vector<std::string> parent(item.steps.begin(), item.steps.end() - 1);
    bool parent_missing = missing_folders_.count(host_path(root_, parent)) > 0;
    struct stat st;
    if (parent_missing || lstat(target.c_str(), &st) < 0) {
        if (item.entry.folder && (parent_missing || errno == ENOENT))
            missing_folders_.insert(target);
        return true;
    }
    item.exists = true;
    if (S_ISLNK(st.st_mode) && item.entry.folder) {
        failures_.fail(target, "is a symbolic link, which is not followed");
        return false;
    }
    if (S_ISDIR(st.st_mode) != item.entry.folder) {
        failures_.fail(target, item.entry.folder ? "a file of that name is in the way"
                                                 : "a folder of that name is in the way");
        return false;
    }
    if (item.entry.folder || policy_ == on_conflict::overwrite)
        return true;
    if (policy_ == on_conflict::stop) {
        failures_.fail(target, exists_reason);
        plan.conflicts++;
    }
    return false;
}

// Plans one entry; false when it is left out, with everything below it.
bool get_planner::add_item(get_item item) {
    if (const char *why = os::unsafe_name_reason(item.entry.name)) {
        failures_.fail(shown(item.source), std::string("refused: ") + why + "; skipped");
        return false;
    }
    if (item.entry.ambiguous) {
        failures_.fail(shown(item.source), std::string(ambiguous_reason) + "; both are skipped");
        return false;
    }
    if (!settle_conflict(item))
        return false;
    plan.bytes += item.entry.folder ? 0 : item.entry.size;
    plan.items.push_back(std::move(item));
    return true;
}

void get_planner::add_path(const std::string &path, const vault_entry &entry) {
    std::vector<std::string> base;
    // The root's contents go straight into the target folder.
    if (!path.empty()) {
        base.push_back(entry.name);
        if (!add_item({path, base, entry, false}))
            return;
    }
    if (!entry.folder)
        return;
    walk_folder(
        path,
        [&](const std::string &p, const vault_entry &e) {
            // The walk joins names onto path and never goes below a name
            // that could hold '/', so the steps are the path's components.
            std::vector<std::string> steps = base;
            std::string rel = path.empty() ? p : p.substr(path.size() + 1);
            for (size_t start = 0, slash;; start = slash + 1) {
                slash = rel.find('/', start);
                steps.push_back(rel.substr(start, slash - start));
                if (slash == std::string::npos)
                    break;
            }
            return add_item({p, steps, e, false});
        },
        [&](const std::string &p, const std::string &why) { failures_.fail(shown(p), why); });
}

// The folder the last file went into, kept open: files of one folder come
// one after another, so each is not opened again step by step.
class open_folder {
  public:
    explicit open_folder(int root_fd) : root_fd_(root_fd) {}
    ~open_folder() { forget(); }
    open_folder(const open_folder &) = delete;
    open_folder &operator=(const open_folder &) = delete;
    int get(const std::vector<std::string> &steps, mode_t folder_mode) {
        if (fd_ >= 0 && steps == steps_)
            return fd_;
        forget();
        fd_ = os::open_folder_steps(root_fd_, steps, true, folder_mode);
        if (fd_ >= 0)
            steps_ = steps;
        return fd_;
    }
    void forget() {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

  private:
    int root_fd_;
    int fd_ = -1;
    std::vector<std::string> steps_;
};

struct get_options {
    std::string root;
    os::host_modes modes;
    bool quiet = false;
    bool keep_times = true; // the saved file gets the entry's time
};

// Writes one planned item; reports its failure.
void write_item(open_folder &folders, const get_options &opt, const get_item &item,
                progress_bar &bar, failure_count &failures) {
    std::string target = host_path(opt.root, item.steps);
    std::vector<std::string> parents(item.steps.begin(), item.steps.end() - 1);
    int dir = folders.get(parents, opt.modes.folder);
    if (dir < 0) {
        failures.fail(target, "cannot open its folder: " + host_reason(errno));
        return;
    }
    if (item.entry.folder) {
        if (mkdirat(dir, item.steps.back().c_str(), opt.modes.folder) == 0)
            return;
        if (errno != EEXIST || !item.exists) {
            failures.fail(target, "cannot create the folder: " + host_reason(errno));
            return;
        }
        // Only a folder that was there before can hold what a killed get left.
        int fd =
            openat(dir, item.steps.back().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            os::remove_stale_temporaries(fd);
            close(fd);
        }
        return;
    }
    std::string why;
    // Long runs of zeros become holes: a sparse file comes back sparse.
    auto fill = [&](int fd) {
        hole_writer out(fd, interrupted);
        auto sink = [&out](const char *p, size_t n) { return out.write(p, n); };
        int got = read_vault_file(item.source, item.entry.size, sink, bar, why);
        return got < 0 ? got : out.finish();
    };
    int r = os::write_file_at(dir, item.steps.back(), item.exists,
                              opt.keep_times ? item.entry.time : -1, opt.modes.file, fill);
    if (r < 0)
        failures.fail(why.empty() ? target : shown(item.source),
                      why.empty() ? host_reason(errno) : why);
}

void carry_out(const get_options &opt, const get_plan &plan, failure_count &failures) {
    if (os::make_host_folders(opt.root, opt.modes.folder) < 0) {
        failures.fail(opt.root, "cannot create the folder: " + host_reason(errno));
        return;
    }
    int root_fd = openat(AT_FDCWD, opt.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root_fd < 0) {
        failures.fail(opt.root, host_reason(errno));
        return;
    }
    os::remove_stale_temporaries(root_fd);
    {
        // The folders first, parents before children; then the files,
        // several at a time, each thread with the folder it last wrote in.
        progress_bar bar(progress_wanted(opt.quiet), plan.bytes);
        std::vector<const get_item *> files;
        open_folder folders(root_fd);
        for (const get_item &item : plan.items) {
            if (interrupted())
                break;
            if (item.entry.folder)
                write_item(folders, opt, item, bar, failures);
            else
                files.push_back(&item);
        }
        folders.forget();
        std::vector<std::unique_ptr<open_folder>> last(os::parallel_workers());
        for (auto &f : last)
            f = std::make_unique<open_folder>(root_fd);
        std::vector<uint64_t> sizes;
        std::vector<const char *> sources;
        for (const get_item *f : files) {
            sizes.push_back(f->entry.size);
            sources.push_back(f->source.c_str());
        }
        fs_read_ahead(sources.data(), sources.size()); // only ever a help
        os::for_each_parallel(
            sizes, [&](size_t i, size_t w) { write_item(*last[w], opt, *files[i], bar, failures); },
            interrupted);
        fs_read_ahead(nullptr, 0);
        if (interrupted())
            failures.fail("", "interrupted; the files saved so far stay where they are");
    }
    close(root_fd);
}

// The target folder may be missing (it is made, with its parents, once the
// plan holds); what is there must be a folder outside the vault's own.
bool check_target(const std::string &dir, const std::string &drive) {
    std::filesystem::path existing = dir;
    struct stat st;
    while (lstat(existing.string().c_str(), &st) < 0 && errno == ENOENT) {
        if (!existing.has_parent_path() || existing.parent_path() == existing) {
            existing = ".";
            break;
        }
        existing = existing.parent_path();
    }
    if (stat(existing.string().c_str(), &st) < 0 || !S_ISDIR(st.st_mode)) {
        report(dir, "the target must be a folder");
        return false;
    }
    if (is_inside(existing.string(), vault_dir_of(drive))) {
        report(dir, "is inside the vault's own folder");
        return false;
    }
    return true;
}

} // namespace

int run_get(const invocation &inv) {
    on_conflict policy = on_conflict::stop;
    int r = conflict_policy(inv, policy);
    if (r != EXIT_OK)
        return r;
    const std::string *to = inv.value("to");
    get_options opt{to ? *to : ".",
                    inv.flag("umask-modes") ? os::usual_modes : os::owner_only_modes, inv.quiet(),
                    !inv.flag("no-times")};
    if (!check_target(opt.root, inv.drive()))
        return EXIT_FAILED;
    vault_session s(inv);
    if ((r = s.open(inv)) != EXIT_OK)
        return r;

    // A batch: the vault is ours to read until the end (the session holds
    // its lock), so the folders looked up while planning and again for
    // every file are not checked on the drive each time.
    fs_set_batched(1);
    failure_count failures;
    get_planner planner(opt.root, policy, failures);
    for (size_t i = 1; i < inv.args.positional.size(); i++) {
        const std::string &arg = inv.args.positional[i];
        std::string path;
        vault_entry entry;
        if (!normalize_vault_path(arg, path))
            failures.fail(arg, "not a valid vault path: it leaves the vault root");
        else if (stat_entry(path, entry) < 0)
            failures.fail(shown(path), vault_reason(errno));
        else
            planner.add_path(path, entry);
    }
    if (planner.plan.conflicts) {
        report("", "nothing was saved");
        return EXIT_FAILED;
    }
    carry_out(opt, planner.plan, failures);
    fs_set_batched(0);
    return failures.exit_code();
}
