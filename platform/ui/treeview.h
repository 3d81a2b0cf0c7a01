// The tree view: a list whose rows are nodes. A node shows an indent for its
// depth, its expand glyph (a triangle pointing right when closed, down when
// open, on a node that has or may have children), a folder button (an
// option: selected = expanded; closed and open folder images, drawn square
// and centred in the row) and its text. The glyph and the folder button both
// open and close the node. Expanding shows the node's children; collapsing
// hides all its descendants.
//
// The tree's nodes are its own node controls (AddChildNode, Add), or, for a
// tree too big for a control per node, come from a tree data source
// (SetTreeSource): the tree then lists the rows of the nodes shown expanded,
// and makes node controls only for the rows in view. Such a node control
// stands alone (no parent or child nodes): the tree tells which node a row
// shows (GetNodeAt).
//
// Invariants: a node's descendants follow it directly in the list, in tree
// order; a node is visible exactly when every ancestor is expanded and
// visible. Nodes added to a node that is not in a tree yet are held by that
// node until it joins one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/ui/list.h"

namespace ui {

class CTreeViewUI;
class CTreeNodeUI;

// The nodes of a big tree, named by ids of the source's choosing; kRoot is
// the unseen root whose children are the top-level nodes. The tree asks for
// the children of the nodes it shows expanded only.
class ITreeDataSource {
  public:
    using NodeId = std::uintptr_t;
    static constexpr NodeId kRoot = 0;
    virtual ~ITreeDataSource() = default;
    virtual int GetChildCount(NodeId parent) = 0;
    virtual NodeId GetChild(NodeId parent, int index) = 0;
    // Fills the node control made for `id` when its row comes into view
    // (text, user data, tag, folder images); the tree sets its indent, its
    // expanded state and whether it shows the expand glyph.
    virtual void ComposeNode(NodeId id, CTreeNodeUI &node) = 0;
    // Whether a collapsed node has or may have children (its row shows the
    // expand glyph), answered without listing it: the default says every
    // node may. An expanded node's children are known, so it is not asked.
    virtual bool MayHaveChildren(NodeId) { return true; }
};

// The button before a node's text: the node's folder images, each drawn
// square (as wide as the button) and centred in the row.
class CTreeFolderButtonUI : public COptionUI {
  public:
    CTreeFolderButtonUI();
    std::string_view GetClass() const override { return "TreeFolderButtonUI"; }
    void SetPos(const Rect &rc) override;
};

// The expand glyph of a node: a triangle pointing right when the node is
// closed, down when it is open; empty, and not pressable, on a node without
// children.
class CTreeExpanderUI : public CButtonUI {
  public:
    explicit CTreeExpanderUI(CTreeNodeUI &node);
    std::string_view GetClass() const override { return "TreeExpanderUI"; }

  protected:
    void PaintStatusImage(Canvas &canvas) override;

  private:
    CTreeNodeUI &node_;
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
    // Expands or collapses the node (a node of a tree data source: through the tree).
    void SetExpanded(bool expanded);
    // Whether the node shows its expand glyph: it has child nodes, or (a
    // node of a tree data source) its source says it has or may have some.
    bool HasChildren() const { return hasChildren_; }
    void SetHasChildren(bool has);
    CButtonUI *GetExpander() const { return expander_; }
    COptionUI *GetFolderButton() const { return folder_; }
    CLabelUI *GetItemLabel() const { return label_; }
    void SetText(std::string_view text) override;
    void DoEvent(TEventUI &e) override;
    bool SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) override;

  private:
    friend class CTreeViewUI;
    void JoinTree(CTreeViewUI *tree);
    void ApplyVisibility();
    // The look of an expanded or collapsed node, nothing more.
    void ShowExpanded(bool expanded);

    CControlUI *indent_ = nullptr;
    CTreeExpanderUI *expander_ = nullptr;
    CTreeFolderButtonUI *folder_ = nullptr;
    CLabelUI *label_ = nullptr;
    CTreeNodeUI *parentNode_ = nullptr;
    CTreeViewUI *tree_ = nullptr;
    std::vector<CTreeNodeUI *> children_;
    std::vector<std::unique_ptr<CTreeNodeUI>> pending_;
    bool expanded_ = false;
    bool hasChildren_ = false;
    // Set on a node made for a tree data source's row: carries out SetExpanded.
    std::function<void(bool)> expandThroughTree_;
};

class CTreeViewUI : public CListUI {
  public:
    using NodeId = ITreeDataSource::NodeId;
    CTreeViewUI();
    ~CTreeViewUI() override;
    std::string_view GetClass() const override { return "TreeViewUI"; }
    // A node added here is a root node (appended after the last subtree).
    // While a tree data source is set the tree takes no nodes of its own.
    bool Add(CControlUI *control) override;
    // Removes the node with its whole subtree.
    bool Remove(CControlUI *control) override;
    void RemoveAll() override;
    int GetIndent() const { return indent_; }
    bool SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) override;

    // ---- a tree data source -----------------------------------------------
    // Takes the nodes from `source` (not owned; it must outlive the tree or
    // be unset first), all collapsed; null goes back to the tree's own nodes.
    void SetTreeSource(ITreeDataSource *source);
    ITreeDataSource *GetTreeSource() const;
    // Expands or collapses a node of the source. Node controls of rows that
    // stay in view are kept, and the selection stays on its node.
    void ExpandNode(NodeId id, bool expand);
    bool IsNodeExpanded(NodeId id) const;
    // The source's children changed (say, a folder was listed): the rows are
    // listed again, keeping the controls and the selection of nodes that stay.
    void ReloadTree();
    // The node shown in `row` (kRoot outside), and the row of a node (-1 when
    // it is not shown because an ancestor is collapsed).
    NodeId GetNodeAt(int row) const;
    int GetRowOfNode(NodeId id) const;

  private:
    friend class CTreeNodeUI;
    class SourceRows;
    void InsertNode(CTreeNodeUI *node, int index);
    // Lists the rows again from the source and moves the row controls along.
    void Relist();
    int indent_ = 16;
    std::unique_ptr<SourceRows> rows_;
};

} // namespace ui
