// The computer pane's folder tree without windows: its roots (the whole
// computer "/", the home folder and the drives a user mounts), nodes whose
// folders are listed the first time they are opened, and LocatePath, which
// opens the nodes along a path and selects the last one.
#ifndef WIN_APP_COMPUTER_TREE_H
#define WIN_APP_COMPUTER_TREE_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/side_tree.h"
#include "platform/os/mounts.h"

namespace winapp {

// The roots of the tree in the order shown: "/", the home folder, then the
// mount points a user sees as drives (below /media, /run/media and /mnt),
// each once.
std::vector<std::string> ComputerRoots(const std::vector<os::mount_entry> &mounts,
                                       const std::string &home);

class ComputerTree {
  public:
    struct Node {
        std::string name; // what the tree shows
        std::string path; // the folder's full path
        Node *parent = nullptr;
        bool loaded = false; // its folders were listed
        bool expanded = false;
        std::vector<std::unique_ptr<Node>> children;
    };
    // Lists one folder (appending; false when it cannot be listed). The
    // default lists the computer without following links.
    using Lister = std::function<bool(app::FileEntryList &, const std::string &folder)>;

    explicit ComputerTree(const std::vector<std::string> &roots, Lister lister = {});

    const std::vector<std::unique_ptr<Node>> &Roots() const { return roots_; }
    // Lists the node's folder once and adds its sub-folders in listing
    // order (files and links are left out). A folder that cannot be listed
    // stays empty and counts as listed.
    void Load(Node &node);
    // Forgets what was listed below node, so the next Load lists it again.
    void Unload(Node &node);
    // Opens the nodes along path below the root whose path is its longest
    // component prefix and selects the last one; with refresh, that last
    // node is listed again. null (and nothing selected) when a component
    // names no folder node: the nodes found so far stay open.
    Node *LocatePath(const std::string &path, bool refresh);
    Node *Selected() const { return selected_; }
    void Select(Node *node) { selected_ = node; }
    int Listings() const { return listings_; }

  private:
    Lister lister_;
    std::vector<std::unique_ptr<Node>> roots_;
    Node *selected_ = nullptr;
    int listings_ = 0;
};

} // namespace winapp

#endif
