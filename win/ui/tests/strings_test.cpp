// The desktop program's two string tables: every line well formed, the same
// ids in English and Chinese, and the same printf conversions for each id, so
// that a text formatted with the arguments of one language never reads the
// wrong argument in the other; the names of the ids, each in the tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "text/utf8.h"

namespace {

// LoadUiString keeps at most this many UTF-16 units of an entry.
constexpr std::size_t kMaxUtf16Units = 259;
constexpr std::string_view kNotQuotedMarker = "# not quoted: ";

struct CheckedTable {
    std::map<int, std::string> texts;  // id -> text as written (escapes kept)
    std::vector<std::string> problems; // "line N: what is wrong"
};

// Counts the UTF-16 units of valid UTF-8; false on a malformed sequence
// (truncated, overlong, a surrogate or beyond U+10FFFF).
bool CountUtf16Units(std::string_view s, std::size_t &units) {
    units = 0;
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        std::size_t length = utf8::sequence_at(s, i, &cp);
        if (length == 0)
            return false;
        units += cp >= 0x10000 ? 2 : 1;
        i += length;
    }
    return true;
}

// The printf conversions of a text in order ("%s", "%.2f", ...); "%%" is a
// literal percent sign and no conversion. A '%' that starts no valid
// conversion yields "%?".
std::vector<std::string> Conversions(std::string_view text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        if (i + 1 < text.size() && text[i + 1] == '%') {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        end = text.find_first_not_of("-+ #0", end);
        end = text.find_first_not_of("0123456789*", end);
        if (end < text.size() && text[end] == '.')
            end = text.find_first_not_of("0123456789*", end + 1);
        end = text.find_first_not_of("hlLqjzt", end);
        if (end >= text.size() ||
            std::string_view("diouxXeEfFgGaAcsp").find(text[end]) == std::string_view::npos) {
            out.push_back("%?");
            continue;
        }
        out.emplace_back(text.substr(i, end - i + 1));
        i = end;
    }
    return out;
}

// Parses a table more strictly than the program's loader does: anything the
// loader would take silently but wrongly (a repeated id, an unknown escape, a
// raw tab, a text it cuts) is a problem here.
CheckedTable CheckTable(std::string_view content) {
    CheckedTable table;
    auto problem = [&](int lineNo, const std::string &what) {
        table.problems.push_back("line " + std::to_string(lineNo) + ": " + what);
    };
    if (content.empty()) {
        table.problems.push_back("the table is empty");
        return table;
    }
    if (content.back() != '\n')
        table.problems.push_back("the last line does not end with a line feed");
    if (content.substr(0, 3) == "\xEF\xBB\xBF")
        problem(1, "byte-order mark");

    int lineNo = 0;
    int previousId = -1;
    int markedId = -1; // id named by the "not quoted" comment just above
    std::istringstream lines{std::string(content)};
    for (std::string line; std::getline(lines, line);) {
        ++lineNo;
        if (line.find('\r') != std::string::npos)
            problem(lineNo, "carriage return");
        if (line.rfind(kNotQuotedMarker, 0) == 0) {
            std::string id = line.substr(kNotQuotedMarker.size());
            markedId = !id.empty() && id.find_first_not_of("0123456789") == std::string::npos
                           ? std::stoi(id)
                           : -2;
            if (markedId == -2)
                problem(lineNo, "the marker does not name an id");
            continue;
        }
        if (line.empty() || line.front() == '#') {
            if (markedId != -1)
                problem(lineNo, "the marker is not directly above its entry");
            markedId = -1;
            continue;
        }

        auto tab = line.find('\t');
        std::string idText = line.substr(0, tab);
        if (tab == std::string::npos || idText.empty() || idText.size() > 5 ||
            idText.find_first_not_of("0123456789") != std::string::npos ||
            (idText.size() > 1 && idText.front() == '0')) {
            problem(lineNo, "expected <id><TAB><text>");
            continue;
        }
        int id = std::stoi(idText);
        std::string text = line.substr(tab + 1);
        if (id == 0 || id > 65535)
            problem(lineNo, "id " + idText + " is outside 1..65535");
        if (markedId >= 0 && markedId != id)
            problem(lineNo, "the marker above names " + std::to_string(markedId));
        markedId = -1;
        if (table.texts.count(id))
            problem(lineNo, "id " + idText + " appears twice");
        else if (id < previousId)
            problem(lineNo, "id " + idText + " is out of ascending order");
        previousId = std::max(previousId, id);
        table.texts.emplace(id, text);

        if (text.empty()) {
            problem(lineNo, "id " + idText + " has no text");
            continue;
        }
        if (text.front() == ' ' || text.back() == ' ')
            problem(lineNo, "id " + idText + " starts or ends with a space");
        std::string shown; // the text after the loader's unescaping
        for (std::size_t i = 0; i < text.size(); ++i) {
            auto c = static_cast<unsigned char>(text[i]);
            if (c < 0x20 || c == 0x7F) {
                problem(lineNo, "id " + idText + " holds a raw control character");
                break;
            }
            if (c != '\\') {
                shown += text[i];
                continue;
            }
            char next = i + 1 < text.size() ? text[i + 1] : '\0';
            if (next != 'n' && next != 't' && next != '\\') {
                problem(lineNo, "id " + idText + " has an escape other than \\n, \\t, \\\\");
                break;
            }
            shown += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
            ++i;
        }
        std::size_t units = 0;
        if (!CountUtf16Units(shown, units))
            problem(lineNo, "id " + idText + " is not valid UTF-8");
        else if (units > kMaxUtf16Units)
            problem(lineNo, "id " + idText + " is longer than " + std::to_string(kMaxUtf16Units) +
                                " UTF-16 units");
    }
    if (markedId != -1)
        problem(lineNo, "the marker at the end names no entry");
    return table;
}

