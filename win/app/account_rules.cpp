#include "account_rules.h"

#include "fs/fs_format.h"

namespace winapp {

static bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

std::string CutToChars(std::string_view utf8, int max) {
    int n = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (IsContinuation(static_cast<unsigned char>(utf8[i])))
            continue;
        // The cut falls where character max + 1 starts, so the last one kept is whole: bytes C3 A9
        // 31 with max 1 are cut at index 2.
        if (n == max)
            return std::string(utf8.substr(0, i));
        ++n;
    }
    return std::string(utf8);
}

Strength PasswordStrength(std::string_view password) {
    if (password.empty())
        return Strength::None;
    size_t digits = 0, lower = 0, upper = 0;
    for (char c : password) {
        digits += c >= '0' && c <= '9';
        lower += c >= 'a' && c <= 'z';
        upper += c >= 'A' && c <= 'Z';
    }
    if (digits && lower && upper)
        return Strength::Strong;
    size_t n = password.size();
    // "abc123" has 3 digits and 3 lower-case letters out of 6, so no class fills it: Normal.
    if (digits == n || lower == n || upper == n)
        return Strength::Weak;
    return Strength::Normal;
}

EntryCheck ValidateEntries(std::string_view newPassword, std::string_view again) {
    if (again.empty())
        return {0, false};
    if (newPassword.empty())
        return {kMsgPasswordEmpty, false};
    if (fs_password_length_check(newPassword) < 0)
        return {kMsgPasswordTooShort, false};
    if (newPassword != again)
        return {kMsgPasswordMismatch, false};
    return {0, true};
}

} // namespace winapp
