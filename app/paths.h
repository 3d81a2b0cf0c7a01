// Path helpers for both sides: computer paths and vault paths. Both "/"
// and "\" count as separators; joins always use "/".
#ifndef APP_PATHS_H
#define APP_PATHS_H

#include <string>
#include <string_view>
#include <vector>

namespace app {

// dir + "/" + name, without doubling a separator that dir already ends in.
std::string JoinPath(std::string_view dir, std::string_view name);
// The text after the last separator; the whole path when there is none.
std::string PathFileName(std::string_view path);
// The text before the last separator; empty when there is none.
std::string PathParent(std::string_view path);
// From the last "." of the file name to the end, the dot included; empty
// when the file name has no dot.
std::string PathExtension(std::string_view path);
// The non-empty components of a path ("a//b/" -> "a", "b").
std::vector<std::string_view> PathComponents(std::string_view path);
// 0 when a and b name the same path: the same components, case-sensitively
// (a computer's file names differ by case). Separators may differ and
// trailing ones do not count; "ab/c" and "a/bc" are different paths.
int IsSamePath(std::string_view a, std::string_view b);
// true when a and b are equal apart from ASCII letter case (the rule of
// vault names and of the settings' values).
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);
// true when inner is outer itself or lies below it, component by
// component; fold_case compares ASCII letters without regard to case, as
// vault names do.
bool IsPathAtOrBelow(std::string_view inner, std::string_view outer, bool fold_case);

} // namespace app

#endif
