// mkdir, mv and rm: changing the vault's tree.
#include <cerrno>
#include <unistd.h>

#include "commands.h"
#include "conflicts.h"
#include "fs/fs.h"
#include "fs/fs_format.h"
#include "interrupt.h"
#include "names.h"
#include "platform/os/file_names.h"
#include "report.h"
#include "session.h"
#include "vault_tree.h"
#include "write_batch.h"

namespace {

// Normalises a path argument; reports and returns false when it leaves the root.
bool vault_path_arg(const std::string &arg, std::string &path) {
    // The root itself is accepted and comes out as an empty path, so each caller has to test for
    // that before it changes anything.
    if (normalize_vault_path(arg, path))
        return true;
    report(arg, "not a valid vault path: it leaves the vault root");
    return false;
}

bool storable(const std::string &path) {
    if (const char *why = unmakeable_reason(path)) {
        report(shown(path), why);
        return false;
    }
    return true;
}

// Without parents this is a single fs_mkdir, so a missing parent is an error. With parents, each
// prefix of the path is looked up in turn and made when it is missing; folders made before a
// failing step stay.
int make_folder(const std::string &path, bool parents) {
    if (!parents) {
        if (fs_mkdir(path.c_str()) == 0)
            return EXIT_OK;
        report(shown(path), errno == ENOENT ? "its parent folder does not exist in the vault"
                                            : vault_reason(errno));
        return EXIT_FAILED;
    }
    // The loop runs to path.size() inclusive so that the last component, which no slash ends, is
    // handled too. For "a/b" it acts at i = 1 with step "a" and at i = 3 with step "a/b". The path
    // must not be empty; run_mkdir has dealt with the root.
    for (size_t i = 0; i <= path.size(); i++) {
        if (i < path.size() && path[i] != '/')
            continue;
        std::string step = path.substr(0, i);
        vault_entry e;
        if (stat_entry(step, e) == 0) {
            if (e.folder)
                continue;
            report(shown(step), "a file of that name is in the way");
            return EXIT_FAILED;
        }
        // Only ENOENT shows that the step is free to be made; after other errors its state is
        // unknown.
        if (errno != ENOENT) {
            report(shown(step), vault_reason(errno));
            return EXIT_FAILED;
        }
        if (!storable(step))
            return EXIT_FAILED;
        if (fs_mkdir(step.c_str()) < 0) {
            report(shown(step), vault_reason(errno));
            return EXIT_FAILED;
        }
    }
    return EXIT_OK;
}

// A name in folder that nothing uses, for a rename in two steps.
std::string spare_name(const std::string &folder) {
    // The process id keeps two running commands from choosing the same name, and the counter steps
    // past names already taken.
    for (int n = 0;; n++) {
        std::string p = join_vault_path(folder, ".vaultline-move-" + std::to_string(getpid()) +
                                                    "-" + std::to_string(n));
        vault_entry e;
        // A lookup that fails for another reason does not prove the name free, so the search goes
        // on.
        if (stat_entry(p, e) < 0 && errno == ENOENT)
            return p;
        if (n > 100)
            return p; // let the rename report the clash
    }
}

// Renames through a spare name: the core refuses a rename whose target
// matches the source without regard to case, so "a.txt" to "A.txt" needs
// two steps.
int rename_via_spare(const std::string &from, const std::string &to) {
    std::string spare = spare_name(parent_of(from));
    if (fs_rename(from.c_str(), spare.c_str()) < 0)
        return -1;
    if (fs_rename(spare.c_str(), to.c_str()) == 0)
        return 0;
    // The rename back may change errno, and move_entry words its message from the error of the
    // rename that failed.
    int err = errno;
    fs_rename(spare.c_str(), from.c_str());
    errno = err;
    return -1;
}

// Replaces the file at `to` by `from`; the old file is kept under a spare
// name until the rename has worked.
int replace_file(const std::string &from, const std::string &to) {
    // The spare lies in the folder of the target, so putting the old file back is a rename within
    // that folder.
    std::string spare = spare_name(parent_of(to));
    if (fs_rename(to.c_str(), spare.c_str()) < 0)
        return -1;
    if (fs_rename(from.c_str(), to.c_str()) < 0) {
        int err = errno;
        fs_rename(spare.c_str(), to.c_str());
        errno = err;
        return -1;
    }
    // The old content goes only now that the new file holds the name; until here it could still be
    // put back.
    fs_unlink(spare.c_str());
    return 0;
}

// The final target of mv: into TO when it is an existing folder other than FROM.
std::string move_target(const std::string &from, const vault_entry &source, const std::string &to) {
    vault_entry e;
    // Moving "a/x.txt" to an existing folder "b" gives "b/x.txt". Without the same_name test,
    // renaming the folder "Docs" to "docs" would find the folder itself and aim at "docs/Docs".
    if (!same_name(from, to) && stat_entry(to, e) == 0 && e.folder)
        return join_vault_path(to, source.name);
    return to;
}

int move_entry(const std::string &from, const vault_entry &source, const std::string &target,
               on_conflict policy) {
    vault_entry existing;
    // A target that differs from the source only in case would be found as the source itself, so
    // it does not count as a conflict.
    bool exists = !same_name(from, target) && stat_entry(target, existing) == 0;
    int r;
    if (!exists) {
        r = same_name(from, target) ? rename_via_spare(from, target)
                                    : fs_rename(from.c_str(), target.c_str());
    } else if (policy == on_conflict::skip) {
        // A skipped move counts as success and leaves both entries as they were.
        return EXIT_OK;
    } else if (policy == on_conflict::stop) {
        report(shown(target), exists_reason);
        return EXIT_FAILED;
    } else if (existing.folder || source.folder) {
        report(shown(target), "only a file can replace a file");
        return EXIT_FAILED;
    } else {
        // Reached only when both entries are files and the policy is neither skip nor stop.
        r = replace_file(from, target);
    }
    if (r == 0)
        return EXIT_OK;
    // The source was found just before by run_mv, so ENOENT is taken to mean the folder of the
    // target.
    report(shown(from), "cannot move to " + shown(target) + ": " +
                            (errno == ENOENT ? std::string("the target folder does not exist")
                                             : vault_reason(errno)));
    return EXIT_FAILED;
}

// Bounds the recursion of remove_tree. The folder named on the command line has depth 0, so one at
// depth 256 is still listed and one at 257 is refused with ELOOP.
constexpr int max_depth = 256;

// Removes a folder and everything in it, deepest first, until interrupted.
void remove_tree(const std::string &path, int depth, write_batch &batch, failure_count &failures) {
    // The folder is listed in full before anything in it is deleted, so the deletions do not
    // disturb the listing.
    std::vector<vault_entry> entries;
    if (depth > max_depth || list_folder(path, entries) < 0) {
        failures.fail(shown(path),
                      "cannot list: " + vault_reason(depth > max_depth ? ELOOP : errno));
        return;
    }
    for (const vault_entry &e : entries) {
        // Returning here also ends the callers up the tree, since each tests interrupted() before
        // its next entry and before its own fs_rmdir.
        if (interrupted())
            return;
        std::string child = join_vault_path(path, e.name);
        // A name like ".." would point the deletion somewhere else.
        if (const char *why = os::unsafe_name_reason(e.name))
            failures.fail(shown(child), std::string("refused: ") + why);
        else if (e.folder)
            remove_tree(child, depth + 1, batch, failures);
        else if (fs_unlink(child.c_str()) < 0)
            failures.fail(shown(child), "cannot delete: " + vault_reason(errno));
        else
            batch.file_done();
    }
    // After an interruption the folder may still hold entries, and trying to delete it would only
    // add a misleading failure. A child that failed does not prevent the attempt.
    if (!interrupted() && fs_rmdir(path.c_str()) < 0)
        failures.fail(shown(path), "cannot delete the folder: " + vault_reason(errno));
}

// Deals with one argument. Failures are collected rather than returned, so run_rm goes on to the
// next argument.
void remove_one(const std::string &arg, bool recursive, write_batch &batch,
                failure_count &failures) {
    std::string path;
    vault_entry e;
    if (!vault_path_arg(arg, path)) {
        // vault_path_arg has already printed the message, so only the count is raised.
        failures.count++;
    } else if (path.empty()) {
        failures.fail("/", "the vault root cannot be deleted (use 'vaultline format')");
    } else if (stat_entry(path, e) < 0) {
        failures.fail(shown(path), vault_reason(errno));
    } else if (!e.folder) {
        if (fs_unlink(path.c_str()) < 0)
            failures.fail(shown(path), "cannot delete: " + vault_reason(errno));
    } else if (!recursive) {
        failures.fail(shown(path), "is a folder (use -r to delete it with everything in it)");
    } else {
        remove_tree(path, 0, batch, failures);
    }
}

} // namespace

