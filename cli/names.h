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

// The name as the tool prints it everywhere (listings, JSON, messages):
// control characters, bytes that are not valid UTF-8 and the backslash
// itself shown as \xNN. A name then cannot move the terminal's cursor or
// change its colours, and every name prints one way: vault paths given back
// to the tool undo the escapes (normalize_vault_path).
std::string printable(std::string_view name);

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not valid.
size_t utf8_length(std::string_view s, size_t i);

#endif
