/*
 * Shows a tree as a flat list of rows, filled in one of two ways. Nodes added by hand are linked
 * through parentNode_ and children_, wait in pending_ while their parent has no tree, and are
 * placed by InsertNode and JoinTree; opening one changes only what is visible. With a data source,
 * SourceRows flattens the expanded part into rows, and opening a node changes the set of expanded
 * ids and lists again through Relist. The glyph, the folder button and a double click all end in
 * SetExpanded, which takes the second way when expandThroughTree_ is set.
 */
#include "platform/ui/treeview.h"

#include <algorithm>

#include "platform/ui/notify_types.h"
#include "platform/ui/paint_manager.h"

namespace ui {

// ===========================================================================
// CTreeFolderButtonUI
// ===========================================================================

CTreeFolderButtonUI::CTreeFolderButtonUI() {
    fixedWidth_ = 16;
    keyboardEnabled_ = false;
}

// Square and centred: a row taller than the images would stretch them.
void CTreeFolderButtonUI::SetPos(const Rect &rc) {
    // A cell 16 wide and 24 high gives side 16 and moves the top down by 4.
    int side = std::min(rc.Width(), rc.Height());
    int top = rc.top + (rc.Height() - side) / 2;
    COptionUI::SetPos({rc.left, top, rc.right, top + side});
}

// ===========================================================================
// CTreeExpanderUI
// ===========================================================================

CTreeExpanderUI::CTreeExpanderUI(CTreeNodeUI &node) : node_(node) {
    fixedWidth_ = 16;
    keyboardEnabled_ = false;
    mouseEnabled_ = false; // until the node has children
    AddNotifyHook([this](TNotify &msg) {
        if (msg.type == notify::kClick)
            node_.SetExpanded(!node_.IsExpanded());
    });
}

void CTreeExpanderUI::PaintStatusImage(Canvas &canvas) {
    if (!node_.HasChildren())
        return;
    // Stacked one-pixel strips: crisp at any position, no anti-aliasing.
    int cx = pos_.left + pos_.Width() / 2, cy = pos_.top + pos_.Height() / 2;
    Color c = IsHot() ? 0xFF333333 : 0xFF888888;
    // The strips are 8, 6, 4 and 2 pixels long. Open, they are stacked downwards from cy - 2 to cy
    // + 1; closed, the same shape is turned and runs rightwards from cx - 2 to cx + 1.
    for (int i = 0; i < 4; ++i) {
        if (node_.IsExpanded())
            canvas.FillRect({cx - 4 + i, cy - 2 + i, cx + 4 - i, cy - 1 + i}, c);
        else
            canvas.FillRect({cx - 2 + i, cy - 4 + i, cx - 1 + i, cy + 4 - i}, c);
    }
}

// ===========================================================================
// CTreeNodeUI
// ===========================================================================

CTreeNodeUI::CTreeNodeUI() {
    // The indent stays hidden with width 0 until JoinTree or ComposeRow knows the depth.
    indent_ = new CControlUI();
    indent_->SetMouseEnabled(false);
    indent_->SetFixedWidth(0);
    indent_->SetVisible(false);
    expander_ = new CTreeExpanderUI(*this);
    folder_ = new CTreeFolderButtonUI();
    label_ = new CLabelUI();
    label_->SetMouseEnabled(false);
    CListContainerElementUI::Add(indent_);
    CListContainerElementUI::Add(expander_);
    CListContainerElementUI::Add(folder_);
    CListContainerElementUI::Add(label_);
    folder_->AddNotifyHook([this](TNotify &msg) {
        if (msg.type == notify::kSelectChanged)
            SetExpanded(folder_->IsSelected());
    });
}

// Links are cut in both directions, because children_ and parentNode_ are plain pointers. Children
// still held in pending_ are destroyed after this body, when that member goes, and by then they
// have no parent left to unlink from.
CTreeNodeUI::~CTreeNodeUI() {
    if (parentNode_) {
        std::erase(parentNode_->children_, this);
        parentNode_->SetHasChildren(!parentNode_->children_.empty());
    }
    for (CTreeNodeUI *child : children_)
        child->parentNode_ = nullptr;
}

bool CTreeNodeUI::Add(CControlUI *control) {
    if (auto *node = dynamic_cast<CTreeNodeUI *>(control))
        return AddChildNode(node);
    return CListContainerElementUI::Add(control);
}

CTreeNodeUI *CTreeNodeUI::GetChildNode(int i) const {
    return i >= 0 && i < GetCountChild() ? children_[i] : nullptr;
}

int CTreeNodeUI::GetDepth() const {
    int depth = 0;
    for (CTreeNodeUI *p = parentNode_; p; p = p->parentNode_)
        ++depth;
    return depth;
}

// Since a subtree is contiguous in the list, the row after this node is where the next sibling
// belongs.
CTreeNodeUI *CTreeNodeUI::LastDescendant() {
    CTreeNodeUI *last = this;
    while (!last->children_.empty())
        last = last->children_.back();
    return last;
}

bool CTreeNodeUI::AddChildNode(CTreeNodeUI *node) {
    if (!node || node->parentNode_)
        return false;
    // Must be worked out before push_back: afterwards LastDescendant would return the new node,
    // which is not in the list yet. A node in row 3 with two leaf children in rows 4 and 5 gives
    // 6.
    int at = tree_ ? tree_->GetItemIndex(LastDescendant()) + 1 : -1;
    node->parentNode_ = this;
    children_.push_back(node);
    SetHasChildren(true);
    if (!tree_) {
        // pending_ owns the node until JoinTree releases it; the entry in children_ only points to
        // it.
        pending_.emplace_back(node);
        return true;
    }
    tree_->InsertNode(node, at);
    return true;
}

// Runs after the node itself is in the list, because the places of its held children are found
// from its row.
void CTreeNodeUI::JoinTree(CTreeViewUI *tree) {
    tree_ = tree;
    int depth = GetDepth();
    // Depth 2 with an indent of 16 gives a width of 32.
    indent_->SetFixedWidth(depth * tree->GetIndent());
    indent_->SetVisible(depth > 0);
    ApplyVisibility();
    // Children held until now join right after this node, in order.
    auto waiting = std::move(pending_);
    pending_.clear();
    for (auto &child : waiting) {
        CTreeNodeUI *c = child.release();
        CTreeNodeUI *before = this;
        // Finds the row to insert after: this node for the first child, otherwise the end of the
        // previous sibling's subtree. Inserting a child runs its own JoinTree first, so its held
        // children are already in the list. With this node in row 2, child A goes to 3, A's child
        // to 4, and the next child B to 5.
        for (CTreeNodeUI *sibling : children_) {
            if (sibling == c)
                break;
            before = sibling->LastDescendant();
        }
        tree->InsertNode(c, tree->GetItemIndex(before) + 1);
    }
}

// Works from the top down, since each node's answer depends on its parent's having been set.
// Children without a tree are passed over; their own JoinTree calls this for them.
void CTreeNodeUI::ApplyVisibility() {
    bool show = !parentNode_ || (parentNode_->expanded_ && parentNode_->IsVisible());
    SetVisible(show);
    for (CTreeNodeUI *child : children_)
        if (child->tree_)
            child->ApplyVisibility();
}

void CTreeNodeUI::SetExpanded(bool expanded) {
    // Descendants keep their own expanded_ flags, so opening the node again brings its subtree
    // back as it was.
    ShowExpanded(expanded);
    if (expandThroughTree_) {
        expandThroughTree_(expanded);
        return;
    }
    for (CTreeNodeUI *child : children_)
        if (child->tree_)
            child->ApplyVisibility();
    NeedUpdate();
}

// The folder button must be set without raising kSelectChanged, since the hook in the constructor
// turns that into another SetExpanded.
void CTreeNodeUI::ShowExpanded(bool expanded) {
    expanded_ = expanded;
    folder_->Selected(expanded, false);
    expander_->Invalidate();
}

// One flag governs both the glyph's painting and its mouse input, so an empty glyph cannot be
// pressed.
void CTreeNodeUI::SetHasChildren(bool has) {
    hasChildren_ = has;
    expander_->SetMouseEnabled(has);
    expander_->Invalidate();
}

void CTreeNodeUI::SetText(std::string_view text) {
    CControlUI::SetText(text);
    label_->SetText(text);
}

void CTreeNodeUI::DoEvent(TEventUI &e) {
    // The node toggles before kItemActivate goes out, so a handler sees the new state. The base
    // class does not get this event.
    if (e.type == UiEvent::DblClick && enabled_) {
        SetExpanded(!expanded_);
        if (manager_)
            manager_->SendNotify(this, notify::kItemActivate);
        return;
    }
    CListContainerElementUI::DoEvent(e);
}

bool CTreeNodeUI::SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) {
    using C = CTreeNodeUI;
    static const AttrEntry<C> kTable[] = {
        {"text", [](C &c, std::string_view, std::string_view v, AttrContext &) { c.SetText(v); }},
        {"folderattr", [](C &c, std::string_view, std::string_view v,
                          AttrContext &x) { c.folder_->ApplyAttributeList(v, x); }},
        {"itemattr", [](C &c, std::string_view, std::string_view v,
                        AttrContext &x) { c.label_->ApplyAttributeList(v, x); }},
        BoolSetter<&C::SetExpanded>("expanded"),
    };
    // The base class is asked only about names that the table did not take.
    return ApplyFromTable(kTable, *this, name, value, ctx) ||
           CListContainerElementUI::SetAttribute(name, value, ctx);
}

