// The desktop's ways of passing files between programs, on the clipboard
// and in drags: lists of file addresses, and the statement whether they
// were copied or cut.
//
//   text/uri-list                   one address a line, CRLF (LF accepted),
//                                   lines starting with '#' are comments
//   x-special/gnome-copied-files    first line "copy" or "cut", then one
//                                   address a line
//   application/x-kde-cutselection  "1" beside a uri-list: it was cut
//
// Only file:// addresses of this computer (no host, or "localhost") name
// files here; any other address is ignored. Names are never cut to a
// fixed length.
#ifndef PLATFORM_OS_DESKTOP_FILES_H
#define PLATFORM_OS_DESKTOP_FILES_H

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

inline constexpr char kUriListTarget[] = "text/uri-list";
inline constexpr char kCopiedFilesTarget[] = "x-special/gnome-copied-files";
inline constexpr char kKdeCutTarget[] = "application/x-kde-cutselection";

// "file:///home/me/a%20b.txt" for "/home/me/a b.txt": every byte but the
// unreserved ones and '/' percent-encoded. path is absolute.
std::string FileUriOf(std::string_view path);
// The absolute path a file address names, percent-decoded; nothing for
// another scheme, another host, a relative path, a bad escape or an escape
// that would put a NUL or a separator into a name.
std::optional<std::string> PathOfFileUri(std::string_view uri);

// The paths of a uri-list, in order; comments, blank lines and addresses
// that are not files are left out.
std::vector<std::string> PathsOfUriList(std::string_view text);
// A uri-list of paths: one address a line, each ended by CRLF.
std::string UriListOf(const std::vector<std::string> &paths);
// The copied-files content: "copy" or "cut", then the addresses, one a line.
std::string CopiedFilesOf(bool cut, const std::vector<std::string> &paths);

// Files another program offers, and whether it cut them.
struct DesktopFiles {
    bool cut = false;
    std::vector<std::string> paths;
};

// Whether the targets may carry desktop files: the copied-files target, or
// a uri-list with the cut marker. A bare uri-list says neither copy nor cut
// (it is what text editors and browsers offer for links), so it is not
// taken as files.
bool OffersDesktopFiles(const std::vector<std::string> &targets);

// Reads the files from an offer: `read` gives a target's content (nothing
// when it is not offered). Nothing when the offer holds no file statement
// or its statement is neither copy nor cut.
using ReadTarget = std::function<std::optional<std::string>(const std::string &target)>;
std::optional<DesktopFiles> ReadDesktopFiles(const std::vector<std::string> &targets,
                                             const ReadTarget &read);

} // namespace os

#endif
