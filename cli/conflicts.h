// What a transfer does when its destination already exists.
#ifndef CLI_CONFLICTS_H
#define CLI_CONFLICTS_H

#include "commands.h"
#include "report.h"

enum class on_conflict { stop, overwrite, skip };

// Reads --overwrite / --skip-existing. Returns EXIT_USAGE (reported) when
// both are given.
inline int conflict_policy(const invocation &inv, on_conflict &out) {
    bool overwrite = inv.flag("overwrite"), skip = inv.flag("skip-existing");
    if (overwrite && skip)
        return usage_error(inv.cmd.name, "--overwrite and --skip-existing exclude each other");
    out = overwrite ? on_conflict::overwrite : skip ? on_conflict::skip : on_conflict::stop;
    return EXIT_OK;
}

// The message for a destination that exists while the policy is stop.
constexpr const char *exists_reason =
    "already exists (use --overwrite to replace it or --skip-existing to keep it)";

#endif
