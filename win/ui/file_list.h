// The program's file lists, on the toolkit's list: the vault pane's list
// (three views, the home view with its "Drive" icon, search) and the list of
// the select-file window. Both take their rows from themselves as the list's
// data source, so only the rows in view exist as controls however many
// entries a folder holds.
//
// The selection lives in the entries' `selected` marks and follows the
// rules of SelectionRules (win/app/selection.h); the toolkit's own single
// selection is not used. The lists tell their owner window what happened
// with the messages of pane_messages.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/side_tree.h"
#include "platform/ui/list.h"
#include "win/app/selection.h"
#include "win/app/vault_navigation.h"
#include "win/app/vault_search.h"
#include "win/ui/lookup.h"
#include "win/ui/pane_messages.h"

namespace vui {

struct ColumnWidths {
    int name, time, type, size;
};

class CFileListUI : public ui::CListUI, public ui::IListDataSource {
  public:
    enum View { kDetails = 0, kList = 1, kIcons = 2 };
    static constexpr int kIconWidth = 60, kIconRowHeight = 70;

    CFileListUI(winapp::SelectionRules::Kind kind, HWND owner, ColumnWidths widths);

    // The header's texts in the current language (and the cells that use it).
    void ApplyTexts();
    int GetView() const { return view_; }

    // Selection, by the entries' marks.
    int CountSelected() const { return rules_.CountSelected(); }
    bool HasSelection() const { return rules_.HasSelection(); }
    std::vector<app::FileEntry *> SelectedEntries() const { return rules_.Selected(); }
    const std::vector<app::FileEntry *> &Rows() const { return rules_.Rows(); }
    void SelectAll();
    void ClearSelection();
    // Selects the first entry named `name` (ASCII case aside) alone and
    // scrolls to it; false when there is none.
    bool SelectByName(const std::string &name);

    // A row or icon of entry `index` got a mouse event.
    void OnItemEvent(int index, ui::TEventUI &e);
    // The navigation keys move the selection by the rules of SelectionRules
    // (Shift extends it) and keep the row reached in view; other keys are
    // the toolkit list's.
    void DoEvent(ui::TEventUI &e) override;

    // ---- something dragged over the list ------------------------------------
    // The entry whose row or icon is at p (window client coordinates); -1
    // over empty space or outside the list.
    int EntryAt(ui::Point p) const;
    // The row drawn as the drop's target (-1 none).
    void SetDropHover(int index);
    int DropHover() const { return dropHover_; }

    // ---- the data source ---------------------------------------------------
    int GetRowCount() override;
    int GetRowHeight(int index, int itemHeight) override;
    std::unique_ptr<ui::CControlUI> ComposeRow(int index) override;

    void SetPos(const ui::Rect &rc) override;
    // What a row shows of an entry.
    virtual bool ShowsHome() const { return false; }
    // What follows the name, in grey: where a search result lies ("" none).
    virtual std::string RowHint(const app::FileEntry &) const { return {}; }
    virtual std::string FolderSizeText() const { return "-"; }
    std::string FolderTypeText() const;

  protected:
    // Shows these entries (not owned) as the rows, nothing selected.
    void ShowRows(std::vector<app::FileEntry *> rows, View view);
    // The marks changed: the rows are drawn again.
    void Redraw();
    int IconsPerRow() const;

    // What the owning window hears about.
    virtual void OnItemClick(int index) = 0;
    virtual void OnItemDoubleClick(int index) = 0;
    virtual void OnContextMenu(ui::Point screen) = 0;
    virtual void OnPressedInList() {}
    // The selection was dragged out of a row (SelectionRules' rule).
    virtual void OnDragOut() {}
    // A press on empty space that the list gives itself after navigating.
    static constexpr ui::WPARAM kAfterNavigating = 102425;
    void PressAfterNavigating();

    HWND owner_;
    winapp::SelectionRules rules_;
    View view_ = kDetails;

  private:
    bool OnBodyEvent(ui::TEventUI &e);
    // True when `key` is a navigation key, which moved the selection.
    bool MoveByKey(ui::UINT key, bool shift);
    int lastWidth_ = 0;
    int dropHover_ = -1;
};

// The vault pane's list: the contents of one vault folder, or the home view.
class CVaultListUI : public CFileListUI {
  public:
    explicit CVaultListUI(HWND owner);
    std::string_view GetClass() const override { return "VaultListUI"; }

    // Empties the rows; with reload, lists the current folder again from the
    // vault (and ends a search).
    void ShowFolder(bool reload);
    void ShowHome();
    void SetViewMode(int mode);
    bool InHome() const { return nav_.InHome(); }
    // The folder shown ("/" is the root).
    const std::string &CurrentFolder() const { return nav_.Current(); }
    winapp::VaultNavigation &Navigation() { return nav_; }
    // Opens a folder as a double click does.
    void OpenFolder(const std::string &path);
    void Back();
    void Next();
    void Home();
    // Names at any depth below the shown folder that begin with text; empty
    // text shows the folder again.
    void Search(const std::string &text);
    bool Searching() const { return search_.Active(); }
    const std::string &PendingOpen() const { return pendingOpen_; }

    bool ShowsHome() const override { return nav_.InHome(); }
    std::string FolderSizeText() const override { return ""; }
    // A search result names its folder ("in /Docs"): results come from any
    // depth below the folder shown.
    std::string RowHint(const app::FileEntry &entry) const override;

  protected:
    void OnItemClick(int index) override;
    void OnItemDoubleClick(int index) override;
    void OnContextMenu(ui::Point screen) override;
    void OnPressedInList() override;
    void OnDragOut() override;

  private:
    void Changed(bool reloaded);
    winapp::VaultNavigation nav_;
    winapp::VaultSearch search_;
    app::FileEntryList entries_;
    app::FileEntry drive_;       // the home view's one icon
    View viewWanted_ = kDetails; // the View menu's choice, kept through the home view
    std::string pendingOpen_;
};

// The select-file window's list: one computer folder.
class CPickListUI : public CFileListUI {
  public:
    explicit CPickListUI(HWND owner);
    std::string_view GetClass() const override { return "PickListUI"; }
    // multiSelect for adding files; one item when choosing where to save.
    void SetMode(bool multiSelect);
    void SetFolder(const std::string &path) { folder_ = path; }
    const std::string &Folder() const { return folder_; }
    void ShowFolder(bool reload);

  protected:
    void OnItemClick(int index) override;
    void OnItemDoubleClick(int index) override;
    void OnContextMenu(ui::Point) override {}
    void OnPressedInList() override;

  private:
    std::string folder_;
    app::FileEntryList entries_;
};

} // namespace vui
