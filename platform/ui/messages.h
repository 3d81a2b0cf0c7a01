// Window message numbers, window results and key codes.
//
// The numbers are the ones the program's windows and workers exchange, so that
// a message named by its number in one window means the same in every other.
// Custom messages of the program start at WM_USER (1024).
#pragma once

#include <cstdint>

namespace ui {

using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HWND = std::uintptr_t; // 0 is "no window"; handles are never reused

// Window messages the toolkit itself sends or understands.
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005; // wParam: SIZE_ kind; lParam: client width, height
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_PAINT = 0x000F; // wParam: the Canvas* to draw on
inline constexpr UINT WM_CLOSE = 0x0010; // wParam: the window result
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_SHOWWINDOW = 0x0018; // wParam: 1 shown, 0 hidden
// The press in progress is over without a release (a drag took the pointer):
// no control stays captured or held, and no click follows.
inline constexpr UINT WM_CANCELMODE = 0x001F;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_NCHITTEST = 0x0084;  // lParam: screen x, y (signed 16 bits each)
inline constexpr UINT WM_GETDLGCODE = 0x0087; // result: DLGC_WANTCHARS when the focus takes text
inline constexpr UINT WM_KEYDOWN = 0x0100;    // wParam: virtual key; lParam: MK_ modifier flags
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_UNICHAR = 0x0109; // wParam: one committed code point
// The input method's composing (not yet committed) text: lParam points to it
// (const char *, UTF-8, valid during the call; empty when composing ends),
// wParam is the composing caret in code points.
inline constexpr UINT WM_IME_COMPOSITION = 0x010F;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;     // wParam: timer id
inline constexpr UINT WM_MOUSEMOVE = 0x0200; // lParam: client x, y; wParam: MK_ flags
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A; // wParam high word: signed delta, 120 a notch
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
// Clipboard (data_exchange.h). WM_DESTROYCLIPBOARD goes to the window that
// owned the clipboard when another owner (another program, or another
// OwnClipboard call) takes it; WM_CLIPBOARDUPDATE to every window that
// watches the clipboard, when its owner or content changes.
inline constexpr UINT WM_DESTROYCLIPBOARD = 0x0307;
inline constexpr UINT WM_CLIPBOARDUPDATE = 0x031D;
// Drag and drop (data_exchange.h); the toolkit's own numbers.
inline constexpr UINT WM_DRAGOVER = 0x0380; // lParam: const DragOverInfo*; result: DropAction
// The drag left the window, was cancelled, or was dropped on it without
// WM_DROPDATA (refused, or no accepted target offered): every hover ends
// with exactly one of WM_DRAGLEAVE and WM_DROPDATA.
inline constexpr UINT WM_DRAGLEAVE = 0x0381;
inline constexpr UINT WM_DROPDATA = 0x0382; // lParam: const DropInfo*; result: DropAction taken
inline constexpr UINT WM_DRAGEND = 0x0383;  // to the drag's source window; wParam: DropAction taken
                                            // (kDropNone: cancelled or refused)
inline constexpr UINT WM_USER = 0x0400;

// WM_SYSCOMMAND commands.
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_RESTORE = 0xF120;

// WM_SIZE kinds: the window's state once it has its new size.
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;

// WM_GETDLGCODE results.
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;

// WM_NCHITTEST results.
inline constexpr LRESULT HTNOWHERE = 0;
inline constexpr LRESULT HTCLIENT = 1;
inline constexpr LRESULT HTCAPTION = 2;

// Window results of modal windows.
inline constexpr UINT IDOK = 1;
inline constexpr UINT IDCANCEL = 2;
inline constexpr UINT IDCLOSE = 8;
// A modal run that produced no result: the window could not open (it did not
// exist, or its skin lacks a control it needs) or was destroyed without a close.
inline constexpr UINT kNoResult = 0;

// Window styles (kept as bits; the hosts decide what they mean on screen).
inline constexpr std::uint32_t WS_CAPTION = 0x00C00000;
inline constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr std::uint32_t WS_MAXIMIZEBOX = 0x00010000;

// Mouse key-state flags carried in wParam of mouse messages.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_ALT = 0x0020; // not a Win32 flag; Alt rides along for the hosts

// Virtual keys.
inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
inline constexpr UINT VK_MENU = 0x12;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_PRIOR = 0x21;
inline constexpr UINT VK_NEXT = 0x22;
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_DELETE = 0x2E;
inline constexpr UINT VK_F2 = 0x71;
inline constexpr UINT VK_F4 = 0x73;
inline constexpr UINT VK_F12 = 0x7B;
// Letters and digits are their upper-case ASCII codes ('A' = 0x41, '0' = 0x30).

inline constexpr LPARAM MakeLParam(int lo, int hi) {
    return static_cast<LPARAM>((static_cast<std::uint32_t>(hi & 0xffff) << 16) |
                               static_cast<std::uint32_t>(lo & 0xffff));
}
inline constexpr int LParamX(LPARAM l) {
    return static_cast<std::int16_t>(l & 0xffff);
}
inline constexpr int LParamY(LPARAM l) {
    return static_cast<std::int16_t>((l >> 16) & 0xffff);
}

} // namespace ui
