// The option parser: a table of command lines and what they parse to.
#include <gtest/gtest.h>

#include "args.h"

namespace {

// A null third field makes an option a plain flag, while text there means it takes a value and is
// the name shown in errors, as in "--to needs a value (DIR)"; a short letter of 0 leaves only the
// long form.
const std::vector<option_def> defs = {
    {"long", 'l', nullptr, ""},
    {"recursive", 'R', nullptr, ""},
    {"to", 0, "DIR", ""},
    {"hint", 'H', "TEXT", ""},
};

struct parse_case {
    std::vector<std::string> args;
    bool ok;
    std::vector<std::string> positional;
    std::vector<std::string> flags;
    std::map<std::string, std::string> values;
    const char *error; // part of the message when !ok
};

// Edge cases: "-Hmy hint" takes the rest of the argument as its value, "--to=" gives an empty
// value rather than a missing one, "-" alone is positional, and after "--" even "-l" is.
const parse_case cases[] = {
    {{"drive", "docs"}, true, {"drive", "docs"}, {}, {}, ""},
    {{"-lR", "drive"}, true, {"drive"}, {"long", "recursive"}, {}, ""},
    {{"drive", "--to", "out", "x"}, true, {"drive", "x"}, {}, {{"to", "out"}}, ""},
    {{"--to=out", "drive"}, true, {"drive"}, {}, {{"to", "out"}}, ""},
    {{"-Hmy hint", "drive"}, true, {"drive"}, {}, {{"hint", "my hint"}}, ""},
    {{"--", "-l", "--to"}, true, {"-l", "--to"}, {}, {}, ""},
    {{"-", "drive"}, true, {"-", "drive"}, {}, {}, ""},
    {{"--to=", "d"}, true, {"d"}, {}, {{"to", ""}}, ""},
    {{"--nope"}, false, {}, {}, {}, "unknown option --nope"},
    {{"-x"}, false, {}, {}, {}, "unknown option -x"},
    {{"--to"}, false, {}, {}, {}, "--to needs a value (DIR)"},
    {{"--long=yes"}, false, {}, {}, {}, "--long takes no value"},
    {{"--to", "a", "--to", "b"}, false, {}, {}, {}, "--to is given twice"},
};

TEST(args, parses_the_table) {
    for (const parse_case &c : cases) {
        parsed_args out;
        std::string error;
        std::string shown = testing::PrintToString(c.args);
        // A wrong verdict ends the whole table here, so later rows go unchecked.
        ASSERT_EQ(parse_args(c.args, defs, out, error), c.ok) << shown << " " << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.error), std::string::npos) << shown << ": " << error;
            // What a failed parse leaves in out is not pinned down.
            continue;
        }
        EXPECT_EQ(out.positional, c.positional) << shown;
        // Compared as a set, so the order of flags in a row is irrelevant.
        EXPECT_EQ(out.flags, std::set<std::string>(c.flags.begin(), c.flags.end())) << shown;
        EXPECT_EQ(out.values, c.values) << shown;
    }
}

} // namespace
