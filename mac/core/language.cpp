#include "language.h"

#include "platform/os/ui_language.h"

namespace mac {

std::string languageNameForLocale(std::string_view locale) {
    bool zh =
        locale.size() >= 2 && (locale[0] == 'z' || locale[0] == 'Z') &&
        (locale[1] == 'h' || locale[1] == 'H') &&
        (locale.size() == 2 || std::string_view("_-.@").find(locale[2]) != std::string_view::npos);
    return zh ? kLanguageChinese : kLanguageEnglish;
}

std::string systemLanguageName() {
    return languageNameForLocale(os::preferred_locale());
}

} // namespace mac
