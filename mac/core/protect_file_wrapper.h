// The vault tree in memory: one XXProtectFileWrapper per entry. A folder
// owns its children (allSubFileArray); a child points back at its folder
// without owning it (parentWrapper, empty for the container and for a
// detached entry).
//
// Shape: an invisible container (isRootContainerWrapper) holds exactly one
// child, the vault's root (isRootWrapper, full path "/"), whose children
// are the vault's top-level entries, each with parentFolderPath "/".
// Paths join as P + "/" + N, except that P "/" gives "/" + N: the root's
// own path is the join of two empty texts, "/", and no path holds "//".
//
// Names are the vault's bytes as the core lists them, also when they are
// not UTF-8: every path handed back to the core is built from them, so a
// call reaches the entry that was listed. displayName() is what a window
// shows (such a name repaired, never empty).
//
// Threads: a tree is not synchronised. The disk file manager keeps its own
// tree on its queue and hands the windows copies (copyTree).
#ifndef MAC_CORE_PROTECT_FILE_WRAPPER_H
#define MAC_CORE_PROTECT_FILE_WRAPPER_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mac {

// The one join rule of vault paths.
std::string joinVaultPath(std::string_view parent, std::string_view name);

inline constexpr const char *kFolderIconName = "NSFolder";
inline constexpr const char *kRootIconName = "main44";

class XXProtectFileWrapper;
using ProtectWrapperPtr = std::shared_ptr<XXProtectFileWrapper>;

class XXProtectFileWrapper : public std::enable_shared_from_this<XXProtectFileWrapper> {
  public:
    static ProtectWrapperPtr make() { return std::make_shared<XXProtectFileWrapper>(); }
    // The container above the root, holding a new root.
    static ProtectWrapperPtr makeContainerWithRoot();
    ~XXProtectFileWrapper();

    bool isDirectory = false;
    bool isRootWrapper = false;
    bool isRootContainerWrapper = false;
    std::string parentFolderPath;
    std::weak_ptr<XXProtectFileWrapper> parentWrapper;
    std::string fileName;
    int64_t fileType = 0;
    uint64_t fileSize = 0;
    std::string createDateString;
    // The entry's time (seconds since 1970) behind createDateString; dates
    // sort by it, then by the text.
    int64_t createTime = 0;
    std::vector<ProtectWrapperPtr> allSubFileArray;
    int64_t folderLever = 0;
    // A folder whose index is that of a folder above it (a damaged vault
    // whose folders loop): left empty when the tree loaded.
    bool isLoopedFolder = false;

    // A folder's (type 0) stored image name, otherwise the type's image.
    std::string iconName() const;
    void setIconName(std::string name) { iconName_ = std::move(name); }
    const std::string &storedIconName() const { return iconName_; }
    // The child folders, in child order (a new list on every call).
    std::vector<ProtectWrapperPtr> allSubFolderArray() const;
    std::string fullPath() const { return joinVaultPath(parentFolderPath, fileName); }
    // fileName as a window shows it: bytes that are not UTF-8 replaced by
    // U+FFFD.
    std::string displayName() const;

    // Appends child and makes this its folder.
    void addChild(const ProtectWrapperPtr &child);
    // Takes child out of this folder's children and clears its folder.
    void removeChild(const ProtectWrapperPtr &child);

    void sortFilesWithType(int type);
    // Groups (folders, video, music, documents, pictures, archives,
    // others), each sorted by the sort type: 0 name up, 1 name down, 2 date
    // up, 3 date down, 4 size up, 5 and above size down. Names compare byte
    // by byte, dates by their time, sizes as numbers (5, 40, 100). Entries
    // that compare equal keep their order.
    static void sortFileArray(std::vector<ProtectWrapperPtr> &files, int type);

  private:
    std::string iconName_;
};

// The sort types.
enum SortType : int {
    kSortNameUp = 0,
    kSortNameDown = 1,
    kSortDateUp = 2,
    kSortDateDown = 3,
    kSortSizeUp = 4,
    kSortSizeDown = 5,
};

// A copy of top and everything below it, each child pointing back at its
// copied folder; the copy of top has no folder. *found then gets the copy
// of each of the wanted wrappers, in their order (null for one that is not
// at or below top).
ProtectWrapperPtr copyTree(const XXProtectFileWrapper &top);
ProtectWrapperPtr copyTree(const XXProtectFileWrapper &top,
                           const std::vector<const XXProtectFileWrapper *> &wanted,
                           std::vector<ProtectWrapperPtr> *found);

// The wrapper below top (top included) whose full path is path and whose
// folder flag is isDirectory; null when there is none. "/" is the root.
ProtectWrapperPtr findProtectWrapper(const ProtectWrapperPtr &top, const std::string &path,
                                     bool isDirectory);

// The group an entry sorts in, vault and computer entries alike: 0
// folders, then video, music, documents, pictures, archives, 6 others.
int sortGroupOf(bool isDirectory, int fileType);

// A file's size; for a folder the sum over everything below it.
uint64_t protectWrapperSize(const XXProtectFileWrapper &wrapper);
struct SizeAndFileNum {
    uint64_t size = 0;
    int64_t number = 0; // files only
};
SizeAndFileNum protectWrapperSizeAndFileNum(const XXProtectFileWrapper &wrapper);
uint64_t allSelectedProtectFileSize(const std::vector<ProtectWrapperPtr> &selected);

} // namespace mac

#endif
