// Names a user types for a vault item (a new folder, a new name). Every one
// is checked here before the storage core sees it: it must be one step of a
// path on the computer (not empty, "." or "..", no "/", "\" or NUL) and a
// name the vault can hold (no "?"). A refused name is message 5007.
#ifndef WIN_APP_TYPED_NAMES_H
#define WIN_APP_TYPED_NAMES_H

#include <string>
#include <string_view>

namespace winapp {

constexpr int kMsgNameInvalid = 5007;
constexpr int kMsgNameExists = 5101;

bool IsTypedNameValid(std::string_view name);

// The name a vault item gets when the user types `typed` for it. A file
// keeps its extension: the old one is appended unless the typed name
// already ends in it (letter case aside), so "report" and "report.pdf"
// both give "report.pdf". A folder takes the name as typed.
std::string RenamedName(std::string_view oldName, std::string_view typed, bool isDirectory);

} // namespace winapp

#endif