// Reads and checks one language's table from the source tree.
CheckedTable LoadTable(const char *language) {
    std::string path = std::string(UI_STRINGS_DIR) + "/strings." + language + ".txt";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {{}, {"cannot open " + path}};
    std::ostringstream content;
    content << in.rdbuf();
    return CheckTable(content.str());
}

std::string Joined(const std::vector<std::string> &items) {
    std::string out;
    for (const auto &item : items)
        out += "\n  " + item;
    return out;
}

class UiStringTables : public testing::Test {
  protected:
    CheckedTable english = LoadTable("1033");
    CheckedTable chinese = LoadTable("2052");
};

TEST_F(UiStringTables, EveryLineIsWellFormed) {
    EXPECT_TRUE(english.problems.empty()) << "strings.1033.txt:" << Joined(english.problems);
    EXPECT_TRUE(chinese.problems.empty()) << "strings.2052.txt:" << Joined(chinese.problems);
    EXPECT_FALSE(english.texts.empty());
}

TEST_F(UiStringTables, BothLanguagesHaveTheSameIds) {
    std::vector<std::string> onlyEnglish, onlyChinese;
    for (const auto &entry : english.texts)
        if (!chinese.texts.count(entry.first))
            onlyEnglish.push_back(std::to_string(entry.first));
    for (const auto &entry : chinese.texts)
        if (!english.texts.count(entry.first))
            onlyChinese.push_back(std::to_string(entry.first));
    EXPECT_TRUE(onlyEnglish.empty()) << "missing from strings.2052.txt:" << Joined(onlyEnglish);
    EXPECT_TRUE(onlyChinese.empty()) << "missing from strings.1033.txt:" << Joined(onlyChinese);
}

TEST_F(UiStringTables, EachIdHasTheSameConversionsInBothLanguages) {
    std::vector<std::string> differing;
    for (const auto &[id, text] : english.texts) {
        auto other = chinese.texts.find(id);
        if (other == chinese.texts.end())
            continue; // reported by BothLanguagesHaveTheSameIds
        auto expected = Conversions(text);
        auto found = Conversions(other->second);
        for (const auto &conversion : expected)
            if (conversion == "%?")
                differing.push_back(std::to_string(id) + ": stray '%' in English");
        if (found != expected)
            differing.push_back(std::to_string(id) + ": \"" + text + "\" against \"" +
                                other->second + "\"");
    }
    EXPECT_TRUE(differing.empty()) << Joined(differing);
}

