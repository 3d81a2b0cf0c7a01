/*
 * Builds the tab-separated lines of a window description and saves the finished text to disk. The
 * line builders share helpers for boxes and flags, which supply their own leading tabs. The writer
 * takes the whole description at once, skips it when unchanged, and otherwise fills a temporary
 * file that it renames over the real one.
 */
#include "platform/probe/probe_file.h"

#include <cstdio>
#include <fstream>

namespace probe {

std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

namespace {

std::string Fields(const Box &b) {
    return '\t' + std::to_string(b.x) + '\t' + std::to_string(b.y) + '\t' + std::to_string(b.w) +
           '\t' + std::to_string(b.h);
}

const char *Flag(bool on) {
    return on ? "\t1" : "\t0";
}

} // namespace

std::string WindowLine(std::string_view id, std::string_view title, const Box &box) {
    return "W\t" + std::string(id) + '\t' + Escape(title) + Fields(box) + '\n';
}

std::string ControlLine(std::string_view window, std::string_view name, std::string_view kind,
                        const Box &box, bool visible, bool enabled, bool selected,
                        std::string_view text) {
    return "C\t" + std::string(window) + '\t' + Escape(name) + '\t' + Escape(kind) + Fields(box) +
           Flag(visible) + Flag(enabled) + Flag(selected) + '\t' + Escape(text) + '\n';
}

std::string RowLine(std::string_view window, std::string_view list, std::string_view row,
                    const Box &box, bool selected, std::string_view text) {
    return "R\t" + std::string(window) + '\t' + Escape(list) + '\t' + std::string(row) +
           Fields(box) + Flag(selected) + '\t' + Escape(text) + '\n';
}

bool ProbeFile::Write(const std::string &description) {
    // written_ lets an empty first description through, which would otherwise equal the initial
    // last_.
    if (written_ && description == last_)
        return true;
    std::string tmp = path_ + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << description;
        if (!f.flush())
            return false;
    }
    // The stream was closed at the end of its block, so the rename moves a complete file.
    if (std::rename(tmp.c_str(), path_.c_str()) != 0)
        return false;
    // Remembered only after the rename, so a failed attempt is tried again on the next call.
    last_ = description;
    written_ = true;
    return true;
}

} // namespace probe
