// Data exchanged with other programs: the desktop's clipboard and drag and
// drop. Nothing travels eagerly: a program offers a list of targets (MIME
// types such as "text/uri-list", or the desktop's older names such as
// "UTF8_STRING") and renders one only when another program asks for it.
//
// Messages (messages.h) that carry these records point at them with lParam;
// the record lives only for the duration of the SendMessage.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"

namespace ui {

// What a window offers on the clipboard or in a drag. `render` runs on the
// user-interface thread, possibly several times and long after the offer was
// made; it returns nothing to refuse a target.
struct DataOffer {
    std::vector<std::string> targets;
    std::function<std::optional<std::string>(const std::string &target)> render;
};

// Drop actions, as flags.
enum DropAction : unsigned { kDropNone = 0, kDropCopy = 1, kDropMove = 2 };

// WM_DRAGOVER: something is dragged over the window. The answer (LRESULT) is
// the one action the window would take here, kDropNone to refuse (the host
// then shows the no-entry pointer).
struct DragOverInfo {
    Point client;                     // the pointer, in the window's client area
    std::vector<std::string> targets; // what the source offers
    unsigned actions = kDropNone;     // what the source allows (DropAction flags)
    bool fromThisProcess = false;     // the drag started in one of this process's windows
};

// WM_DROPDATA: something was dropped on the window, which had answered
// WM_DRAGOVER with `action` at this point. `target` is the first of the
// window's accepted targets (AcceptDrops) that the source offered, `data` its
// content. The answer is the action taken (kDropNone: nothing was done).
struct DropInfo {
    Point client;
    std::string target;
    std::string data;
    unsigned action = kDropNone;
    bool fromThisProcess = false;
};

} // namespace ui
