/*
 * Writes and reads whole files in binary mode, so no byte is translated, and turns a folder tree
 * into a map that tests can compare in one step.
 */
#include "platform/os/tests/file_snapshot.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fsys = std::filesystem;

void WriteText(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::map<std::string, std::string> Snapshot(const std::string &root) {
    std::map<std::string, std::string> out;
    if (!fsys::exists(fsys::symlink_status(root)))
        return out;
    for (auto it = fsys::recursive_directory_iterator(root); it != fsys::end(it); ++it) {
        std::string rel = fsys::relative(it->path(), root).string();
        fsys::file_status st = fsys::symlink_status(it->path());
        // st describes the entry itself, so a link to a folder is recorded as a link, and the
        // iterator by default does not descend into it.
        if (fsys::is_symlink(st))
            out[rel] = "link -> " + fsys::read_symlink(it->path()).string();
        else if (fsys::is_directory(st))
            out[rel] = "dir";
        else
            out[rel] = ReadText(it->path().string());
    }
    return out;
}
