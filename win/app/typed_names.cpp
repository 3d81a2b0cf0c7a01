#include "win/app/typed_names.h"

#include "app/paths.h"
#include "fs/fs_format.h"
#include "platform/os/file_names.h"

using namespace app;

namespace winapp {

bool IsTypedNameValid(std::string_view name) {
    return os::unsafe_name_reason(name) == nullptr && fs_name_unstorable(name) == nullptr;
}

std::string RenamedName(std::string_view oldName, std::string_view typed, bool isDirectory) {
    std::string name(typed);
    if (isDirectory)
        return name;
    std::string ext = PathExtension(oldName);
    if (ext.empty())
        return name;
    // The name must be longer than the extension: typing ".pdf" for "a.pdf" gives ".pdf.pdf".
    bool hasIt =
        name.size() > ext.size() &&
        EqualIgnoringAsciiCase(std::string_view(name).substr(name.size() - ext.size()), ext);
    return hasIt ? name : name + ext;
}

} // namespace winapp
