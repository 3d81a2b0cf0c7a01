// Rules for names crossing between the vault and the computer.
#ifndef CLI_NAMES_H
#define CLI_NAMES_H

#include <string>
#include <string_view>

// Why a name read from a vault must not be used as a file name on the
// computer (or as one step of a walk), or nullptr when it is safe. Names
// from a vault are outside input: one of these could write outside the
// target folder.
const char *unsafe_name_reason(std::string_view name);

// Why a name cannot be stored visibly in the vault, or nullptr. '?' marks
// the hidden chunk entries of large files, and '\' separates folders there.
const char *unstorable_name_reason(std::string_view name);

// The name with control characters shown as \xNN, so that a name cannot
// move the terminal's cursor or change its colours when printed.
std::string printable(std::string_view name);

#endif
