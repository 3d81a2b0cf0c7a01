// Computer-side path helpers that hold on every system (the others are in
// host_tree_posix.cpp and host_tree_win32.cpp).
#include "host_tree.h"

#include <climits>
#include <cstdlib>

std::string host_base_name(const std::string &path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    std::string base = p.substr(p.rfind('/') == std::string::npos ? 0 : p.rfind('/') + 1);
    if (base == "." || base == ".." || base.empty() || base == "/") {
        char real[PATH_MAX];
        if (!realpath(path.c_str(), real))
            return base;
        std::string r = real;
        return r == "/" ? "" : r.substr(r.rfind('/') + 1);
    }
    return base;
}

std::string join_host_path(const std::string &folder, const std::string &name) {
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}
