#include "win/ui/message_wnd.h"

#include <algorithm>

#include "platform/ui/canvas.h"
#include "platform/ui/strings.h"
#include "win/ui/strings/string_ids.h"

namespace vui {

using namespace ui;

const char *MessageIcon(int kind) {
    switch (kind) {
    case kMsgSuccess:
        return "43.png";
    case kMsgError:
        return "45.png";
    case kMsgQuestion:
        return "question.png";
    // kMsgWarning has no case of its own and takes this image too.
    default:
        return "44.png";
    }
}

MessageLayout ComputeMessageLayout(const std::vector<Size> &lineSizes, const Rect &padding) {
    const int across = padding.left + padding.right;
    const int wrapWidth = 400 - across;
    MessageLayout m;
    for (const Size &line : lineSizes) {
        m.textWidth = std::max(m.textWidth, std::clamp(line.cx + across, 200, 400));
        // Division rounded up; a line of width 0 still counts as one row.
        int rows = std::max(1, (line.cx + wrapWidth - 1) / wrapWidth);
        m.textHeight += rows * line.cy + padding.top + padding.bottom;
    }
    // Matters for an empty list of lines, since the clamp above already gives each line at least
    // 200.
    m.textWidth = std::max(m.textWidth, 200);
    m.textHeight = std::max(m.textHeight, padding.left);
    m.windowWidth = m.textWidth + 80;
    m.windowHeight = m.textHeight + 100;
    return m;
}

// Returns at least one line: an empty text gives one empty line, and "a\n" gives "a" and an empty
// line, so a trailing line break adds height.
static std::vector<std::string> SplitLines(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        lines.push_back(
            text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos)
            return lines;
        start = nl + 1;
    }
}

void CMessageWnd::SetUp(int kind, const std::string &title, const std::string &text,
                        const std::string &okText, const std::string &cancelText) {
    // The skin has to be attached before the Need calls, which look its controls up through the
    // paint manager.
    CControlUI *root = BuildSkin("messageWndSkin.xml");
    paintManager.AttachDialog(root);
    paintManager.AddNotifier(this);
    btnClose = Need<CButtonUI>(paintManager, "btnClose");
    btnOK_ = Need<CButtonUI>(paintManager, "btnOK");
    btnCancel_ = Need<CButtonUI>(paintManager, "btnCancel");
    auto *txtMsg = Need<CLabelUI>(paintManager, "txtMsg");
    auto *hLayoutTxt = Need<CControlUI>(paintManager, "hLayoutTxt");
    auto *ctTxt = Need<CControlUI>(paintManager, "ctTxt");

    Need<CLabelUI>(paintManager, "txtTitel")->SetText(title);
    SetWindowTitle(GetHWND(), title);
    txtMsg->SetFont(1);
    txtMsg->SetText(text);
    btnOK_->SetText(okText);
    btnCancel_->SetText(cancelText);
    // An empty cancelText means a message with the OK button alone.
    Need<CControlUI>(paintManager, "hLayoutCancel")->SetVisible(!cancelText.empty());
    txtMsg->SetBkImage("file='" + std::string(MessageIcon(kind)) + "' dest='2,2,26,26'");

    // Must be the font given to txtMsg above, or the measured sizes would not match the text
    // drawn.
    FontSpec font = paintManager.GetFont(1);
    std::vector<Size> sizes;
    for (const std::string &line : SplitLines(text)) {
        // An empty line is measured as a space so that it counts with the height of a row.
        TextLayout layout(line.empty() ? " " : line, font, kTextSingleLine, -1);
        sizes.push_back(layout.PixelSize());
    }
    MessageLayout m = ComputeMessageLayout(sizes, txtMsg->GetTextPadding());
    hLayoutTxt->SetFixedHeight(m.textHeight);
    ctTxt->SetFixedWidth(m.textWidth);
    paintManager.SetInitSize({m.windowWidth, m.windowHeight});
}

UINT CMessageWnd::Show(CWindowWnd *owner, int kind, const std::string &title,
                       const std::string &text, const std::string &okText,
                       const std::string &cancelText) {
    // Capturing by reference works because the arguments live until RunModal returns, which is
    // after the window has closed.
    return RunModal(owner, [&] { SetUp(kind, title, text, okText, cancelText); });
}

// Only OK and Cancel are decided here; the close button is left to the base class, which gets the
// message in either case.
void CMessageWnd::Notify(TNotify &msg) {
    if (msg.type == notify::kClick && msg.sender == btnOK_)
        Close(IDOK);
    else if (msg.type == notify::kClick && msg.sender == btnCancel_)
        Close(IDCANCEL);
    CBaseDuilibWnd::Notify(msg);
}

static UINT ShowKind(CWindowWnd *owner, int kind, const std::string &title, const std::string &text,
                     const std::string &okText, const std::string &cancelText) {
    // Lives on the stack for one modal run; unlike the pop-up menu, this class must not delete
    // itself.
    CMessageWnd wnd;
    return wnd.Show(owner, kind, title, text, okText, cancelText);
}

UINT ShowMessageWarning(CWindowWnd *owner, const std::string &title, const std::string &text,
                        const std::string &okText) {
    return ShowKind(owner, kMsgWarning, title, text, okText, "");
}

UINT ShowMessageSuccess(CWindowWnd *owner, const std::string &title, const std::string &text,
                        const std::string &okText) {
    return ShowKind(owner, kMsgSuccess, title, text, okText, "");
}

UINT ShowMessageError(CWindowWnd *owner, const std::string &title, const std::string &text,
                      const std::string &okText) {
    return ShowKind(owner, kMsgError, title, text, okText, "");
}

// Callers should test for IDOK: the window can also be closed without either button, and that need
// not give IDCANCEL.
UINT ShowMessageQuestion(CWindowWnd *owner, const std::string &title, const std::string &text,
                         const std::string &okText, const std::string &cancelText) {
    return ShowKind(owner, kMsgQuestion, title, text, okText, cancelText);
}

UINT ShowMessageWarningChoice(CWindowWnd *owner, const std::string &title, const std::string &text,
                              const std::string &okText, const std::string &cancelText) {
    return ShowKind(owner, kMsgWarning, title, text, okText, cancelText);
}

UINT ShowMessageWarningId(CWindowWnd *owner, int id) {
    return ShowMessageWarning(owner, LoadUiString(strings::kProductName), LoadUiString(id),
                              LoadUiString(strings::kConfirm));
}

UINT ShowMessageSuccessId(CWindowWnd *owner, int id) {
    return ShowMessageSuccess(owner, LoadUiString(strings::kProductName), LoadUiString(id),
                              LoadUiString(strings::kConfirm));
}

UINT ShowMessageErrorId(CWindowWnd *owner, int id) {
    return ShowMessageError(owner, LoadUiString(strings::kProductName), LoadUiString(id),
                            LoadUiString(strings::kConfirm));
}

// Plain replacement, not printf formatting: the inserted text is not scanned again, so "Delete
// %s?" with "50%s" gives "Delete 50%s?". A text without "%s" comes back unchanged and arg is
// dropped.
std::string FormatUiString(int id, const std::string &arg) {
    std::string text = LoadUiString(id);
    size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, arg);
    return text;
}

} // namespace vui
