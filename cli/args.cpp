// Parsing of one command's options.
#include "args.h"

namespace {

// Sorts a command's arguments into flags, values and positionals. parse_args walks them with one
// index and hands each option to the long or short parser, which looks up its definition and
// leaves the storing to store. The index is shared by reference, because store may use up the
// following argument as a value. The first mistake ends the parse, and out keeps what was stored
// until then.
const option_def *find_long(const std::vector<option_def> &defs, const std::string &name) {
    for (const option_def &s : defs)
        if (name == s.long_name)
            return &s;
    return nullptr;
}

// Options with a short name of 0 are passed over and can be given only in their long form.
const option_def *find_short(const std::vector<option_def> &defs, char c) {
    for (const option_def &s : defs)
        if (s.short_name && s.short_name == c)
            return &s;
    return nullptr;
}

// Stores one option; a value not given inline is taken from the next argument.
bool store(const option_def &def, const std::string *inline_value,
           const std::vector<std::string> &args, size_t &i, parsed_args &out, std::string &error) {
    // Errors show the long name even when the short one was typed.
    std::string shown = std::string("--") + def.long_name;
    if (!def.value_name) {
        // The pointer is tested, not the text, so a flag written as "--name=" is refused too.
        if (inline_value) {
            error = "option " + shown + " takes no value";
            return false;
        }
        // Flags form a set, so repeating one changes nothing.
        out.flags.insert(def.long_name);
        return true;
    }
    if (out.values.count(def.long_name)) {
        error = "option " + shown + " is given twice";
        return false;
    }
    if (inline_value) {
        out.values[def.long_name] = *inline_value;
        return true;
    }
    if (i + 1 >= args.size()) {
        error = "option " + shown + " needs a value (" + def.value_name + ")";
        return false;
    }
    // Takes the next argument as it stands, even "--" or one that starts with a dash. Moving i
    // keeps it from being parsed again: an option at 2 takes 3, and the loop goes on at 4.
    out.values[def.long_name] = args[++i];
    return true;
}

bool parse_long(const std::vector<std::string> &args, size_t &i,
                const std::vector<option_def> &defs, parsed_args &out, std::string &error) {
    std::string body = args[i].substr(2);
    std::string value;
    // Only the first equals sign splits, so "--name=a=b" has the value "a=b".
    size_t eq = body.find('=');
    bool has_value = eq != std::string::npos;
    if (has_value) {
        value = body.substr(eq + 1);
        body.resize(eq);
    }
    const option_def *def = find_long(defs, body);
    if (!def) {
        error = "unknown option --" + body;
        return false;
    }
    // A null pointer means no value was given, so "--name" takes the next argument while "--name="
    // stores an empty value.
    return store(*def, has_value ? &value : nullptr, args, i, out, error);
}

bool parse_shorts(const std::vector<std::string> &args, size_t &i,
                  const std::vector<option_def> &defs, parsed_args &out, std::string &error) {
    const std::string &arg = args[i];
    for (size_t k = 1; k < arg.size(); k++) {
        const option_def *def = find_short(defs, arg[k]);
        if (!def) {
            error = std::string("unknown option -") + arg[k];
            return false;
        }
        // A short option with a value must come last in its group.
        if (def->value_name && k + 1 < arg.size()) {
            // The rest of the group is the value, unchanged: "-n5" gives "5" and "-n=5" gives
            // "=5", if n takes a value.
            std::string rest = arg.substr(k + 1);
            return store(*def, &rest, args, i, out, error);
        }
        // An option with a value gets here only as the last letter, so it takes the next argument
        // and the loop then ends.
        if (!store(*def, nullptr, args, i, out, error))
            return false;
    }
    return true;
}

} // namespace

bool parse_args(const std::vector<std::string> &args, const std::vector<option_def> &defs,
                parsed_args &out, std::string &error) {
    bool options_done = false;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string &a = args[i];
        // After "--" everything is positional, a second "--" included; so is an empty argument at
        // any place.
        if (options_done || a.size() < 2 || a[0] != '-') {
            out.positional.push_back(a); // "-" alone is positional too
            continue;
        }
        // Must come before parse_long, which would look for an option with an empty name.
        if (a == "--") {
            options_done = true;
            continue;
        }
        bool ok = a[1] == '-' ? parse_long(args, i, defs, out, error)
                              : parse_shorts(args, i, defs, out, error);
        if (!ok)
            return false;
    }
    return true;
}