// ===========================================================================
// CTreeViewUI: the rows of a tree data source
// ===========================================================================

// Lists the nodes shown (those whose ancestors are all expanded) in tree
// order, with their depths, and makes a node control for a row on demand.
class CTreeViewUI::SourceRows : public IListDataSource {
  public:
    SourceRows(CTreeViewUI &tree, ITreeDataSource &source) : tree_(tree), source_(source) {}

    ITreeDataSource &Source() const { return source_; }
    std::set<NodeId> &Expanded() { return expanded_; }
    const std::vector<NodeId> &Nodes() const { return nodes_; }
    int RowOf(NodeId id) const {
        auto it = rowOf_.find(id);
        return it == rowOf_.end() ? -1 : it->second;
    }
    // An expanded node's children were counted when it was listed; a
    // collapsed one's source answers without listing it.
    bool HasChildren(NodeId id) const {
        auto it = childCounts_.find(id);
        return it != childCounts_.end() ? it->second > 0 : source_.MayHaveChildren(id);
    }
    // Brings a node control that stays in view up to date.
    void Refresh(NodeId id, CTreeNodeUI &node) const {
        node.ShowExpanded(expanded_.count(id) > 0);
        node.SetHasChildren(HasChildren(id));
    }

    // Rebuilds the four row tables but leaves expanded_ alone. Ids below a collapsed ancestor stay
    // in that set, so their subtrees come back open when the ancestor is opened.
    void List() {
        nodes_.clear();
        depths_.clear();
        rowOf_.clear();
        childCounts_.clear();
        ListChildren(ITreeDataSource::kRoot, 0);
    }

