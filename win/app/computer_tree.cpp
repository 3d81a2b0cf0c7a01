#include "computer_tree.h"

#include <algorithm>

#include "app/paths.h"
#include "computer_files.h"

using namespace app;

namespace winapp {

namespace {

// "/a//b/" -> "/a/b"; "/" stays "/".
std::string TidyPath(const std::string &path) {
    std::string out;
    for (std::string_view c : PathComponents(path)) {
        out += '/';
        out += c;
    }
    return out.empty() ? "/" : out;
}

bool IsUserMount(const std::string &point) {
    // The base folders themselves do not count: "/mnt/usb" qualifies, "/mnt" does not.
    for (const char *base : {"/media", "/run/media", "/mnt"})
        if (point != base && os::path_has_prefix(point, base))
            return true;
    return false;
}

} // namespace

std::vector<std::string> ComputerRoots(const std::vector<os::mount_entry> &mounts,
                                       const std::string &home) {
    std::vector<std::string> roots{"/"};
    auto add = [&](const std::string &path) {
        std::string tidy = TidyPath(path);
        // Comparing tidied paths keeps a folder from appearing twice, as when home is also a mount
        // point; the first occurrence keeps its place.
        if (std::find(roots.begin(), roots.end(), tidy) == roots.end())
            roots.push_back(tidy);
    };
    if (!home.empty())
        add(home);
    for (const os::mount_entry &m : mounts)
        if (IsUserMount(m.mount_point))
            add(m.mount_point);
    return roots;
}

ComputerTree::ComputerTree(const std::vector<std::string> &roots, Lister lister)
    : lister_(std::move(lister)) {
    if (!lister_)
        lister_ = [](FileEntryList &out, const std::string &folder) {
            return ListShownComputerFolder(folder, &out);
        };
    for (const std::string &r : roots) {
        auto node = std::make_unique<Node>();
        node->path = TidyPath(r);
        node->name = node->path == "/" ? "/" : PathFileName(node->path);
        roots_.push_back(std::move(node));
    }
}

void ComputerTree::Load(Node &node) {
    if (node.loaded)
        return;
    // Marked before listing, so a folder that cannot be listed stays empty and is not tried again
    // until Unload clears the mark.
    node.loaded = true;
    ++listings_;
    FileEntryList entries;
    if (!lister_(entries, node.path))
        return;
    for (const auto &e : entries) {
        // A link is never a folder of the tree: opening it would leave
        // the folder the user is looking at.
        if (!e->isDirectory || e->isLink)
            continue;
        auto child = std::make_unique<Node>();
        child->name = e->name;
        child->path = JoinPath(node.path, e->name);
        child->parent = &node;
        node.children.push_back(std::move(child));
    }
}

void ComputerTree::Unload(Node &node) {
    if (selected_) {
        // The walk starts at the parent, so a selection on node itself survives; one anywhere
        // below it is cleared before its node is destroyed.
        for (Node *n = selected_->parent; n; n = n->parent)
            if (n == &node) {
                selected_ = nullptr;
                break;
            }
    }
    node.children.clear();
    node.loaded = false;
}

ComputerTree::Node *ComputerTree::LocatePath(const std::string &path, bool refresh) {
    const std::string tidy = TidyPath(path);
    Node *node = nullptr;
    size_t best = 0;
    for (const auto &r : roots_) {
        size_t depth = PathComponents(r->path).size();
        // The deepest matching root wins. With roots "/" and "/home/u", the path "/home/u/docs"
        // matches at depths 0 and 2, so the second is taken and, after the erase below, just
        // "docs" remains to walk.
        if (os::path_has_prefix(tidy, r->path) && (!node || depth > best)) {
            node = r.get();
            best = depth;
        }
    }
    if (!node)
        return nullptr;
    std::vector<std::string_view> rest = PathComponents(tidy);
    rest.erase(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(best));
    for (size_t i = 0;; ++i) {
        // A refresh relists just the final folder; those on the way keep the children they already
        // have.
        if (i == rest.size() && refresh)
            Unload(*node);
        Load(*node);
        node->expanded = true;
        if (i == rest.size())
            break;
        Node *next = nullptr;
        for (const auto &c : node->children)
            if (c->name == rest[i]) {
                next = c.get();
                break;
            }
        // A step absent from the loaded children, such as a link or a folder the lister hides,
        // ends the search. The earlier selection stays, and the folders already passed remain
        // expanded.
        if (!next)
            return nullptr;
        node = next;
    }
    selected_ = node;
    return node;
}

} // namespace winapp
