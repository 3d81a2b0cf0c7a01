/*
 * Derives the category, icon and column texts of a list entry from its name, flags and numbers,
 * without opening the file. Two constant tables drive the icons: FileCategoryOf searches the
 * extension lists, and CategoryIcon looks up the category it returned. The column functions are
 * independent of both and of each other.
 */
#include "win/app/file_kinds.h"

#include <cstdio>
#include <ctime>

#include "app/drive_info.h"
#include "app/paths.h"

using namespace app;

namespace winapp {

namespace {

struct CategoryList {
    FileCategory category;
    std::initializer_list<std::string_view> extensions;
};

// In this order: "m4a" is in the music list and the video list, and music
// is asked first.
const CategoryList kLists[] = {
    {FileCategory::Picture,
     {"cr2", "crw", "ctg", "dsc", "jng", "jpg", "png", "raf", "raw", "rw2",  "nef", "dng",
      "orf", "sr2", "tif", "bmp", "cur", "xbm", "arw", "ico", "gif", "jpeg", "jpe", "x3f"}},
    {FileCategory::Music, {"mp3", "m4a", "aac", "wav", "wma"}},
    {FileCategory::Video,
     {"asf",  "wmv",  "avi", "mov", "mp4",  "flv", "m2ts", "ts",   "swf", "mpg", "mpv",
      "caff", "aiff", "m4a", "m4v", "mpeg", "vob", "ogg",  "rmvb", "mkv", "3gp", "mts"}},
    {FileCategory::Document, {"doc", "pdf", "txt", "xls", "ppt", "xlsx", "pptx", "docx"}},
    {FileCategory::Archive, {"rar", "rar5", "zip"}},
};

struct CategoryImages {
    FileCategory category;
    const char *small, *large;
};

// A new category needs a row here as well as in the enum; without one CategoryIcon falls back to
// the unknown images.
const CategoryImages kImages[] = {
    {FileCategory::Picture, "file_picture_min.png", "file_picture_max.png"},
    {FileCategory::Music, "file_music_min.png", "file_music_max.png"},
    {FileCategory::Video, "file_video_min.png", "file_video_max.png"},
    {FileCategory::Document, "file_txt_min.png", "file_txt_max.png"},
    {FileCategory::Archive, "file_zip_min.png", "file_zip_max.png"},
    {FileCategory::Folder, "GenericFolderIcon_min.png", "GenericFolderIcon_max.png"},
    {FileCategory::Unknown, "file_unknown_min.png", "file_unknown_max.png"},
};

} // namespace

FileCategory FileCategoryOf(std::string_view name, bool isDirectory) {
    if (isDirectory)
        return FileCategory::Folder;
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return FileCategory::Unknown;
    // A dot at the very end is fine: for "notes." dot is 5 and substr(6) gives an empty text,
    // which no list holds, so the result is Unknown. ".png" gives "png" and counts as a picture.
    std::string_view ext = name.substr(dot + 1);
    for (const CategoryList &list : kLists)
        for (std::string_view known : list.extensions)
            if (EqualIgnoringAsciiCase(ext, known))
                return list.category;
    return FileCategory::Unknown;
}

const char *CategoryIcon(FileCategory category, bool large) {
    for (const CategoryImages &i : kImages)
        if (i.category == category)
            return large ? i.large : i.small;
    return large ? "file_unknown_max.png" : "file_unknown_min.png";
}

std::string TimeCellText(int64_t seconds) {
    // These values remain when the conversion fails. The precision in "%.2d" counts digits without
    // the sign, so -1 prints as -01.
    int day = 0, month = 0, year = 0, hour = -1, minute = -1, second = -1;
    std::tm tm{};
    auto t = static_cast<std::time_t>(seconds);
    // The cast back catches a time_t too narrow for the value. tm_year counts from 1900, so the
    // bounds let years 0 to 9998 through, which keeps the year at four digits.
    if (static_cast<int64_t>(t) == seconds && localtime_r(&t, &tm) && tm.tm_year < 9999 - 1900 &&
        tm.tm_year >= -1900) {
        day = tm.tm_mday;
        // tm_mon runs from 0 to 11.
        month = tm.tm_mon + 1;
        year = tm.tm_year + 1900;
        hour = tm.tm_hour;
        minute = tm.tm_min;
        second = tm.tm_sec;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2d/%.2d/%.4d %.2d:%.2d:%.2d", day, month, year, hour, minute,
                  second);
    return buf;
}

std::string TypeCellText(std::string_view name, bool isDirectory, const std::string &folderText) {
    return isDirectory ? folderText : PathExtension(name);
}

std::string SizeCellText(uint64_t size, bool isDirectory, const std::string &folderText) {
    return isDirectory ? folderText : FormatByteSize(size);
}

} // namespace winapp
