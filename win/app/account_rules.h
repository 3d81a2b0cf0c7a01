// The password rules of the account windows, without the windows: strength
// and the live check of the two entry fields. The length rule is every front
// end's, FS_PASSWORD_MIN_CHARS to FS_PASSWORD_MAX_CHARS characters and a
// hint of at most FS_HINT_MAX_CHARS (fs/fs_format.h).
#ifndef WIN_APP_ACCOUNT_RULES_H
#define WIN_APP_ACCOUNT_RULES_H

#include <string>
#include <string_view>

namespace winapp {

// The text cut to at most max characters, never inside a character: what
// an edit field limited to max characters holds.
std::string CutToChars(std::string_view utf8, int max);

enum class Strength { None = 0, Weak = 1, Normal = 2, Strong = 3 };
// Weak: only digits, only lower-case or only upper-case ASCII letters;
// Strong: at least one of each of the three; Normal: anything else that is
// not empty. Other characters count for none of the classes.
Strength PasswordStrength(std::string_view password);

// The live check of the new password and its confirmation: which message
// shows (0: none; otherwise a string id) and whether Confirm is enabled.
struct EntryCheck {
    int message = 0;
    bool confirmEnabled = false;
};
constexpr int kMsgPasswordMismatch = 3913;
constexpr int kMsgPasswordEmpty = 3915;
constexpr int kMsgPasswordTooShort = 3916;
EntryCheck ValidateEntries(std::string_view newPassword, std::string_view again);

} // namespace winapp

#endif