// string_ids.h names each id the windows show once, and only ids the
// tables hold: a name with a mistyped number would show an empty text.
TEST_F(UiStringTables, EveryNamedIdIsInTheTablesAndNamedOnce) {
    std::ifstream in(std::string(UI_STRINGS_DIR) + "/string_ids.h");
    ASSERT_TRUE(in) << "string_ids.h";
    std::stringstream header;
    header << in.rdbuf();
    const std::string text = header.str();
    const std::regex named(R"(constexpr int (k\w+) = (\d+);)");
    std::map<int, std::string> names;
    std::vector<std::string> problems;
    for (std::sregex_iterator m(text.begin(), text.end(), named), end; m != end; ++m) {
        const std::string name = (*m)[1];
        const int id = std::stoi((*m)[2]);
        if (!english.texts.count(id))
            problems.push_back(name + " = " + std::to_string(id) + ": no such id");
        if (auto [it, fresh] = names.emplace(id, name); !fresh)
            problems.push_back(name + " and " + it->second + " both name " + std::to_string(id));
    }
    EXPECT_GT(names.size(), 100u);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

// The restore wizard's questions about a doubtful backup name it by one
// "%s" (its date, filled by FormatUiString); its button and the result
// page's "not changed" line take none. Each is in both languages.
TEST_F(UiStringTables, TheRestoreQuestionsNameTheBackupInBothLanguages) {
    const struct {
        int id;
        std::vector<std::string> conversions;
    } texts[] = {{3305, {"%s"}}, {3306, {"%s"}}, {3307, {"%s"}},
                 {3308, {"%s"}}, {3309, {}},     {3505, {}}};
    for (const auto &t : texts)
        for (const CheckedTable *table : {&english, &chinese}) {
            SCOPED_TRACE(std::to_string(t.id) + (table == &english ? " English" : " Chinese"));
            auto text = table->texts.find(t.id);
            ASSERT_NE(text, table->texts.end());
            EXPECT_EQ(Conversions(text->second), t.conversions);
        }
}

// The checks above must be able to fail: each bad table is refused for the
// reason given.
TEST(UiStringTableCheck, RefusesMalformedTables) {
    struct {
        const char *table;
        const char *problem;
    } const cases[] = {
        {"", "the table is empty"},
        {"1\tone", "the last line does not end with a line feed"},
        {"\xEF\xBB\xBF# c\n1\tone\n", "line 1: byte-order mark"},
        {"1\tone\r\n", "line 1: carriage return"},
        {"1 one\n", "line 1: expected <id><TAB><text>"},
        {"x\tone\n", "line 1: expected <id><TAB><text>"},
        {"-1\tone\n", "line 1: expected <id><TAB><text>"},
        {"07\tone\n", "line 1: expected <id><TAB><text>"},
        {"70000\tone\n", "line 1: id 70000 is outside 1..65535"},
        {"5\tone\n5\ttwo\n", "line 2: id 5 appears twice"},
        {"5\tone\n4\ttwo\n", "line 2: id 4 is out of ascending order"},
        {"5\t\n", "line 1: id 5 has no text"},
        {"5\tone \n", "line 1: id 5 starts or ends with a space"},
        {"5\tone\ttwo\n", "line 1: id 5 holds a raw control character"},
        {"5\tC:\\dir\n", "line 1: id 5 has an escape other than \\n, \\t, \\\\"},
        {"5\tend\\\n", "line 1: id 5 has an escape other than \\n, \\t, \\\\"},
        {"5\t\xE4\xB8\n", "line 1: id 5 is not valid UTF-8"},
        {"5\t\xC0\xAF\n", "line 1: id 5 is not valid UTF-8"},
        {"# not quoted: 6\n5\tone\n", "line 2: the marker above names 6"},
        {"# not quoted: 5\n\n5\tone\n", "line 2: the marker is not directly above its entry"},
        {"# not quoted: five\n5\tone\n", "line 1: the marker does not name an id"},
        {"5\tone\n# not quoted: 6\n", "line 2: the marker at the end names no entry"},
    };
    for (const auto &c : cases) {
        auto checked = CheckTable(c.table);
        ASSERT_FALSE(checked.problems.empty()) << "accepted: " << c.table;
        EXPECT_EQ(checked.problems.front(), c.problem) << "table: " << c.table;
    }
}

TEST(UiStringTableCheck, AcceptsWhatTheLoaderReadsRightAndMeasuresInUtf16Units) {
    auto fine = CheckTable("# comment\n\n# not quoted: 1\n1\tone\\ntwo\\tthree\\\\\n"
                           "2\t简体中文版\n3\t100%% \xF0\x9F\x98\x80 done\n");
    EXPECT_TRUE(fine.problems.empty()) << Joined(fine.problems);
    EXPECT_EQ(fine.texts.size(), 3u);

    // An escape counts as the one character it stands for: 259 units fit. A
    // character outside the basic plane takes two units: 260 are one too many.
    std::string atLimit = "1\t" + std::string(258, 'a') + "\\n\n";
    std::string overLimit = "1\t" + std::string(258, 'a') + "\xF0\x9F\x98\x80\n";
    EXPECT_TRUE(CheckTable(atLimit).problems.empty());
    ASSERT_EQ(CheckTable(overLimit).problems.size(), 1u);
    EXPECT_EQ(CheckTable(overLimit).problems[0], "line 1: id 1 is longer than 259 UTF-16 units");
}

TEST(UiStringTableCheck, FindsConversionsButNotLiteralPercentSigns) {
    struct {
        const char *text;
        std::vector<std::string> conversions;
    } const cases[] = {
        {"Login failed: %s", {"%s"}},
        {"Used: %.2f%%", {"%.2f"}},
        {"%d days ago", {"%d"}},
        {"100%% done", {}},
        {"%-8s|%05lu|%lld|%*d", {"%-8s", "%05lu", "%lld", "%*d"}},
        {"a %s and a %d", {"%s", "%d"}},
        {"broken %", {"%?"}},
        {"broken %y", {"%?"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Conversions(c.text), c.conversions) << c.text;
    EXPECT_NE(Conversions("%s then %d"), Conversions("%d then %s"));
}

} // namespace
