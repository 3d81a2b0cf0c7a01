// What the core's tests share: the string tables loaded from the source
// tree, a language chosen for one test, a temporary folder.
#ifndef MAC_CORE_TESTS_TEST_SUPPORT_H
#define MAC_CORE_TESTS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/side.h"
#include "app/side_tree.h"
#include "mac/core/xx_tool.h"

namespace mac::test {

// Loads both tables into the shared tool and sets the language.
inline void UseLanguage(const char *language) {
    std::string error;
    ASSERT_TRUE(XXTool::shareTool().loadStringTables(MAC_STRINGS_DIR, &error)) << error;
    XXTool::shareTool().setLanguageName(language);
}

inline std::string Tr(const char *key) {
    return XXTool::shareTool().acquireLocallizedStringFromKey(key);
}

// The names the open vault lists in folder ("" the root), in its order.
inline std::vector<std::string> VaultNames(const std::string &folder) {
    app::FileEntryList list;
    app::SideListDir(list, folder, false, false);
    std::vector<std::string> out;
    for (const auto &e : list)
        out.push_back(e->name);
    return out;
}

class TempFolder {
  public:
    TempFolder() {
        char tmpl[] = "/tmp/mac-core-XXXXXX";
        if (mkdtemp(tmpl))
            path = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

} // namespace mac::test

#endif
