// Computer-side path helpers.
#include "host_tree.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

file_id id_of(const std::string &path) {
    struct stat st;
    if (stat(path.c_str(), &st) < 0)
        return {};
    return {st.st_dev, st.st_ino};
}

bool is_inside(const std::string &path, const std::string &folder) {
    char a[PATH_MAX], b[PATH_MAX];
    if (!realpath(path.c_str(), a) || !realpath(folder.c_str(), b))
        return false;
    std::string p = a, f = b;
    return p == f || (p.size() > f.size() && p.compare(0, f.size(), f) == 0 && p[f.size()] == '/');
}

int list_host_folder(const std::string &path, std::vector<std::string> &names) {
    names.clear();
    DIR *d = opendir(path.c_str());
    if (!d)
        return -1;
    errno = 0;
    while (struct dirent *e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..")
            names.push_back(n);
    }
    int err = errno;
    closedir(d);
    if (err) {
        errno = err;
        return -1;
    }
    std::sort(names.begin(), names.end());
    return 0;
}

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