    int GetRowCount() override { return static_cast<int>(nodes_.size()); }

    std::unique_ptr<CControlUI> ComposeRow(int index) override {
        NodeId id = nodes_[index];
        auto node = std::make_unique<CTreeNodeUI>();
        // The depth comes from the listing because this control has no parent node, so GetDepth
        // would return 0.
        node->indent_->SetFixedWidth(depths_[index] * tree_.GetIndent());
        node->indent_->SetVisible(depths_[index] > 0);
        Refresh(id, *node);
        source_.ComposeNode(id, *node);
        CTreeViewUI &tree = tree_;
        // Set only after ComposeNode, so a SetExpanded made in there changes just this control and
        // does not list the tree again while a row is being composed.
        node->expandThroughTree_ = [&tree, id](bool expand) { tree.ExpandNode(id, expand); };
        return node;
    }

  private:
    // Goes depth first. With top-level nodes 10 and 20, and 10 expanded with child 11, nodes_
    // becomes 10, 11, 20 and depths_ 0, 1, 0.
    void ListChildren(NodeId parent, int depth) {
        int count = source_.GetChildCount(parent);
        childCounts_[parent] = count;
        for (int i = 0; i < count; ++i) {
            NodeId id = source_.GetChild(parent, i);
            if (id == ITreeDataSource::kRoot || rowOf_.count(id))
                continue; // the root, or a node met before: a source that loops
            // Recorded before push_back, so that the size is the node's own index, and before the
            // recursion, so that a descendant naming this id again is skipped.
            rowOf_[id] = static_cast<int>(nodes_.size());
            nodes_.push_back(id);
            depths_.push_back(depth);
            if (expanded_.count(id))
                ListChildren(id, depth + 1);
        }
    }

