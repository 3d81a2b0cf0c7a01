#include "win/ui/kept_copy_wnd.h"

#include "platform/ui/strings.h"
#include "win/ui/lookup.h"
#include "win/ui/message_wnd.h"
#include "win/ui/strings/string_ids.h"

using namespace app;

namespace vui {

using namespace ui;

// The window's results, one per answer; IDCLOSE (8) is the close button's.
enum : UINT { kResultWriteBack = 101, kResultOpenVault = 102, kResultKeepBoth = 103 };

void CKeptCopyWnd::SetUp(const std::string &copyPath) {
    paintManager.AttachDialog(BuildSkin("keptCopyPrompt.xml"));
    paintManager.AddNotifier(this);
    btnClose = Need<CButtonUI>(paintManager, "btnClose");
    btnWriteBack_ = Need<CButtonUI>(paintManager, "btnWriteBack");
    btnOpenVault_ = Need<CButtonUI>(paintManager, "btnOpenVault");
    btnKeepBoth_ = Need<CButtonUI>(paintManager, "btnKeepBoth");
    SetTexts(paintManager, {{"txtTitle", strings::kProductName},
                            {"btnWriteBack", strings::kWriteBack},
                            {"btnOpenVault", strings::kOpenVaultVersion},
                            {"btnKeepBoth", strings::kKeepBoth}});
    Need<CLabelUI>(paintManager, "txtPrompt")
        ->SetText(FormatUiString(kMsgKeptCopyQuestion, copyPath));
    SetWindowTitle(GetHWND(), LoadUiString(strings::kProductName));
}

KeptCopyChoice CKeptCopyWnd::Ask(CWindowWnd *owner, const std::string &copyPath) {
    switch (RunModal(owner, [&] { SetUp(copyPath); })) {
    case kResultWriteBack:
        return KeptCopyChoice::WriteBack;
    case kResultOpenVault:
        return KeptCopyChoice::OpenVaultVersion;
    case kResultKeepBoth:
        return KeptCopyChoice::KeepBoth;
    // Any other result, such as the close button's 8, counts as Cancel, so only an explicit answer
    // picks an action.
    default:
        return KeptCopyChoice::Cancel;
    }
}

void CKeptCopyWnd::Notify(TNotify &msg) {
    if (msg.type == notify::kClick && msg.sender == btnWriteBack_)
        Close(kResultWriteBack);
    else if (msg.type == notify::kClick && msg.sender == btnOpenVault_)
        Close(kResultOpenVault);
    else if (msg.type == notify::kClick && msg.sender == btnKeepBoth_)
        Close(kResultKeepBoth);
    // Reached after the three answers too; a click on btnClose has no branch above and is left to
    // the base class.
    CBaseDuilibWnd::Notify(msg);
}

} // namespace vui
