// A clipboard offer made up in a test: its targets and what each reads as.
#ifndef PLATFORM_OS_TESTS_CLIPBOARD_OFFER_H
#define PLATFORM_OS_TESTS_CLIPBOARD_OFFER_H

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/desktop_files.h"

namespace os_test {

using Targets = std::vector<std::string>;
using Contents = std::map<std::string, std::string>;

// Reads contents as the clipboard would; asked, when given, collects the
// targets read, in order.
inline os::ReadTarget Reader(const Contents &contents, std::vector<std::string> *asked = nullptr) {
    return [&contents, asked](const std::string &target) -> std::optional<std::string> {
        if (asked)
            asked->push_back(target);
        auto it = contents.find(target);
        return it == contents.end() ? std::nullopt : std::optional(it->second);
    };
}

inline Targets TargetsOf(const Contents &contents) {
    Targets t;
    for (const auto &[target, data] : contents)
        t.push_back(target);
    return t;
}

} // namespace os_test

#endif
