// The tree view: a list whose rows are nodes. A node shows an indent for its
// depth, a folder button (an option: selected = expanded; closed and open
// glyphs from its images, or a drawn arrow without images) and its text.
// Expanding shows the node's children; collapsing hides all its descendants.
//
// Invariants: a node's descendants follow it directly in the list, in tree
// order; a node is visible exactly when every ancestor is expanded and
// visible. Nodes added to a node that is not in a tree yet are held by that
// node until it joins one.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/list.h"

namespace ui {

class CTreeViewUI;

class CTreeFolderButtonUI : public COptionUI {
  public:
    CTreeFolderButtonUI();
    std::string_view GetClass() const override { return "TreeFolderButtonUI"; }

  protected:
    void PaintStatusImage(Canvas &canvas) override;
};

class CTreeNodeUI : public CListContainerElementUI {
  public:
    CTreeNodeUI();
    ~CTreeNodeUI() override;
    std::string_view GetClass() const override { return "TreeNodeUI"; }

    // A node given here becomes a child node; other controls join the row.
    bool Add(CControlUI *control) override;
    bool AddChildNode(CTreeNodeUI *node);
    int GetCountChild() const { return static_cast<int>(children_.size()); }
    CTreeNodeUI *GetChildNode(int i) const;
    CTreeNodeUI *GetParentNode() const { return parentNode_; }
    CTreeViewUI *GetTreeView() const { return tree_; }
    int GetDepth() const;
    // The last node of this node's subtree (the node itself when it has no children).
    CTreeNodeUI *LastDescendant();

    bool IsExpanded() const { return expanded_; }
    void SetExpanded(bool expanded);
    COptionUI *GetFolderButton() const { return folder_; }
    CLabelUI *GetItemLabel() const { return label_; }
    void SetText(std::string_view text) override;
    void DoEvent(TEventUI &e) override;
    bool SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) override;

  private:
    friend class CTreeViewUI;
    void JoinTree(CTreeViewUI *tree);
    void ApplyVisibility();

    CControlUI *indent_ = nullptr;
    CTreeFolderButtonUI *folder_ = nullptr;
    CLabelUI *label_ = nullptr;
    CTreeNodeUI *parentNode_ = nullptr;
    CTreeViewUI *tree_ = nullptr;
    std::vector<CTreeNodeUI *> children_;
    std::vector<std::unique_ptr<CTreeNodeUI>> pending_;
    bool expanded_ = false;
};

class CTreeViewUI : public CListUI {
  public:
    std::string_view GetClass() const override { return "TreeViewUI"; }
    // A node added here is a root node (appended after the last subtree).
    bool Add(CControlUI *control) override;
    // Removes the node with its whole subtree.
    bool Remove(CControlUI *control) override;
    void RemoveAll() override;
    int GetIndent() const { return indent_; }
    bool SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) override;

  private:
    friend class CTreeNodeUI;
    void InsertNode(CTreeNodeUI *node, int index);
    int indent_ = 16;
};

} // namespace ui
