/*
 * Asks what to do when a destination already exists. Show runs the window modally, SetUp fills it
 * from its skin, and Notify closes it with the code that Show returns. The option box closes
 * nothing; it only keeps applyToAll up to date for the caller.
 */
#include "win/ui/exist_prompt.h"

#include <vector>

#include "app/paths.h"
#include "platform/ui/strings.h"
#include "win/ui/message_wnd.h"

using namespace app;

namespace vui {

using namespace ui;

// The code points of a UTF-8 text, each as its bytes (a stray byte alone).
static std::vector<std::string> Characters(const std::string &s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        // Bytes of the form 10xxxxxx continue a character: for C3 A9 the loop takes A9 along and n
        // becomes 2. n starts at 1, so the scan always moves on.
        size_t n = 1;
        while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80)
            ++n;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

std::string PromptName(const std::string &path) {
    std::vector<std::string> chars = Characters(PathFileName(path));
    auto join = [&](size_t from, size_t to) {
        std::string s;
        for (size_t i = from; i < to; ++i)
            s += chars[i];
        return s;
    };
    if (chars.size() <= 24)
        return join(0, chars.size());
    // More than 24 characters are certain here, so the two parts cannot overlap and the
    // subtraction cannot wrap. Of 30 characters, 0 to 9 and 16 to 29 are shown.
    return join(0, 10) + "..." + join(chars.size() - 14, chars.size());
}

void CExistPromptWnd::SetUp(const std::string &path) {
    // The controls exist only once the skin is attached, so the lookups follow it.
    paintManager.AttachDialog(BuildSkin("existPrompt.xml"));
    paintManager.AddNotifier(this);
    btnClose = Need<CButtonUI>(paintManager, "btnClose");
    btnOK_ = Need<CButtonUI>(paintManager, "btnOK");
    btnSkip_ = Need<CButtonUI>(paintManager, "btnSkip");
    btnCancel_ = Need<CButtonUI>(paintManager, "btnCancel");
    optIgnore_ = Need<COptionUI>(paintManager, "optIgnore");
    auto *title = Need<CLabelUI>(paintManager, "txtTitle");
    SetTexts(paintManager, {{"txtTitle", 901},
                            {"btnOK", 902},
                            {"btnSkip", 4203},
                            {"btnCancel", 903},
                            {"optIgnore", 4202}});
    Need<CLabelUI>(paintManager, "txtPrompt")->SetText(FormatUiString(4201, PromptName(path)));
    for (CControlUI *white :
         std::initializer_list<CControlUI *>{btnOK_, btnCancel_, btnSkip_, title})
        white->SetTextColor(0x00FFFFFF);
    SetWindowTitle(GetHWND(), LoadUiString(901));
}

UINT CExistPromptWnd::Show(CWindowWnd *owner, const std::string &path) {
    // A tick from an earlier conflict must not carry over when the window object is shown again.
    applyToAll = false;
    return RunModal(owner, [&] { SetUp(path); });
}

void CExistPromptWnd::Notify(TNotify &msg) {
    if (msg.type == notify::kClick && msg.sender == btnOK_)
        Close(kPromptReplace);
    else if (msg.type == notify::kClick && msg.sender == btnSkip_)
        Close(kPromptSkip);
    else if (msg.type == notify::kClick && msg.sender == btnCancel_)
        Close(kPromptCancel);
    else if (msg.type == notify::kSelectChanged && msg.sender == optIgnore_)
        applyToAll = optIgnore_->IsSelected();
    // The base class sees every notification, btnClose's click included, which no branch above
    // handles.
    CBaseDuilibWnd::Notify(msg);
}

} // namespace vui
