// The notification type texts. The program's windows compare against these
// texts, so every control raises its notifications through these constants and
// never through a literal of its own.
#pragma once

#include <string_view>

namespace ui::notify {

inline constexpr std::string_view kClick = "click";
inline constexpr std::string_view kTextChanged = "textchanged";
inline constexpr std::string_view kSetFocus = "setfocus";
inline constexpr std::string_view kKillFocus = "killfocus";
inline constexpr std::string_view kSelectChanged = "selectchanged";
inline constexpr std::string_view kItemSelect = "itemselect";
inline constexpr std::string_view kItemClick = "itemclick";
inline constexpr std::string_view kItemDbClick = "itemdbclick";
inline constexpr std::string_view kItemActivate = "itemactivate";
inline constexpr std::string_view kMouseEnter = "mouseenter";
inline constexpr std::string_view kMouseLeave = "mouseleave";
inline constexpr std::string_view kLink = "link";
inline constexpr std::string_view kReturn = "return";
inline constexpr std::string_view kDropDown = "dropdown";
inline constexpr std::string_view kWindowInit = "windowinit";
inline constexpr std::string_view kTimer = "timer";

} // namespace ui::notify
