// The desktop's file lists (uri-list, copied-files), as any other program
// may put them on the clipboard or in a drop, read by the desktop program.
// Invariants: every path read is absolute and holds no NUL; a path's
// address reads back as the path; the lists the program itself writes read
// back as the paths and the statement it wrote.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/os/desktop_files.h"

using namespace os;

namespace {

void check(bool ok) {
    if (!ok)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    const std::vector<std::string> paths = PathsOfUriList(text);
    for (const std::string &p : paths) {
        check(!p.empty() && p[0] == '/');
        check(p.find('\0') == std::string::npos);
        check(PathOfFileUri(FileUriOf(p)) == p);
    }
    check(PathsOfUriList(UriListOf(paths)) == paths);

    // The same text offered as copied files, and the program's own offer.
    auto read = [&](const std::string &target) -> std::optional<std::string> {
        if (target == kCopiedFilesTarget)
            return text;
        return std::nullopt;
    };
    std::optional<DesktopFiles> offered = ReadDesktopFiles({kCopiedFilesTarget}, read);
    if (offered) {
        for (const std::string &p : offered->paths)
            check(!p.empty() && p[0] == '/');
        const std::string own = CopiedFilesOf(offered->cut, offered->paths);
        std::optional<DesktopFiles> back = ReadDesktopFiles(
            {kCopiedFilesTarget}, [&](const std::string &) { return std::optional(own); });
        check(back && back->cut == offered->cut && back->paths == offered->paths);
    }
    return 0;
}
