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
    std::vector<ProtectWrapperPtr> allSubFileArray;
    int64_t folderLever = 0;

    // A folder's (type 0) stored image name, otherwise the type's image.
    std::string iconName() const;
    void setIconName(std::string name) { iconName_ = std::move(name); }
    // The child folders, in child order (a new list on every call).
    std::vector<ProtectWrapperPtr> allSubFolderArray() const;
    std::string fullPath() const { return joinVaultPath(parentFolderPath, fileName); }

    // Appends child and makes this its folder.
    void addChild(const ProtectWrapperPtr &child);
    // Takes child out of this folder's children and clears its folder.
    void removeChild(const ProtectWrapperPtr &child);

    void sortFilesWithType(int type);
    // Groups (folders, video, music, documents, pictures, archives,
    // others), each sorted by the sort type: 0 name up, 1 name down, 2 date
    // up, 3 date down, 4 size up, 5 and above size down. Texts compare
    // literally, sizes as their decimal text ("100" before "99").
    static void sortFileArray(std::vector<ProtectWrapperPtr> &files, int type);

  private:
    std::string iconName_;
};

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
