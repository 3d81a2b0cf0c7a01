/*
 * Finds interface texts by id in the table of the calling thread's language. On the first request
 * for a language, TableFor parses its resource and keeps the result for the whole process. The
 * chosen language is per thread, while the parsed tables are shared under a lock.
 */
#include "platform/ui/strings.h"

#include <mutex>

#include "platform/ui/attributes.h"
#include "platform/ui/resources.h"
#include "platform/ui/text_util.h"

namespace ui {

namespace {

thread_local LANGID tCurrentLanguage = kLangEnglish;

constexpr std::size_t kUiStringUnits = 259;

std::string Unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char next = s[++i];
        // Any other escaped character stands for itself, which also covers the double backslash.
        out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return out;
}

// Tables are parsed from their resources on first use and then only read.
struct TableCache {
    std::mutex lock;
    std::map<LANGID, std::map<UINT, std::string>> tables;
};

// The returned reference is used after the lock is released. That works because map entries do not
// move when others are added, and a stored table is neither changed nor removed.
const std::map<UINT, std::string> &TableFor(LANGID lang) {
    static TableCache cache;
    std::lock_guard<std::mutex> guard(cache.lock);
    auto it = cache.tables.find(lang);
    if (it != cache.tables.end())
        return it->second;
    std::map<UINT, std::string> table;
    auto bytes = FindResource("UISTRINGS", lang);
    std::string error;
    // A missing resource gives an empty table without an error. After a malformed line, the
    // entries before it are kept and the table is cached all the same, so the error is reported
    // once.
    if (!ParseStringTable({reinterpret_cast<const char *>(bytes.data()), bytes.size()}, table,
                          error))
        AttrContext("string table " + std::to_string(lang), 0, nullptr).Report(error);
    return cache.tables.emplace(lang, std::move(table)).first->second;
}

} // namespace

LANGID GetThreadUILanguage() {
    return tCurrentLanguage;
}

LANGID SetThreadUILanguage(LANGID lang) {
    if (lang == kLangEnglish || lang == kLangChinese)
        tCurrentLanguage = lang;
    return tCurrentLanguage;
}

bool ParseStringTable(std::string_view text, std::map<UINT, std::string> &out, std::string &error) {
    int lineNo = 0;
    while (!text.empty()) {
        auto eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // The last line may lack a line break; the rest of the text is then used up, which ends
        // the loop.
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        auto tab = line.find('\t');
        int id = 0;
        if (tab == std::string_view::npos || !ParseInt(line.substr(0, tab), id) || id < 0) {
            error = "line " + std::to_string(lineNo) + ": expected <id><TAB><text>";
            return false;
        }
        // A repeated id replaces the earlier text. Further tabs in the line belong to the text.
        out[static_cast<UINT>(id)] = Unescape(line.substr(tab + 1));
    }
    return true;
}

std::string LoadUiString(UINT id) {
    const auto &table = TableFor(GetThreadUILanguage());
    auto it = table.find(id);
    if (it == table.end())
        return {};
    return CutToUtf16Units(it->second, kUiStringUnits);
}

} // namespace ui
