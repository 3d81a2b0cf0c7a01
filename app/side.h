// One set of file operations for the two places a file can live: the
// computer (an ordinary path) or the vault (a path inside it, handled by
// the storage core). Results are 0 / -1 with errno unless a function says
// otherwise; no message is shown here.
//
// On the computer side links are never followed below the path given:
// a link is listed, sized and deleted as itself, and FIFOs, sockets and
// devices are left out of listings and never opened.
#ifndef APP_SIDE_H
#define APP_SIDE_H

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace app {

struct SidePath {
    std::string path;
    bool onComputer = true;
};

struct SideItem {
    std::string path;
    bool isDirectory = false;
    bool onComputer = true;
};

// An open file of either side; closed by SideClose (or when destroyed).
struct SideFile {
    bool onComputer = true;
    int vaultFd = -1; // storage-core handle of a vault file
    int hostFd = -1;  // descriptor of a computer file
    ~SideFile();
};
using SideFilePtr = std::unique_ptr<SideFile>;

// Reads move data in pieces of this size on both sides.
constexpr int kSideBufferSize = 2 * 1024 * 1024;

enum { kSideRead = 0, kSideWrite = 1 };

// mode kSideWrite: size is the total the caller will write (the vault
// needs it up front); a computer file is created or truncated, mode 0600
// (the vault cannot say who may read a file, so only its owner may).
SideFilePtr SideOpen(const SidePath &path, int mode, uint64_t size);
// -1 when the close failed: for a vault file, nothing was stored.
int SideClose(SideFilePtr file);
// Up to kSideBufferSize bytes; 0 at the end, -1 on failure.
int SideRead(SideFile &file, char *buffer);
int SideWrite(SideFile &file, const char *buffer, int count);

// 0 when the file cannot be opened.
uint64_t SideFileSize(const SidePath &path);
int SideDeleteFile(const SidePath &path);
// Never replaces: an existing target fails with EEXIST on both sides.
int SideRename(const std::string &from, const std::string &to, bool onComputer);
int SideMakeDir(const SidePath &path);
int SideRemoveDir(const SidePath &path);
bool SideExists(const SidePath &path);
bool SideIsDir(const SidePath &path);

// Whether something (a file or a folder) is at vault paths, for one thread
// that asks about many names of the same few folders, as a job does before
// it writes each one: asked one by one, each answer is a lookup of the whole
// path under the core's lock, which every file being stored meanwhile needs
// too. From the second name asked about in a folder, that folder's names
// are read from the vault once and the answers come from them.
//
// A folder read once goes on showing what it held then, so:
// - a name asked about before in a folder is looked up in the vault again
//   (the caller may have put something there after asking);
// - names written by other threads of the caller must land before they are
//   asked about, and Forget must be called once writes that were under way
//   have landed (a folder read meanwhile may lack them);
// - nothing else may change the vault meanwhile (the session holds the
//   vault's lock, and one job runs at a time).
// Only the folders above the one asked about last are kept: a walk that
// leaves a folder reads it again if it comes back.
class VaultNames {
  public:
    // SideExists({path, false}) under the rules above.
    bool Exists(const std::string &path);
    void Forget() { folders_.clear(); }

  private:
    struct Folder {
        std::string key;     // its path's components in fs_name_key form, '/' between
        bool read = false;   // names holds what it held when read
        bool failed = false; // it could not be read: every name is looked up
        std::unordered_set<std::string> names, asked; // fs_name_key of each
    };
    std::vector<Folder> folders_; // from the outermost folder down to the last one asked about
};

} // namespace app

#endif
