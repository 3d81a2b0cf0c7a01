// Parsing the command line. Presets first, then explicit sizes override them.
#include "options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

// Fills a bench_options from the command line in two passes over argv: one for the presets, one
// for everything else. In the second pass takes_value decides whether an option uses up the next
// argument, and take_value checks and stores that argument. Fields that neither a preset nor an
// option touches keep the defaults from options.h. The section names in this list serve both to
// check --skip and to drive run_all in main.cpp, which matches them to its functions by position.
const std::vector<std::string> bench_sections = {"disk",    "bound", "core",  "tool",    "engine",
                                                 "program", "peers", "mount", "scaling", "memory"};

namespace {

// Sets sizes only; depth, for one, stays at its default of 32.
void apply_quick(bench_options &o) {
    o.mode = "quick";
    o.kind_bytes = 16 * MiB;
    o.tree_files = 300;
    o.large_bytes = 48 * MiB;
    o.disk_bytes = 64 * MiB;
    o.scale_counts = {100, 300};
}

// Small enough for a test run; peers and FUSE are left out.
void apply_self_test(bench_options &o) {
    o.mode = "self-test";
    o.self_test = true;
    o.kind_bytes = 2 * MiB;
    o.tree_files = 40;
    o.large_bytes = 3 * MiB;
    o.disk_bytes = 4 * MiB;
    o.scale_counts = {10, 20};
    o.depth = 8;
    // Added to the set, so a --skip on the command line leaves out a further section and does not
    // bring these two back.
    o.skip.insert("peers");
    o.skip.insert("mount");
    o.kinds = {"tree", "large"}; // one of each path: many files, one file
}

bool parse_count(const char *text, uint64_t &out) {
    char *end = nullptr;
    unsigned long long v = strtoull(text, &end, 10);
    // end must have reached the terminator, so "12x" fails, as do an empty text and 0. out is left
    // alone on failure.
    if (!*text || *end || v == 0)
        return false;
    out = v;
    return true;
}

bool parse_kinds(const char *text, std::set<std::string> &out) {
    // Cleared first so that --kinds replaces the kinds chosen by --self-test and does not add to
    // them.
    out.clear();
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        // An empty item, as in "tree,,large", is refused here too. Repeated names collapse in the
        // set.
        if (item != "compressible" && item != "incompressible" && item != "tree" && item != "large")
            return false;
        out.insert(item);
    }
    return !out.empty();
}

bool parse_counts(const char *text, std::vector<uint64_t> &out) {
    // The given counts replace the preset's or default ones, in the order given: "100,1000"
    // becomes {100, 1000}.
    out.clear();
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        uint64_t v;
        if (!parse_count(item.c_str(), v))
            return false;
        out.push_back(v);
    }
    return !out.empty();
}

// Lets --skip refuse a misspelt name, which would otherwise skip nothing without a word.
bool known_section(const std::string &s) {
    for (const std::string &k : bench_sections)
        if (k == s)
            return true;
    return false;
}

// Handles one option that takes a value; false on a bad value.
bool take_value(const std::string &name, const char *value, bench_options &o) {
    uint64_t n = 0;
    // The order of the branches matters. Options with a text or list value come first; the
    // parse_count branch then stops anything that is not a positive number, so the branches below
    // it can use n. A new text option must go above that branch.
    if (name == "--json")
        o.json_path = value;
    else if (name == "--dir")
        o.parent_dir = value;
    else if (name == "--vaultline")
        o.tool_path = value;
    else if (name == "--skip")
        return known_section(value) && o.skip.insert(value).second;
    else if (name == "--scale")
        return parse_counts(value, o.scale_counts);
    else if (name == "--kinds")
        return parse_kinds(value, o.kinds);
    else if (!parse_count(value, n))
        return false;
    else if (name == "--size-mib")
        o.kind_bytes = n * MiB;
    else if (name == "--files")
        o.tree_files = n;
    else if (name == "--large-mib")
        o.large_bytes = n * MiB;
    else if (name == "--disk-mib")
        o.disk_bytes = n * MiB;
    else if (name == "--depth")
        o.depth = int(n);
    else
        return false;
    return true;
}

bool takes_value(const std::string &name) {
    // Has to list the same names as take_value: an option missing here is reported as unknown
    // before take_value sees it.
    static const char *const names[] = {"--json",      "--dir",      "--vaultline", "--skip",
                                        "--scale",     "--kinds",    "--size-mib",  "--files",
                                        "--large-mib", "--disk-mib", "--depth"};
    for (const char *n : names)
        if (name == n)
            return true;
    return false;
}

} // namespace

void print_usage(const char *argv0) {
    // The text is a printf format, so a percent sign added to it must be doubled.
    printf("usage: %s [--quick | --self-test] [options]\n"
           "Measures the storage core and the vaultline tool against the bound (same\n"
           "compressor and cipher in memory), the disk and the peers, in one run.\n\n"
           "  --quick            small sizes: done in about a minute\n"
           "  --self-test        tiny sizes, no peers or mount; fails when a round trip fails\n"
           "  --json FILE        also write the results as JSON\n"
           "  --dir DIR          make the temporary folder in DIR (default $TMPDIR or /tmp)\n"
           "  --keep             keep the temporary folder\n"
           "  --vaultline PATH   the tool to run (default: the one built beside this)\n"
           "  --skip SECTION     leave out disk, bound, core, tool, engine, program, peers,\n"
           "                     mount, scaling or memory\n"
           "  --kinds K,K,...    measure only these of compressible, incompressible, tree, large\n"
           "  --size-mib N       size of the compressible and the incompressible file\n"
           "  --files N          files in the tree of small files\n"
           "  --large-mib N      size of the large file (also the memory test)\n"
           "  --disk-mib N       size of the disk's write and read test\n"
           "  --scale N,N,...    files added to one folder in the scaling test\n"
           "  --depth N          folder depth of the lookup test\n",
           argv0);
}

int parse_options(int argc, char **argv, bench_options &opt, std::string &error) {
    // Presets first so that explicit sizes override them wherever they stand.
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--quick"))
            apply_quick(opt);
        else if (!strcmp(argv[i], "--self-test"))
            apply_self_test(opt);
    }
    // With "--files 500 --quick" the first pass sets tree_files to 300 and this one to 500.
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--quick" || a == "--self-test")
            continue;
        // Arguments are taken from left to right, so a bad one before --help is reported and the
        // help is not printed.
        if (a == "--help" || a == "-h") {
            print_usage(argv[0]);
            return 1;
        }
        if (a == "--keep") {
            opt.keep = true;
        } else if (takes_value(a)) {
            // The bounds test comes first so that an option at the very end does not read past the
            // arguments.
            if (i + 1 >= argc || !take_value(a, argv[i + 1], opt)) {
                error = "bad or missing value for " + a;
                return 2;
            }
            // Steps over the value, which would otherwise be parsed as an option.
            i++;
        } else {
            error = "unknown option " + a;
            return 2;
        }
    }
    return 0;
}
