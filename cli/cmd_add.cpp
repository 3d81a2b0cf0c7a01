// add: encrypting computer files and folders into a vault folder.
//
// Works in two passes. The plan walks the sources, refuses what cannot be
// stored (names the vault cannot hold, a second name equal to another
// apart from letter case, folders deeper than ls and get read back) and
// finds every name that already exists in the vault; when one exists and
// no policy was given, nothing is written. The second pass
// makes the folders, then writes the files several at a time; the core adds
// each file to its folder only once it is complete, so an interrupted add
// never leaves a truncated file under a real name, and --overwrite removes
// the old file only once the new one is complete.
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "commands.h"
#include "conflicts.h"
#include "fs/fs.h"
#include "fs/fs_format.h"
#include "host_tree.h"
#include "interrupt.h"
#include "names.h"
#include "platform/os/parallel.h"
#include "progress.h"
#include "report.h"
#include "session.h"
#include "vault_io.h"
#include "vault_tree.h"
#include "write_batch.h"

namespace {

struct add_item {
    std::string source; // computer path
    std::string target; // vault path
    bool folder = false;
    uint64_t size = 0;
    bool exists = false; // the target is already there (a folder to merge or a file to replace)
    bool named = false;  // named on the command line: a link to it is followed, as cp -H does
};

struct add_plan {
    std::vector<add_item> items;
    uint64_t bytes = 0;
    int conflicts = 0;
};

// Lower-cased vault path -> the name kept under it. The vault ignores
// letter case, so of two sources whose names differ only in case one would
// silently replace the other.
using names_taken = std::map<std::string, std::string>;

class planner {
  public:
    planner(on_conflict policy, file_id vault_dir, failure_count &failures)
        : policy_(policy), vault_dir_(vault_dir), failures_(failures) {}

    void add_source(const std::string &source, const std::string &folder);
    add_plan plan;

  private:
    void add_path(add_item item, const struct stat &st, bool target_may_exist, names_taken &taken);
    void add_children(const std::string &source, const std::string &target, bool may_exist,
                      names_taken &taken);
    // Whether no earlier source took the item's name apart from letter case.
    bool first_of_its_name(const add_item &item, names_taken &taken);
    // Looks the target up in the vault; false when the item is dropped.
    bool settle_conflict(add_item &item);
    const std::vector<vault_entry> &listing(const std::string &folder);

    on_conflict policy_;
    file_id vault_dir_;
    failure_count &failures_;
    std::map<std::string, std::vector<vault_entry>>
        listings_;          // vault folder -> entries before the add
    names_taken top_level_; // what the command line puts into the target folder
};

const std::vector<vault_entry> &planner::listing(const std::string &folder) {
    auto it = listings_.find(folder);
    if (it == listings_.end()) {
        it = listings_.emplace(folder, std::vector<vault_entry>()).first;
        list_folder(folder, it->second); // a folder that cannot be listed has nothing to clash with
    }
    return it->second;
}

bool planner::first_of_its_name(const add_item &item, names_taken &taken) {
    auto [it, fresh] = taken.emplace(fs_name_key(item.target), base_of(item.target));
    if (fresh)
        return true;
    if (it->second == base_of(item.target))
        failures_.fail(item.source, "another source has the same name; skipped");
    else
        failures_.fail(item.source,
                       "same name as '" + printable(it->second) +
                           "' apart from letter case; the vault ignores case: skipped");
    return false;
}

bool planner::settle_conflict(add_item &item) {
    for (const vault_entry &e : listing(parent_of(item.target))) {
        if (!same_name(e.name, base_of(item.target)))
            continue;
        if (e.folder != item.folder) {
            failures_.fail(shown(item.target), e.folder ? "a folder of that name is in the vault"
                                                        : "a file of that name is in the vault");
            return false;
        }
        item.exists = true;
        if (item.folder || policy_ == on_conflict::overwrite)
            return true;
        if (policy_ == on_conflict::skip)
            return false;
        // Name the entry as the vault spells it: it may differ in case.
        failures_.fail(shown(join_vault_path(parent_of(item.target), e.name)), exists_reason);
        plan.conflicts++;
        return false;
    }
    return true;
}

void planner::add_path(add_item item, const struct stat &st, bool target_may_exist,
                       names_taken &taken) {
    if (const char *why = unmakeable_reason(item.target)) {
        failures_.fail(item.source, why);
        return;
    }
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
        failures_.fail(item.source, S_ISLNK(st.st_mode) ? "symbolic links are not added"
                                                        : "not a regular file or folder");
        return;
    }
    item.folder = S_ISDIR(st.st_mode);
    if (!item.folder)
        item.size = static_cast<uint64_t>(st.st_size);
    if (!first_of_its_name(item, taken) || (target_may_exist && !settle_conflict(item)))
        return;
    plan.items.push_back(item);
    plan.bytes += item.size;
    if (item.folder) {
        names_taken children;
        add_children(item.source, item.target, item.exists, children);
    }
}

