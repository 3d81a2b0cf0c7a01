/*
 * Moves the vault pane up and down a single path by counting components. Back drops the last
 * component of the shown path and Next takes one more from the remembered path, which works only
 * while the shown path is a leading part of the remembered one.
 */
#include "win/app/vault_navigation.h"

#include "app/paths.h"

using namespace app;

namespace winapp {

namespace {

// Joins the first count parts; a count beyond the end takes them all, which is why Open passes
// SIZE_MAX. Parts a, b, c with count 2 give "/a/b", and no parts give "/".
std::string FromComponents(const std::vector<std::string_view> &parts, size_t count) {
    std::string path;
    for (size_t i = 0; i < count && i < parts.size(); ++i)
        path += "/" + std::string(parts[i]);
    return path.empty() ? "/" : path;
}

} // namespace

void VaultNavigation::Open(const std::string &folder) {
    home_ = false;
    homeByBack_ = false;
    current_ = remembered_ = FromComponents(PathComponents(folder), SIZE_MAX);
}

void VaultNavigation::Back() {
    if (home_)
        return;
    auto parts = PathComponents(current_);
    if (parts.empty()) {
        home_ = true;
        homeByBack_ = true;
        return;
    }
    current_ = FromComponents(parts, parts.size() - 1);
}

void VaultNavigation::Next() {
    if (home_) {
        if (!homeByBack_)
            return;
        home_ = false;
        homeByBack_ = false;
        current_ = "/";
        return;
    }
    auto here = PathComponents(current_);
    auto there = PathComponents(remembered_);
    // With "/a" shown and "/a/b/c" remembered, 1 is below 3, so two components are taken and
    // "/a/b" is shown.
    if (there.size() > here.size())
        current_ = FromComponents(there, here.size() + 1);
}

void VaultNavigation::Home() {
    home_ = true;
    homeByBack_ = false;
    current_ = remembered_ = "/";
}

void VaultNavigation::Forget(const std::string &deletedPath) {
    if (IsPathAtOrBelow(remembered_, deletedPath, true))
        remembered_ = current_;
}

bool VaultNavigation::NextEnabled() const {
    if (home_)
        return homeByBack_;
    return PathComponents(current_).size() < PathComponents(remembered_).size();
}

} // namespace winapp
