/*
 * Turns locale names from the environment into one of two interface languages. A name is
 * lowercased, then tested for a Chinese prefix and for markers of the traditional script; a name
 * that fails either test ends as English. An empty variable counts as unset, and the environment
 * is read afresh on each call.
 */
#include "ui_language.h"

#include <cstdlib>
#include <string>

namespace os {

static std::string lower(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

int ui_language_of_locale(std::string_view locale) {
    std::string l = lower(locale);
    // After "zh" must come a separator or the end, so "zh" and "zh-Hans" pass while a longer code
    // such as "zha" does not.
    if (l.rfind("zh", 0) != 0 || (l.size() > 2 && l[2] != '_' && l[2] != '-' && l[2] != '.'))
        return language_english;
    // Traditional script: Taiwan, Hong Kong, Macau, or an explicit "Hant".
    for (const char *traditional : {"hant", "_tw", "-tw", "_hk", "-hk", "_mo", "-mo"})
        if (l.find(traditional) != std::string::npos)
            return language_english;
    return language_simplified_chinese;
}

static const char *env(const char *name) {
    const char *v = getenv(name);
    return v && *v ? v : nullptr;
}

int ui_language() {
    const char *locale = env("LC_ALL");
    if (!locale)
        locale = env("LC_MESSAGES");
    if (!locale)
        locale = env("LANG");
    // LANGUAGE is a list of preferences, honoured only under a real locale.
    const char *language = env("LANGUAGE");
    bool c_locale =
        !locale || std::string_view(locale) == "C" || std::string_view(locale) == "POSIX";
    // With only LANG=C beside it, LANGUAGE=zh_CN is ignored and the result is English; with
    // LANG=en_US.UTF-8 it gives Chinese.
    if (language && !c_locale) {
        std::string_view first(language);
        first = first.substr(0, first.find(':'));
        return ui_language_of_locale(first);
    }
    return locale ? ui_language_of_locale(locale) : language_english;
}

std::string preferred_locale() {
    if (const char *language = env("LANGUAGE")) {
        std::string_view first(language);
        first = first.substr(0, first.find(':'));
        if (!first.empty())
            return std::string(first);
    }
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char *locale = env(name))
            return locale;
    return "C";
}

} // namespace os
