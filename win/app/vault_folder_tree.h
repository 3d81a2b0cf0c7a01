// The part of the vault's folder tree that was opened, for choosing a
// destination folder: each node is a folder record with the folders below
// it, listed when the node is first opened. The root is the vault root
// (empty path).
#ifndef WIN_APP_VAULT_FOLDER_TREE_H
#define WIN_APP_VAULT_FOLDER_TREE_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/side_tree.h"

namespace winapp {

class VaultFolderTree {
  public:
    struct Node {
        app::FileEntry entry;
        Node *parent = nullptr;
        bool loaded = false; // its folders were listed
        std::vector<std::unique_ptr<Node>> children;
    };
    // Lists one folder (appending; false when it cannot be listed). The
    // default lists the vault.
    using Lister = std::function<bool(app::FileEntryList &, const std::string &folder)>;

    VaultFolderTree();
    explicit VaultFolderTree(Lister lister);

    Node &Root() { return root_; }
    // Lists the node's folder once and adds its sub-folders (files are left
    // out) in listing order. A folder that cannot be listed stays empty and
    // counts as listed. false when path names no node.
    bool LoadChildren(const std::string &path);
    // The node of a path, walked component by component from the root
    // (vault names compare without regard to ASCII case); null when absent.
    Node *FindNode(const std::string &path);
    int Listings() const { return listings_; }

  private:
    void Load(Node &node);
    Lister lister_;
    Node root_;
    int listings_ = 0;
};

} // namespace winapp

#endif