int run_mkdir(const invocation &inv) {
    vault_session s(inv);
    int r = s.open(inv);
    if (r != EXIT_OK)
        return r;
    std::string path;
    if (!vault_path_arg(inv.args.positional[1], path))
        return EXIT_FAILED;
    if (path.empty()) {
        // With --parents an existing folder is no error, and the root is treated the same way.
        if (inv.flag("parents"))
            return EXIT_OK;
        report("/", "the vault root always exists");
        return EXIT_FAILED;
    }
    // make_folder calls storable itself only with parents, so a plain mkdir relies on this check.
    if (!storable(path))
        return EXIT_FAILED;
    return make_folder(path, inv.flag("parents"));
}

int run_mv(const invocation &inv) {
    on_conflict policy = on_conflict::stop;
    int r = conflict_policy(inv, policy);
    if (r != EXIT_OK)
        return r;
    vault_session s(inv);
    if ((r = s.open(inv)) != EXIT_OK)
        return r;
    std::string from, to;
    if (!vault_path_arg(inv.args.positional[1], from) ||
        !vault_path_arg(inv.args.positional[2], to))
        return EXIT_FAILED;
    vault_entry source;
    if (from.empty()) {
        report("/", "the vault root cannot be moved");
        return EXIT_FAILED;
    }
    if (stat_entry(from, source) < 0) {
        report(shown(from), vault_reason(errno));
        return EXIT_FAILED;
    }
    std::string target = move_target(from, source, to);
    // The final target is tested, not the argument: moving "a" to an existing "a/b" gives "a/b/a",
    // which lies below the source. A change of case alone is let through for move_entry.
    if (source.folder && is_same_or_below(from, target) && !same_name(from, target)) {
        report(shown(from), "a folder cannot be moved into itself or below itself");
        return EXIT_FAILED;
    }
    // The comparison is exact, so a change of case goes on. Moving "a/x" to "a" ends here, because
    // its target is "a/x" again.
    if (target == from)
        return EXIT_OK; // already there
    // This has to follow move_target, which may have appended the source's name to the path.
    if (!storable(target))
        return EXIT_FAILED;
    return move_entry(from, source, target, policy);
}

int run_rm(const invocation &inv) {
    vault_session s(inv);
    int r = s.open(inv);
    if (r != EXIT_OK)
        return r;
    failure_count failures;
    // A cut-off rm may leave the data of files it deleted: check then knows why.
    s.mark_in_progress();
    {
        // Deleting a folder of many files rewrites its index once per batch,
        // not once per file.
        write_batch batch(failures, "deletions");
        for (size_t i = 1; i < inv.args.positional.size() && !interrupted(); i++)
            remove_one(inv.args.positional[i], inv.flag("recursive"), batch, failures);
    }
    // The batch has ended with its block, so failures it added are counted before the exit code is
    // read.
    if (interrupted())
        failures.fail("", "interrupted; what was deleted so far stays deleted");
    return failures.exit_code();
}
