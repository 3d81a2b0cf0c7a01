/*
 * Shows the about window and, from a link in it, the agreement window. Show hands SetUp to
 * RunModal, which builds the skin, looks up its controls and fills in the texts of the current
 * language. Notify then acts on the two links and passes each message on to the base class.
 */
#include "win/ui/about_wnds.h"

#include <regex>

#include "platform/os/launch.h"
#include "platform/ui/resources.h"
#include "platform/ui/richedit.h"
#include "platform/ui/strings.h"
#include "win/ui/strings/string_ids.h"

namespace vui {

using namespace ui;

namespace {

// The address behind the maker's link: the target of the link markup
// "{a target}...{/a}" in string 3802.
std::string LinkTarget(const std::string &markup) {
    // Static, so the pattern is compiled once. The group takes one or more characters up to the
    // closing brace: "{a page}Open{/a}" gives "page", while text without such markup gives an
    // empty string, which Notify takes as nothing to launch.
    static const std::regex target(R"(\{a ([^}]+)\})");
    std::smatch m;
    return std::regex_search(markup, m, target) ? m[1].str() : std::string();
}
} // namespace

std::string AgreementTitle() {
    return IsChineseUi() ? "软件服务协议" : "SOFTWARE SERVICE AGREEMENT";
}

std::string AgreementText() {
    // The agreement is a fixed text of the program, embedded per language.
    std::span<const std::uint8_t> bytes =
        FindResource("AGREEMENT", IsChineseUi() ? kLangChinese : kLangEnglish);
    // The resource is copied byte for byte; an empty one gives an empty text.
    return std::string(bytes.begin(), bytes.end());
}

void CAboutWnd::SetUp() {
    // The skin must be attached before the Need lookups, which search the paint manager for its
    // controls by name.
    paintManager.AttachDialog(BuildSkin("aboutSkin.xml"));
    paintManager.AddNotifier(this);
    btnClose = Need<CButtonUI>(paintManager, "btnClose");
    txtAgreement_ = Need<CLabelUI>(paintManager, "txtAgreement");
    txtAddr_ = Need<CLabelUI>(paintManager, "txtAddr");
    btnOK_ = Need<CButtonUI>(paintManager, "btnOK");
    Need<CLabelUI>(paintManager, "txtTitle")->SetText(LoadUiString(strings::kAboutTitle));
    Need<CLabelUI>(paintManager, "txtCopyright")->SetText(LoadUiString(strings::kCopyright));
    txtAgreement_->SetText(LoadUiString(strings::kAboutAgreementLink));
    txtAddr_->SetText(LoadUiString(strings::kAboutWebLink));
    btnOK_->SetText(LoadUiString(strings::kAboutConfirm));
    btnOK_->SetTextColor(0x00FFFFFF);
    btnOK_->SetVisible(false); // closed with its close button
    // The title is set twice: on the skin's own label above and here on the window itself.
    SetWindowTitle(GetHWND(), LoadUiString(strings::kAboutTitle));
}

UINT CAboutWnd::Show(CWindowWnd *owner) {
    return RunModal(owner, [this] { SetUp(); });
}

void CAboutWnd::Notify(TNotify &msg) {
    // Links are told apart by their sender. The agreement opens with this window as its owner, on
    // top of it.
    if (msg.type == notify::kLink && msg.sender == txtAgreement_) {
        ShowAgreement(this);
    } else if (msg.type == notify::kLink && msg.sender == txtAddr_) {
        std::string address = LinkTarget(LoadUiString(strings::kAboutWebLink));
        if (!address.empty())
            os::launch_address(address, nullptr);
    } else if (msg.type == notify::kClick && msg.sender == btnOK_) {
        Close(IDOK);
    }
    // Reached after the handled cases as well, so the base class sees each message, including the
    // click that has just called Close.
    CBaseDuilibWnd::Notify(msg);
}

void CAgreementWnd::SetUp() {
    paintManager.AttachDialog(BuildSkin("agreementSkin.xml"));
    paintManager.AddNotifier(this);
    btnClose = Need<CButtonUI>(paintManager, "btnClose");
    // The same string goes to the label and the window title. The dash is followed directly by the
    // agreement's title, with no space between.
    std::string title = "Corvane Vaultline -" + AgreementTitle();
    Need<CLabelUI>(paintManager, "txtTitle")->SetText(title);
    Need<CLabelUI>(paintManager, "txtAgreementTitle")->SetText(AgreementTitle());
    auto *text = Need<CRichEditUI>(paintManager, "txtAgreement");
    text->SetText(AgreementText());
    SetWindowTitle(GetHWND(), title);
}

UINT CAgreementWnd::Show(CWindowWnd *owner) {
    return RunModal(owner, [this] { SetUp(); });
}

UINT ShowAbout(CWindowWnd *owner) {
    // The window is a local object, so it must be finished with when Show returns; only the result
    // code outlives it.
    CAboutWnd wnd;
    return wnd.Show(owner);
}

UINT ShowAgreement(CWindowWnd *owner) {
    CAgreementWnd wnd;
    return wnd.Show(owner);
}

} // namespace vui