void planner::add_children(const std::string &source, const std::string &target, bool may_exist,
                           names_taken &taken) {
    std::vector<std::string> names;
    if (list_host_folder(source, names) < 0) {
        failures_.fail(source, "cannot read the folder: " + host_reason(errno));
        return;
    }
    // ls and get would not reach what lies deeper.
    if (!names.empty() && depth_of(target) >= max_vault_depth) {
        failures_.fail(source, too_deep_reason);
        return;
    }
    for (const std::string &name : names) {
        std::string child = join_host_path(source, name);
        struct stat st;
        if (lstat_host_path(child, &st) < 0) {
            failures_.fail(child, host_reason(errno));
            continue;
        }
        if (file_id{st.st_dev, st.st_ino} == vault_dir_)
            continue; // adding a whole drive must not copy the vault into itself
        add_path({child, join_vault_path(target, name)}, st, may_exist, taken);
    }
}

// "SOURCE/." (or ".") stands for what the folder holds, as with cp -R.
bool names_contents(const std::string &source) {
    return source == "." || (source.size() >= 2 && source.compare(source.size() - 2, 2, "/.") == 0);
}

void planner::add_source(const std::string &source, const std::string &folder) {
    struct stat st;
    if (stat_host_path(source, &st) < 0) {
        failures_.fail(source, host_reason(errno));
        return;
    }
    if (names_contents(source)) {
        std::string dir = source == "." ? "." : source.substr(0, source.size() - 2);
        add_children(dir.empty() ? "/" : dir, folder, true, top_level_);
        return;
    }
    std::string name = host_base_name(source);
    if (name.empty()) {
        failures_.fail(source, "has no name to store it under");
        return;
    }
    add_item item{source, join_vault_path(folder, name)};
    item.named = true;
    add_path(item, st, true, top_level_);
}

// A source named on the command line may be a link (followed, as cp -H
// does); one found inside a folder was refused while planning, and is not
// followed if it appeared since. st receives what the file measured.
int open_source(const add_item &item, struct stat &st) {
    int flags = O_RDONLY | O_CLOEXEC | (item.named ? 0 : O_NOFOLLOW);
    int fd = open_host_path(item.source, flags);
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        return fd;
    int err = fd >= 0 ? EINVAL : errno;
    if (fd >= 0)
        close(fd);
    errno = err;
    return -1;
}

// Writes one file. The vault shows it, or replaces the old file of that
// name, only once it is complete; with keep_time, showing the source's
// modification time (whole seconds), as cp -p and tar keep it. True when
// it is stored.
bool store_file(const add_item &item, bool keep_time, progress_bar &bar, failure_count &failures) {
    struct stat st;
    int src = open_source(item, st);
    if (src < 0) {
        failures.fail(item.source, "cannot open: " + host_reason(errno));
        return false;
    }
    uint64_t size = static_cast<uint64_t>(st.st_size);
    if (size != item.size) // the file changed since planning
        bar.adjust_total(static_cast<int64_t>(size - item.size));
    std::string why;
    int r = write_vault_file(item.target, src, size, bar, why);
    close(src);
    if (r >= 0 && keep_time && fs_set_time(item.target.c_str(), st.st_mtime) < 0) {
        why = "stored, but its time could not be kept: " + vault_reason(errno);
        r = 1;
    }
    if (r != 0)
        failures.fail(item.source, why); // 1: stored, with a warning that fails the command
    return r >= 0;
}

