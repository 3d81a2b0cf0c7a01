// What the file lists show of an entry besides its name: the category its
// name puts it in (and that category's image), and the texts of the Time,
// Type and Size columns.
#ifndef WIN_APP_FILE_KINDS_H
#define WIN_APP_FILE_KINDS_H

#include <cstdint>
#include <string>
#include <string_view>

namespace winapp {

enum class FileCategory { Picture, Music, Video, Document, Archive, Folder, Unknown };

// A folder is Folder; a file goes by the text after the last "." of its
// name, compared without regard to ASCII case; no dot, or an extension no
// list holds, is Unknown.
FileCategory FileCategoryOf(std::string_view name, bool isDirectory);

// The skin image of a category: the 16-pixel form for rows, the 48-pixel
// form for icons.
const char *CategoryIcon(FileCategory category, bool large);

// Local time as "dd/mm/yyyy hh:mm:ss"; a time that cannot be converted
// shows 00/00/0000 -01:-01:-01 rather than a made-up date.
std::string TimeCellText(int64_t secondsSince1970);

// A file's extension with its dot (empty without one); folderText for a
// folder.
std::string TypeCellText(std::string_view name, bool isDirectory, const std::string &folderText);

// A file's size in readable units; a folder shows folderText ("" in the
// vault list, "-" in the computer's lists).
std::string SizeCellText(uint64_t size, bool isDirectory, const std::string &folderText);

} // namespace winapp

#endif
