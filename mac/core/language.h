// The program's two interface languages and which the system's locale
// picks: every Chinese locale gives Simplified Chinese (traditional-script
// ones too, as there is no traditional table), anything else English.
#ifndef MAC_CORE_LANGUAGE_H
#define MAC_CORE_LANGUAGE_H

#include <string>
#include <string_view>

namespace mac {

inline constexpr const char *kLanguageEnglish = "en";
inline constexpr const char *kLanguageChinese = "zh-Hans";

// For a locale name such as "zh_TW.UTF-8", "ja_JP", "C".
std::string languageNameForLocale(std::string_view locale);
// For this process's locale (os::preferred_locale).
std::string systemLanguageName();

} // namespace mac

#endif