    CTreeViewUI &tree_;
    ITreeDataSource &source_;
    std::set<NodeId> expanded_;
    std::vector<NodeId> nodes_;
    std::vector<int> depths_;
    std::unordered_map<NodeId, int> rowOf_;
    std::unordered_map<NodeId, int> childCounts_; // of the nodes listed expanded
};

CTreeViewUI::CTreeViewUI() = default;

CTreeViewUI::~CTreeViewUI() {
    // The rows' controls go with the list; the adapter must outlive them.
    if (rows_)
        CListUI::SetDataSource(nullptr);
}

// The list lets go of the old adapter before it is destroyed, and the new one is listed before the
// list asks it for a row count. A new adapter starts with no expanded ids, even for the same
// source.
void CTreeViewUI::SetTreeSource(ITreeDataSource *source) {
    CListUI::SetDataSource(nullptr);
    rows_.reset();
    if (!source)
        return;
    rows_ = std::make_unique<SourceRows>(*this, *source);
    rows_->List();
    CListUI::SetDataSource(rows_.get());
}

ITreeDataSource *CTreeViewUI::GetTreeSource() const {
    return rows_ ? &rows_->Source() : nullptr;
}

bool CTreeViewUI::IsNodeExpanded(NodeId id) const {
    return rows_ && rows_->Expanded().count(id) > 0;
}

void CTreeViewUI::ExpandNode(NodeId id, bool expand) {
    // A request for the state the node already has ends here, without listing again.
    if (!rows_ || IsNodeExpanded(id) == expand)
        return;
    if (expand)
        rows_->Expanded().insert(id);
    else
        rows_->Expanded().erase(id);
    Relist();
}

void CTreeViewUI::ReloadTree() {
    if (rows_)
        Relist();
}

void CTreeViewUI::Relist() {
    // A copy, because List clears the original. MoveRows needs old rows turned into new ones: if
    // 10, 20 becomes 10, 11, 20, old row 1 is id 20 and maps to row 2. An id no longer listed maps
    // to -1.
    std::vector<NodeId> before = rows_->Nodes();
    rows_->List();
    MoveRows([&](int old) {
        return old >= 0 && old < static_cast<int>(before.size()) ? rows_->RowOf(before[old]) : -1;
    });
    // The node controls kept: a node opened or listed again may have gained
    // or lost its children.
    const std::vector<NodeId> &nodes = rows_->Nodes();
    for (int row = 0; row < static_cast<int>(nodes.size()); ++row)
        if (auto *node = dynamic_cast<CTreeNodeUI *>(GetItemAt(row)))
            rows_->Refresh(nodes[row], *node);
}

CTreeViewUI::NodeId CTreeViewUI::GetNodeAt(int row) const {
    if (!rows_ || row < 0 || row >= static_cast<int>(rows_->Nodes().size()))
        return ITreeDataSource::kRoot;
    return rows_->Nodes()[row];
}

int CTreeViewUI::GetRowOfNode(NodeId id) const {
    return rows_ ? rows_->RowOf(id) : -1;
}

// ===========================================================================
// CTreeViewUI: its own nodes
// ===========================================================================

void CTreeViewUI::InsertNode(CTreeNodeUI *node, int index) {
    // Inserted first, because JoinTree looks up this node's row in the list.
    CListUI::AddAt(node, static_cast<std::size_t>(std::clamp(index, 0, GetCount())));
    node->JoinTree(this);
}

bool CTreeViewUI::Add(CControlUI *control) {
    auto *node = dynamic_cast<CTreeNodeUI *>(control);
    if (!node)
        return CListUI::Add(control);
    if (rows_)
        return false;
    InsertNode(node, GetCount());
    return true;
}

bool CTreeViewUI::Remove(CControlUI *control) {
    auto *node = dynamic_cast<CTreeNodeUI *>(control);
    // Node controls made for a data source have no tree_, so they take this path too.
    if (!node || node->tree_ != this)
        return CListUI::Remove(control);
    // A child leaves children_ in its destructor, so this loop relies on Remove destroying the
    // control before it returns.
    while (!node->children_.empty())
        Remove(node->children_.back());
    return CListUI::Remove(node);
}

void CTreeViewUI::RemoveAll() {
    CListUI::RemoveAll();
}

bool CTreeViewUI::SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) {
    // The value is read when a node joins or a row is composed; nodes already shown keep their
    // width.
    if (name == "indent")
        return ctx.Int(name, value, indent_);
    return CListUI::SetAttribute(name, value, ctx);
}

} // namespace ui
