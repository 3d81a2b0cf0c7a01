// The message window and the small prompts every other window opens.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/base_wnd.h"
#include "platform/ui/label.h"
#include "win/ui/lookup.h"

namespace vui {

enum MessageKind { kMsgWarning = 1, kMsgSuccess = 2, kMsgError = 3, kMsgQuestion = 4 };

// The image of a kind ("44.png" for unknown kinds).
const char *MessageIcon(int kind);

// The window's size for a text whose lines measure lineSizes, with the
// text padding of the message label: each line is at least 200 wide and
// wraps at 400; the window adds 80 across and 100 down to the text.
struct MessageLayout {
    int textWidth = 0, textHeight = 0;
    int windowWidth = 0, windowHeight = 0;
};
MessageLayout ComputeMessageLayout(const std::vector<ui::Size> &lineSizes, const ui::Rect &padding);

class CMessageWnd : public ui::CBaseDuilibWnd {
  public:
    UINT Show(ui::CWindowWnd *owner, int kind, const std::string &title, const std::string &text,
              const std::string &okText, const std::string &cancelText);
    void Notify(ui::TNotify &msg) override;

  private:
    void SetUp(int kind, const std::string &title, const std::string &text,
               const std::string &okText, const std::string &cancelText);
    ui::CButtonUI *btnOK_ = nullptr;
    ui::CButtonUI *btnCancel_ = nullptr;
};

UINT ShowMessageWarning(ui::CWindowWnd *owner, const std::string &title, const std::string &text,
                        const std::string &okText);
UINT ShowMessageSuccess(ui::CWindowWnd *owner, const std::string &title, const std::string &text,
                        const std::string &okText);
UINT ShowMessageError(ui::CWindowWnd *owner, const std::string &title, const std::string &text,
                      const std::string &okText);
UINT ShowMessageQuestion(ui::CWindowWnd *owner, const std::string &title, const std::string &text,
                         const std::string &okText, const std::string &cancelText);
UINT ShowMessageWarningChoice(ui::CWindowWnd *owner, const std::string &title,
                              const std::string &text, const std::string &okText,
                              const std::string &cancelText);
// Title 901, the text of id, button 902.
UINT ShowMessageWarningId(ui::CWindowWnd *owner, int id);
UINT ShowMessageSuccessId(ui::CWindowWnd *owner, int id);
UINT ShowMessageErrorId(ui::CWindowWnd *owner, int id);

// "%s" of a string-table text filled with arg (the first one only).
std::string FormatUiString(int id, const std::string &arg);

} // namespace vui
