#include "win/ui/position_wnd.h"

#include "app/paths.h"
#include "platform/ui/list.h"
#include "platform/ui/strings.h"
#include "win/ui/strings/string_ids.h"

using namespace app;
using namespace backup;

namespace vui {

using namespace ui;

UINT CPositionWnd::Show(CWindowWnd *owner) {
    return RunModal(owner, [this] { SetUp(); });
}

void CPositionWnd::SetUp() {
    paintManager.AttachDialog(BuildSkin("positionSkin.xml"));
    paintManager.AddNotifier(this);
    btnClose = Need<CButtonUI>(paintManager, "btnClose");
    cbRecoverPos_ = Need<CComboUI>(paintManager, "cbRecoverPos");
    optAutoRecover_ = Need<COptionUI>(paintManager, "optAutoRecover");
    txtCount_ = Need<CLabelUI>(paintManager, "txtCount");
    auto *cbInstallPos = Need<CComboUI>(paintManager, "cbInstallPos");
    for (const char *name : {"btnUp", "btnDown", "btnOK", "btnCancel"})
        Need<CButtonUI>(paintManager, name);
    SetTexts(paintManager, {{"txtTitle", strings::kPositionTitle},
                            {"txtRecoverPos", strings::kPositionBackups},
                            {"optAutoRecover", strings::kPositionRetention},
                            {"txtInstallPos", strings::kPositionInstall},
                            {"btnOK", strings::kPositionConfirm},
                            {"btnCancel", strings::kPositionCancel},
                            {"txtCountUnit", strings::kPositionCopies}});
    SetWindowTitle(GetHWND(), LoadUiString(strings::kPositionTitle));
    for (int id : {strings::kPositionDocuments, strings::kPositionAppData}) {
        auto *item = new CListLabelElementUI;
        item->ApplyAttributeList("align=\"right\" ");
        item->SetText(LoadUiString(static_cast<UINT>(id)));
        cbRecoverPos_->Add(item);
    }
    auto *none = new CListLabelElementUI;
    none->SetText(LoadUiString(strings::kPositionNone));
    cbInstallPos->Add(none);
    cbInstallPos->SelectItem(0, false);
    cbInstallPos->SetEnabled(false); // there is nothing to install

    model_.Load(store_);
    cbRecoverPos_->SelectItem(model_.location, false);
    optAutoRecover_->Selected(model_.retention, false);
    ShowCount();
    ShowLocationTip();
}

void CPositionWnd::ShowCount() {
    txtCount_->SetText(std::to_string(model_.count));
}

// Location 1 shows the application data folder and any other value the documents folder, each
// joined with the backup base name.
void CPositionWnd::ShowLocationTip() {
    const std::string &folder = model_.location == 1 ? folders_.appData : folders_.documents;
    cbRecoverPos_->SetToolTip(JoinPath(folder, kBackupBaseName));
}

void CPositionWnd::Notify(TNotify &msg) {
    const NotifyRoute routes[] = {
        {notify::kItemSelect, "cbRecoverPos",
         [this](TNotify &) {
             // Anything but row 1, no selection included, becomes 0, so the location stays within
             // the two rows.
             model_.location = cbRecoverPos_->GetCurSel() == 1 ? 1 : 0;
             ShowLocationTip();
         }},
        {notify::kSelectChanged, "optAutoRecover",
         [this](TNotify &) { model_.SetRetention(store_, optAutoRecover_->IsSelected()); }},
        {notify::kClick, "btnUp",
         [this](TNotify &) {
             model_.Up();
             ShowCount();
         }},
        {notify::kClick, "btnDown",
         [this](TNotify &) {
             model_.Down();
             ShowCount();
         }},
        {notify::kClick, "btnOK",
         [this](TNotify &) {
             // Save comes before Close; the Cancel route closes without it, dropping a changed
             // location or count.
             model_.Save(store_);
             Close(IDOK);
         }},
        {notify::kClick, "btnCancel", [this](TNotify &) { Close(IDCANCEL); }},
    };
    if (RouteNotify(routes, msg))
        return;
    CBaseDuilibWnd::Notify(msg);
}

} // namespace vui
