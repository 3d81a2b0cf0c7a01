#include "win/app/vault_folder_tree.h"

#include "app/paths.h"
#include "fs/fs_format.h"

using namespace app;

namespace winapp {

VaultFolderTree::VaultFolderTree()
    : VaultFolderTree([](FileEntryList &out, const std::string &folder) {
          return SideListDir(out, folder, false, false);
      }) {}

VaultFolderTree::VaultFolderTree(Lister lister) : lister_(std::move(lister)) {
    root_.entry.isDirectory = true;
    root_.entry.onComputer = 0;
}

void VaultFolderTree::Load(Node &node) {
    if (node.loaded)
        return;
    // Set before the listing and whatever the lister returns, so a failed folder is not tried
    // again.
    node.loaded = true;
    ++listings_;
    FileEntryList listed;
    lister_(listed, node.entry.fullPath);
    for (auto &e : listed) {
        if (!e->isDirectory)
            continue;
        auto child = std::make_unique<Node>();
        child->entry = *e;
        child->parent = &node;
        node.children.push_back(std::move(child));
    }
}

bool VaultFolderTree::LoadChildren(const std::string &path) {
    Node *node = FindNode(path);
    if (!node)
        return false;
    Load(*node);
    return true;
}

VaultFolderTree::Node *VaultFolderTree::FindNode(const std::string &path) {
    Node *node = &root_;
    // A path without components skips the loop and gives the root.
    for (std::string_view part : PathComponents(path)) {
        Node *next = nullptr;
        for (auto &c : node->children)
            if (fs_names_equal(c->entry.name, part))
                next = c.get();
        if (!next)
            return nullptr;
        node = next;
    }
    return node;
}

} // namespace winapp
