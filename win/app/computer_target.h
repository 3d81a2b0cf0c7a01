// The computer folder a job writes into, reached only through it: every
// item below it is addressed by its steps (names) from the folder, each
// step opened relative to its parent without following links, so a name
// or a link met on the way can never lead a write outside the folder.
// Files are written beside their target under a temporary name and renamed
// into place: a failure or a cancel leaves neither a cut-short file under
// the real name nor harms the file being replaced.
#ifndef WIN_APP_COMPUTER_TARGET_H
#define WIN_APP_COMPUTER_TARGET_H

#include <functional>
#include <string>
#include <vector>

class ComputerTarget {
  public:
    ComputerTarget() = default;
    ~ComputerTarget();
    ComputerTarget(const ComputerTarget &) = delete;
    ComputerTarget &operator=(const ComputerTarget &) = delete;

    // -1 with errno when the folder cannot be opened.
    int Open(const std::string &folder);
    // Whether something (of any kind, a link too) is at steps.
    bool Exists(const std::vector<std::string> &steps);
    // Creates the folder at steps (its parent must exist). -1 with errno.
    int MakeDir(const std::vector<std::string> &steps);
    // Writes the file at steps with the bytes fill writes into the given
    // descriptor; replace says whether a file there may be replaced. -1 with
    // errno (fill's own failure included: nothing is then left behind).
    int WriteFile(const std::vector<std::string> &steps, bool replace,
                  const std::function<int(int fd)> &fill);

  private:
    // The folder that holds steps' last name, opened once for its files.
    int Parent(const std::vector<std::string> &steps);
    void ForgetParent();

    int root_ = -1;
    int parent_ = -1;
    std::vector<std::string> parentSteps_;
};

#endif
