// The computer folder a job writes into, reached only through it: every
// item below it is addressed by its steps (names) from the folder, each
// step opened relative to its parent without following links, so a name
// or a link met on the way can never lead a write outside the folder.
// Files are written beside their target under a temporary name and renamed
// into place: a failure or a cancel leaves neither a cut-short file under
// the real name nor harms the file being replaced.
//
// Threads: the target itself belongs to the job's thread (it keeps the
// folder it last opened); a ComputerFolder it hands out may be written into
// from any thread, and stays open until the last file written into it is
// done.
#ifndef PLATFORM_OS_COMPUTER_TARGET_H
#define PLATFORM_OS_COMPUTER_TARGET_H

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace os {

// One open folder below the target.
class ComputerFolder {
  public:
    explicit ComputerFolder(int fd) : fd_(fd) {}
    ~ComputerFolder();
    ComputerFolder(const ComputerFolder &) = delete;
    ComputerFolder &operator=(const ComputerFolder &) = delete;

    // Writes the file name with the bytes fill writes into the given
    // descriptor; replace says whether a file there may be replaced. -1
    // with errno (fill's own failure included: nothing is then left behind).
    int WriteFile(const std::string &name, bool replace,
                  const std::function<int(int fd)> &fill) const;

  private:
    int fd_;
};
using ComputerFolderPtr = std::shared_ptr<const ComputerFolder>;

class ComputerTarget {
  public:
    ComputerTarget() = default;
    ~ComputerTarget();
    ComputerTarget(const ComputerTarget &) = delete;
    ComputerTarget &operator=(const ComputerTarget &) = delete;

    // -1 with errno when the folder cannot be opened.
    int Open(const std::string &folder);
    // Whether something (of any kind, a link too) is at steps. In a folder
    // this target made, a name not asked about before (nor one equal to it
    // apart from ASCII letter case) is answered without asking the system:
    // only what the caller wrote after asking is there. Another program
    // writing into that folder meanwhile is not seen here; what it wrote is
    // still never replaced (a file is renamed into place without replacing,
    // a folder made only where there is none).
    bool Exists(const std::vector<std::string> &steps);
    // Creates the folder at steps (its parent must exist). -1 with errno.
    int MakeDir(const std::vector<std::string> &steps);
    // The folder that holds steps' last name, opened once for the files of
    // one folder; nullptr with errno.
    ComputerFolderPtr ParentOf(const std::vector<std::string> &steps);

  private:
    int root_ = -1;
    ComputerFolderPtr parent_;
    std::vector<std::string> parentSteps_;
    int parentFd_ = -1; // parent_'s descriptor, for the job's own lookups
    // The folders this target made that hold the last one asked about (or
    // are it), outermost first, each with the names asked about in it
    // (ASCII letters in lower case). A folder the walk left is asked about
    // as any other if it comes back.
    struct MadeFolder {
        std::vector<std::string> steps;
        std::unordered_set<std::string> asked;
    };
    std::vector<MadeFolder> made_;
};

} // namespace os

#endif
