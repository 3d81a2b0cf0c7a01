// What a transfer job reads: the items of the source side, as the engine
// walks them.
//
// Computer side: regular files and folders are transferred; a link to a
// file is read through, a link to a folder is never followed; FIFOs,
// sockets, devices and broken links are left out without being opened.
// A delete walks what is there without following anything: every entry
// that is not a folder is removed as itself.
//
// Vault side: names read from a vault are outside input. A name that could
// not be one step of a path on the computer ("..", "a/b", ...) is left out,
// and so are two names that differ only in letter case (a path cannot tell
// them apart), and a folder entry that leads back to a folder already open
// in the walk (a damaged vault whose folders loop).
#ifndef APP_TRANSFER_SOURCE_H
#define APP_TRANSFER_SOURCE_H

#include <array>
#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

#include "transfer_report.h"

namespace app {

struct SourceItem {
    std::string path;
    std::string name; // its own name, as its folder lists it
    bool isDirectory = false;
    uint64_t size = 0; // of a file
};

// What a job takes from its sources. A job into the vault leaves out what
// the vault cannot hold as it is: names with '\' or '?' (a separator and
// the mark of large files' hidden parts), names that are not UTF-8 text,
// and the vault's own folder (adding the drive would copy the vault into
// itself). Nothing is ever renamed.
struct SourceRules {
    bool deleting = false;
    bool intoVault = false;
    // A computer folder's children named ".*" are passed over.
    bool skipHidden = false;
    // The vault folder of the drive, when it is known.
    bool vaultKnown = false;
    dev_t vaultDevice = 0;
    ino_t vaultInode = 0;
};

// The rules of a job; the vault folder is looked up on the drive the
// session serves.
SourceRules RulesForJob(bool sourceOnComputer, bool deleting, bool destinationOnComputer);

struct SourceListing {
    std::vector<SourceItem> children;
    std::vector<LeftOutItem> leftOut;
};

// A source the user chose. A link the user named is followed (as the
// user meant what it points to) unless deleting. false with why when the
// item is left out (a FIFO, a device, ...); a missing item is a file of 0
// bytes, whose open then fails.
bool DescribeSource(const std::string &path, bool onComputer, const SourceRules &rules,
                    SourceItem *item, std::string *why);

// The vault folders open in one walk, by the identity of their index: a
// folder met again is a loop.
class VaultLoopGuard {
  public:
    // false when path's folder is already open in this walk.
    bool Enter(const std::string &path);
    void Leave(const std::string &path);
    // Whether path's folder is open in this walk (without entering it).
    bool IsOpen(const std::string &path) const;

  private:
    std::set<std::array<uint8_t, 20>> open_;
};

// The children of a source folder (a vault folder's: one per file, as the
// core lists them, never the hidden parts of large files). false with
// errno when it cannot be listed.
bool ListSourceFolder(const std::string &path, bool onComputer, const SourceRules &rules,
                      SourceListing *out);

// Vault files a job is about to read, handed to the core's read-ahead
// (fs_read_ahead) in the order the walk will meet them, some hundred at a
// time, so that the drive keeps reading ahead of the workers from one
// folder into the next. Handed over when destroyed, if not before.
class VaultReadAhead {
  public:
    ~VaultReadAhead() { Flush(); }
    void Add(const std::string &path);
    void Flush();

  private:
    std::vector<std::string> paths_;
};

// Bytes of the files at or below item, as the walk will meet them; with
// ahead, the vault files among them are added to it in that order.
uint64_t SourceTreeBytes(const SourceItem &item, bool onComputer, const SourceRules &rules,
                         const std::atomic<bool> &cancel, VaultLoopGuard &guard,
                         VaultReadAhead *ahead = nullptr);

} // namespace app

#endif
