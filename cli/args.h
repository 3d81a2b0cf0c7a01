// Command-line options of one command.
//
// Options may stand anywhere after the command name; "--" ends them.
// Long options take their value as "--name VALUE" or "--name=VALUE"; short
// flags may be grouped ("-lR"). Anything else is a positional argument.
#ifndef CLI_ARGS_H
#define CLI_ARGS_H

#include <map>
#include <set>
#include <string>
#include <vector>

struct option_def {
    const char *long_name;  // without "--"
    char short_name;        // 0: none
    const char *value_name; // nullptr: a flag without value
    const char *help;
};

struct parsed_args {
    std::vector<std::string> positional;
    std::set<std::string> flags;
    std::map<std::string, std::string> values;

    bool has(const std::string &name) const { return flags.count(name) || values.count(name); }
    const std::string *value(const std::string &name) const {
        auto it = values.find(name);
        return it == values.end() ? nullptr : &it->second;
    }
};

// Parses args against defs. On a mistake returns false and puts a
// one-line reason into error.
bool parse_args(const std::vector<std::string> &args, const std::vector<option_def> &defs,
                parsed_args &out, std::string &error);

#endif
