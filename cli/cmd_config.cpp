// config: reading and changing one key of the vault's configuration file.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

#include "commands.h"
#include "fs/fs.h"
#include "fs/fs_format.h"
#include "names.h"
#include "password.h"
#include "report.h"
#include "session.h"

namespace {

constexpr const char *hint_key = "core.prompt";

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The core reads keys only in canonical form: first section component and
// variable name in lower case, a subsection as written.
std::string canonical_key(const std::string &key) {
    std::string out = key;
    size_t first = out.find('.'), last = out.rfind('.');
    if (first == std::string::npos)
        return out;
    for (size_t i = 0; i < first; i++)
        out[i] = lower(out[i]);
    for (size_t i = last + 1; i < out.size(); i++)
        out[i] = lower(out[i]);
    return out;
}

bool read_key(const std::string &key, std::string &value) {
    std::unique_ptr<char, decltype(&free)> v(fs_config_get(canonical_key(key).c_str()), free);
    if (!v)
        return false;
    value = v.get();
    return true;
}

// Plain words for the results of fs_config_set.
std::string set_failure(int result, const std::string &key, bool removing) {
    switch (result) {
    case FS_CONFIG_INVALID_KEY:
        return "not a valid key: the section and the name may hold only letters, digits and '-', "
               "and the name must start with a letter";
    case FS_CONFIG_NO_SECTION_OR_NAME:
        return "not a valid key: it needs a section and a name, like core.prompt";
    case FS_CONFIG_CANNOT_READ:
        return "cannot read the configuration file";
    case FS_CONFIG_CANNOT_WRITE:
        return "cannot write the configuration file";
    case FS_CONFIG_NOTHING_OR_SEVERAL: {
        std::string ignored;
        if (removing && !read_key(key, ignored))
            return "the key is not set";
        return "the key occurs more than once in the configuration file; edit it by hand";
    }
    default:
        return "the configuration file is locked: another program is changing it, or a "
               "leftover config.lock in the vault folder must be removed";
    }
}

int config_get(const std::string &key) {
    std::string value;
    if (!read_key(key, value)) {
        report(key, "the key is not set");
        return EXIT_FAILED;
    }
    // Scripts get the value as stored; a terminal never gets control characters.
    printf("%s\n", isatty(STDOUT_FILENO) ? printable(value).c_str() : value.c_str());
    return EXIT_OK;
}

int config_change(const std::string &key, const std::string *value) {
    int r = fs_config_set(key.c_str(), value ? value->c_str() : nullptr);
    if (r != 0) {
        report(key, set_failure(r, key, value == nullptr));
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

} // namespace

int run_config(const invocation &inv) {
    const auto &pos = inv.args.positional;
    const std::string &action = pos[1];
    size_t want = action == "set" ? 4 : 3;
    if (action != "get" && action != "set" && action != "unset")
        return usage_error("config", "unknown action '" + action + "': use get, set or unset");
    if (pos.size() != want)
        return usage_error("config", "wrong number of arguments for " + action);

    vault_session s(inv, action == "get" ? vault_access::read : vault_access::write);
    // The file is not encrypted: reading it needs no password, changing it does.
    if (action == "get") {
        int r = s.mount(inv.drive());
        return r != EXIT_OK ? r : config_get(pos[2]);
    }
    secret password;
    int r = s.mount(inv.drive());
    if (r == EXIT_OK)
        r = s.unlock(inv, &password);
    if (r != EXIT_OK)
        return r;
    const std::string *value = action == "set" ? &pos[3] : nullptr;
    // The hint obeys the rules init and passwd apply to it.
    if (canonical_key(pos[2]) == hint_key && !hint_acceptable(value, password))
        return EXIT_FAILED;
    return config_change(pos[2], value);
}
