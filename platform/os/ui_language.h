// The language of the user interface, from the user's locale: Simplified
// Chinese (2052) for Chinese locales written in simplified characters,
// English (1033) for everything else.
#ifndef PLATFORM_OS_UI_LANGUAGE_H
#define PLATFORM_OS_UI_LANGUAGE_H

#include <string>
#include <string_view>

namespace os {

constexpr int language_english = 1033;
constexpr int language_simplified_chinese = 2052;

// For one locale name such as "zh_CN.UTF-8", "zh_TW", "zh-Hans", "en_US".
int ui_language_of_locale(std::string_view locale);

// The language of this process's environment (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG, in the order the C library honours them).
int ui_language();

// The locale name that decides the language of this process: the first
// non-empty of LANGUAGE (its first entry), LC_ALL, LC_MESSAGES and LANG, in
// that order; "C" when none is set.
std::string preferred_locale();

} // namespace os

#endif
