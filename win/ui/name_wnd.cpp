#include "win/ui/name_wnd.h"

#include "platform/ui/strings.h"
#include "win/ui/strings/string_ids.h"

namespace vui {

using namespace ui;

namespace {
constexpr Color kTyped = 0xFF000000;
constexpr Color kHint = 0xFFD2D2D2;
} // namespace

void CNewFileWnd::SetUp() {
    paintManager.AttachDialog(BuildSkin("newFileSkin.xml"));
    paintManager.AddNotifier(this);
    btnClose = Need<CButtonUI>(paintManager, "btnClose");
    edtName_ = Need<CEditUI>(paintManager, "edtName");
    btnOK_ = Need<CButtonUI>(paintManager, "btnOK");
    btnCancel_ = Need<CButtonUI>(paintManager, "btnCancel");
    SetTexts(paintManager, {{"txtTitle", strings::kProductName},
                            {"btnOK", strings::kConfirm},
                            {"btnCancel", strings::kCancel}});
    SetWindowTitle(GetHWND(), LoadUiString(strings::kProductName));
    btnOK_->SetTextColor(0xFFFFFFFF);
    edtName_->SetText(placeholder_);
    edtName_->SetTextColor(kHint);
    showingPlaceholder_ = true;
}

// The hint is stored first because SetUp reads it during RunModal. enteredName_ is not cleared
// here, so use a new object for each question, as AskForName does.
UINT CNewFileWnd::Show(CWindowWnd *owner, const std::string &placeholder) {
    placeholder_ = placeholder;
    return RunModal(owner, [this] { SetUp(); });
}

void CNewFileWnd::Placeholder(bool focused) {
    // The flag decides, not the field's text, so coming back to a field with typed text does not
    // erase it.
    if (focused && showingPlaceholder_) {
        edtName_->SetText("");
        edtName_->SetTextColor(kTyped);
        showingPlaceholder_ = false;
    } else if (!focused && edtName_->GetText().empty()) {
        showingPlaceholder_ = true;
        edtName_->SetText(placeholder_);
        edtName_->SetTextColor(kHint);
    }
}

void CNewFileWnd::Notify(TNotify &msg) {
    if (msg.sender == edtName_ && msg.type == notify::kSetFocus)
        Placeholder(true);
    else if (msg.sender == edtName_ && msg.type == notify::kKillFocus)
        Placeholder(false);
    else if (msg.sender == edtName_ && msg.type == notify::kTextChanged)
        enteredName_ = edtName_->GetText();
    else if (msg.sender == edtName_ && msg.type == notify::kReturn)
        Close(IDOK);
    else if (msg.type == notify::kClick && msg.sender == btnOK_)
        Close(IDOK);
    else if (msg.type == notify::kClick && msg.sender == btnCancel_)
        Close(IDCANCEL);
    CBaseDuilibWnd::Notify(msg);
}

// Writes *name only on OK and leaves it alone otherwise. The name can be empty even then.
bool AskForName(CWindowWnd *owner, int placeholderId, std::string *name) {
    CNewFileWnd wnd;
    if (wnd.Show(owner, LoadUiString(static_cast<UINT>(placeholderId))) != IDOK)
        return false;
    *name = wnd.EnteredName();
    return true;
}

} // namespace vui
