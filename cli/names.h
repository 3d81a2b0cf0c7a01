// How the tool prints names. Which names are safe on the computer is
// os::unsafe_name_reason (platform/os/file_names.h), which the vault can
// hold is fs_name_unstorable (fs/fs_format.h).
#ifndef CLI_NAMES_H
#define CLI_NAMES_H

#include <string>
#include <string_view>

// The name as the tool prints it everywhere (listings, JSON, messages):
// control characters, bytes that are not valid UTF-8 and the backslash
// itself shown as \xNN. A name then cannot move the terminal's cursor or
// change its colours, and every name prints one way: vault paths given back
// to the tool undo the escapes (normalize_vault_path).
std::string printable(std::string_view name);

#endif
