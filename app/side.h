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

} // namespace app

#endif
