// Every text key the windows name (T("..."), the menu and toolbar tables)
// is in both string tables: a key missing would show as itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "mac/core/string_table.h"

namespace {

std::string Read(const std::filesystem::path &path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::set<std::string> KeysNamedByTheWindows() {
    // T("key"), T(cond ? "a" : "b"), and the tables' {"id", "key"} rows.
    const std::regex named(
        R"re((?:T\(|\? |: )"((?:String_\d+)|(?:[A-Z][A-Za-z]+))"|, "((?:String_\d+)|(?:[A-Z][A-Za-z]+))"\})re");
    std::set<std::string> keys;
    for (const auto &entry : std::filesystem::directory_iterator(MAC_UI_SOURCE_DIR)) {
        if (entry.path().extension() != ".cpp")
            continue;
        const std::string text = Read(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it)
            keys.insert((*it)[1].matched ? (*it)[1] : (*it)[2]);
    }
    return keys;
}

} // namespace

TEST(WindowKeys, EveryKeyTheWindowsNameIsInBothTables) {
    auto en = mac::StringTable::fromFile(std::string(MAC_STRINGS_DIR) + "/en.strings");
    auto zh = mac::StringTable::fromFile(std::string(MAC_STRINGS_DIR) + "/zh-Hans.strings");
    ASSERT_TRUE(en && zh);
    const std::set<std::string> keys = KeysNamedByTheWindows();
    EXPECT_GT(keys.size(), 50u) << "the scan found too few keys to be looking at the windows";
    for (const std::string &key : keys) {
        EXPECT_NE(en->find(key), nullptr) << key;
        EXPECT_NE(zh->find(key), nullptr) << key;
    }
}
