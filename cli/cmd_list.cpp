// ls and find: listings of the vault as text or JSON.
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fnmatch.h>
#include <set>

#include "commands.h"
#include "fs/fs.h"
#include "json.h"
#include "names.h"
#include "report.h"
#include "session.h"
#include "vault_tree.h"

namespace {

// Opens a vault session, resolves the path argument to an entry and turns what lies there into
// output. For ls, entries are first gathered into a vector of this struct, because the search for
// lost folders needs the whole listing before it is printed as text or JSON. find keeps no list
// and prints matches during its walk. Both count failures on the way and turn the count into the
// exit code.
struct listed {
    std::string path; // vault path
    // For a path that names a file this holds the entry's own name, as there is no listed folder
    // to cut off.
    std::string rel;  // path below the listed folder
    vault_entry entry;
};

std::string local_time(int64_t t) {
    time_t tt = static_cast<time_t>(t);
    struct tm tm;
    char buf[32];
    // strftime returns 0 when the text does not fit, which leaves buf unspecified, so it must not
    // be returned then. A four-digit year takes 16 characters plus the terminator.
    if (!localtime_r(&tt, &tm) || !strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm))
        return "(unknown time)";
    return buf;
}

void print_text(const listed &l, bool long_form) {
    std::string name = printable(l.rel) + (l.entry.folder ? "/" : "");
    if (!long_form) {
        printf("%s\n", name.c_str());
        return;
    }
    std::string size = l.entry.folder ? "-" : std::to_string(l.entry.size);
    printf("%-6s %14s  %s  %s\n", l.entry.folder ? "folder" : "file", size.c_str(),
           local_time(l.entry.time).c_str(), name.c_str());
}

void print_json(const std::vector<listed> &items) {
    printf("[");
    for (size_t i = 0; i < items.size(); i++) {
        const listed &l = items[i];
        // The comma goes in front of each object but the first, so none trails the last one. The
        // casts make the arguments match %llu and %lld.
        printf(
            "%s\n  {\"path\": %s, \"name\": %s, \"type\": \"%s\", \"size\": %llu, \"time\": %lld}",
            i ? "," : "", json_string(printable(l.path)).c_str(),
            json_string(printable(l.entry.name)).c_str(), l.entry.folder ? "folder" : "file",
            (unsigned long long)l.entry.size, (long long)l.entry.time);
    }
    // An empty listing closes on the same line and prints [], still a valid array.
    printf("%s]\n", items.empty() ? "" : "\n");
}

// Resolves a path argument to its entry; reports and returns false when it
// is not there.
bool resolve(const std::string &arg, std::string &path, vault_entry &entry) {
    if (!normalize_vault_path(arg, path)) {
        report(arg, "not a valid vault path: it leaves the vault root");
        return false;
    }
    if (stat_entry(path, entry) < 0) {
        report(shown(path), vault_reason(errno));
        return false;
    }
    return true;
}

// Expects path to lie below folder: with folder "a/b" and path "a/b/c" it cuts 3 + 1 characters,
// the slash included, and leaves "c". An empty folder has no slash to cut.
std::string relative_to(const std::string &folder, const std::string &path) {
    return folder.empty() ? path : path.substr(folder.size() + 1);
}

// Everything ls shows for a folder: its entries, or with recursive the
// whole tree below it.
void collect(const std::string &folder, bool recursive, std::vector<listed> &out,
             failure_count &failures) {
    auto add = [&](const std::string &path, const vault_entry &e) {
        out.push_back({path, relative_to(folder, path), e});
        return true;
    };
    if (recursive) {
        walk_folder(folder, add, [&](const std::string &p, const std::string &why) {
            failures.fail(shown(p), why);
        });
        return;
    }
    std::vector<vault_entry> entries;
    // On failure out stays empty, so report_lost_folders then asks about this folder as well.
    if (list_folder(folder, entries) < 0) {
        failures.fail(shown(folder), "cannot list: " + vault_reason(errno));
        return;
    }
    for (const vault_entry &e : entries)
        add(join_vault_path(folder, e.name), e);
}

// A folder whose index object is lost lists as empty: each folder that
// shows nothing is asked about, so that such a folder is named as damaged.
void report_lost_folders(const std::string &folder, bool recursive,
                         const std::vector<listed> &items, failure_count &failures) {
    std::set<std::string> holders; // folders with something in them
    for (const listed &l : items)
        holders.insert(parent_of(l.path));
    std::vector<std::string> empty;
    if (items.empty())
        empty.push_back(folder);
    // With items "a" and "a/b", both folders, "a" is a holder as the parent of "a/b", so only
    // "a/b" is asked about. Without recursive, nothing was read below the subfolders, so their
    // lack of children proves nothing.
    if (recursive)
        for (const listed &l : items)
            if (l.entry.folder && !holders.count(l.path))
                empty.push_back(l.path);
    for (const std::string &f : empty)
        if (fs_folder_index_present(f.c_str()) == 0)
            failures.fail(shown(f), "the folder's index is missing: its contents are lost (the "
                                    "vault is damaged; 'vaultline check' lists the damage)");
}

} // namespace

int run_ls(const invocation &inv) {
    vault_session s(inv);
    int r = s.open(inv);
    if (r != EXIT_OK)
        return r;
    std::string path;
    vault_entry entry;
    if (!resolve(inv.args.positional.size() > 1 ? inv.args.positional[1] : "", path, entry))
        return EXIT_FAILED;

    failure_count failures;
    std::vector<listed> items;
    if (entry.folder) {
        collect(path, inv.flag("recursive"), items, failures);
        report_lost_folders(path, inv.flag("recursive"), items, failures);
    } else
        items.push_back({path, entry.name, entry});

    // What was gathered is printed even after failures, which show in the exit code.
    if (inv.flag("json"))
        print_json(items);
    else
        for (const listed &l : items)
            print_text(l, inv.flag("long"));
    return failures.exit_code();
}

int run_find(const invocation &inv) {
    vault_session s(inv);
    int r = s.open(inv);
    if (r != EXIT_OK)
        return r;
    const std::string *in = inv.value("in");
    std::string folder;
    vault_entry entry;
    if (!resolve(in ? *in : "", folder, entry))
        return EXIT_FAILED;
    if (!entry.folder) {
        report(shown(folder), "is not a folder");
        return EXIT_FAILED;
    }
    const std::string &pattern = inv.args.positional[1];
    failure_count failures;
    walk_folder(
        folder,
        [&](const std::string &path, const vault_entry &e) {
            // The pattern must match the whole entry name, not its path, and case is ignored:
            // "*.TXT" finds "docs/notes.txt".
            if (fnmatch(pattern.c_str(), e.name.c_str(), FNM_CASEFOLD) == 0)
                printf("%s%s\n", printable(path).c_str(), e.folder ? "/" : "");
            return true;
        },
        [&](const std::string &p, const std::string &why) { failures.fail(shown(p), why); });
    return failures.exit_code();
}
