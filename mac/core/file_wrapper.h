// The computer's side of the panes: one XXFileWrapper per file or folder
// of the computer, its children read once, on first asking, and the model
// of the computer pane: the user's Desktop, Downloads and Documents, the
// qualifying drives as they come and go, and renaming and deleting items.
#ifndef MAC_CORE_FILE_WRAPPER_H
#define MAC_CORE_FILE_WRAPPER_H

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mac {

class XXFileWrapper;
using FileWrapperPtr = std::shared_ptr<XXFileWrapper>;

class XXFileWrapper {
  public:
    // The item at path as it is now (a link is described by what it points
    // to, and remembered as a link). An item that cannot be read gives a
    // wrapper with readable false and no children.
    static FileWrapperPtr initWithPath(const std::string &path);

    bool isDirectory = false;
    bool isLink = false;
    bool readable = false;
    uint64_t folderSize = 0; // only for backup folders
    std::string fileName;
    std::string parentFolderPath;
    uint64_t fileSize = 0; // a file's own size
    std::time_t modified = 0;

    std::string fullPath() const;
    // The children, read on the first call of any of the three (a file has
    // none); names beginning with "." are in the first list only, folders
    // among the others also in the third.
    const std::vector<FileWrapperPtr> &allSubFileArray();
    const std::vector<FileWrapperPtr> &allWithoutHiddenFileSubFileArray();
    const std::vector<FileWrapperPtr> &allSubFolderFileArray();
    // The children are read again on the next asking.
    void forgetChildren() { read_ = false; }

  private:
    void readChildren();
    bool read_ = false;
    std::vector<FileWrapperPtr> all_, visible_, folders_;
};

// The seven groups of the vault's sort (folders first), each by name.
void sortFileArray(std::vector<FileWrapperPtr> &files);

// A computer item renamed in its folder: a file whose old name has an
// extension keeps it when the new name's differs or is missing
// (report.txt to summary.doc gives summary.doc.txt). Never replaces what
// is there. "" on success (*renamed the new item), otherwise the text key
// to show: "String_98" a name the vault's check refuses, "String_69" a name
// taken, "String_97" the system refused.
std::string renameComputerItem(const FileWrapperPtr &item, const std::string &newName,
                               FileWrapperPtr *renamed);
// The name a rename gives (the extension rule above).
std::string renamedComputerName(const std::string &oldName, const std::string &newName,
                                bool isDirectory);
// Deletes each item with everything below it, never following a link (a
// link goes itself). Returns the paths that are still there.
std::vector<std::string> deleteComputerItems(const std::vector<FileWrapperPtr> &items);

// The computer pane's roots: the user's folders, then the qualifying drives.
class ComputerPaneModel {
  public:
    // Runs task after delayMs on the main loop (the windows give a timeout;
    // tests run it when they like).
    using Timer = std::function<void(int delayMs, std::function<void()> task)>;
    static constexpr int kDriveDelayMs = 1500;

    explicit ComputerPaneModel(Timer timer);
    // The folders that exist among those given, as the first roots.
    void loadRoots(const std::vector<std::string> &folders);
    const std::vector<FileWrapperPtr> &roots() const { return roots_; }
    // changed runs after the roots changed.
    void setChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    // A qualifying drive arrived: its root is added kDriveDelayMs later,
    // once per mount path (a second arrival of the path meanwhile restarts
    // its wait; a root of that path already there stays the only one).
    void driveAppeared(const std::string &volumePath);
    // A drive went: its root goes (and a pending addition of it). true when
    // it is ownDrive, whose removal ends the program.
    bool driveGone(const std::string &volumePath, const std::string &ownDrive);

  private:
    Timer timer_;
    std::function<void()> changed_;
    std::vector<FileWrapperPtr> roots_;
    std::map<std::string, int> pending_; // mount path -> the arrival that counts
    int arrivals_ = 0;
};

} // namespace mac

#endif