void carry_out(const add_plan &plan, bool keep_times, bool quiet, failure_count &failures) {
    progress_bar bar(progress_wanted(quiet), plan.bytes);
    write_batch batch(failures, "files");
    // The folders first, parents before children; then the files, several
    // at a time. Nothing is stored below a folder that could not be made.
    std::vector<std::string> failed_folders;
    std::vector<const add_item *> files;
    for (const add_item &item : plan.items) {
        if (interrupted())
            break;
        bool under_failed = false;
        for (const std::string &f : failed_folders)
            under_failed = under_failed || is_same_or_below(f, item.target);
        if (under_failed)
            continue;
        if (!item.folder)
            files.push_back(&item);
        else if (!item.exists && fs_mkdir(item.target.c_str()) < 0) {
            failures.fail(shown(item.target), "cannot create the folder: " + vault_reason(errno));
            failed_folders.push_back(item.target);
        }
    }
    std::vector<uint64_t> sizes;
    for (const add_item *f : files)
        sizes.push_back(f->size);
    os::for_each_parallel(
        sizes,
        [&](size_t i, size_t) {
            if (store_file(*files[i], keep_times, bar, failures))
                batch.file_done();
        },
        interrupted);
    if (interrupted())
        failures.fail("", "interrupted; the files added so far stay in the vault");
}

// Makes the target folder and its missing parents, as mkdir -p does.
int make_vault_folders(const std::string &folder) {
    for (size_t end = folder.find('/');; end = folder.find('/', end + 1)) {
        std::string part = folder.substr(0, end);
        vault_entry e;
        if (stat_entry(part, e) < 0 && fs_mkdir(part.c_str()) < 0)
            return -1;
        if (end == std::string::npos)
            return 0;
    }
}

} // namespace

int run_add(const invocation &inv) {
    on_conflict policy = on_conflict::stop;
    int r = conflict_policy(inv, policy);
    if (r != EXIT_OK)
        return r;
    vault_session s(inv);
    if ((r = s.open(inv)) != EXIT_OK)
        return r;

    // A missing target folder is made once the plan holds.
    std::string folder;
    const std::string *to = inv.value("to");
    vault_entry dest;
    if (!normalize_vault_path(to ? *to : "", folder)) {
        report(*to, "not a valid vault path: it leaves the vault root");
        return EXIT_FAILED;
    }
    bool make_target = stat_entry(folder, dest) < 0;
    if (make_target ? errno != ENOENT : !dest.folder) {
        report(shown(folder),
               make_target ? vault_reason(errno) : "the target must be a folder in the vault");
        return EXIT_FAILED;
    }

    failure_count failures;
    std::string vault_dir = vault_dir_of(inv.drive());
    planner p(policy, id_of(vault_dir), failures);
    for (size_t i = 1; i < inv.args.positional.size(); i++) {
        const std::string &source = inv.args.positional[i];
        if (is_inside(source, vault_dir))
            failures.fail(source, "is inside the vault's own folder");
        else
            p.add_source(source, folder);
    }
    if (p.plan.conflicts) {
        report("", "nothing was added");
        return EXIT_FAILED;
    }
    s.mark_in_progress();
    if (make_target && make_vault_folders(folder) < 0) {
        failures.fail(shown(folder), "cannot create the folder: " + vault_reason(errno));
        return EXIT_FAILED;
    }
    carry_out(p.plan, !inv.flag("no-times"), inv.quiet(), failures);
    return failures.exit_code();
}
