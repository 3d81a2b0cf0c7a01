// The copy of a whole vault folder (or of a backup of one) to a new folder
// on the computer: the one place where backup and restore move data.
//
// Only folders and regular files are copied. A vault holds nothing else, so
// anything else found in it was put there from outside and is left out: a
// link is never followed, at the top or below it. The copy's files are
// flushed before the copy counts as done, because a completed copy then
// replaces a backup slot or the vault itself. A file whose bytes read do
// not add up to its size (it changed, or a read ended early) fails the
// copy. A copy that fails or is cancelled removes what it made: `to` is
// either complete or absent.
#ifndef BACKUP_VAULT_COPY_H
#define BACKUP_VAULT_COPY_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace backup {

// Where a copy reports its bytes; the default reports nothing.
class CopyProgress {
  public:
    virtual ~CopyProgress() = default;
    // Called on the copying thread after each piece; done <= total.
    virtual void Bytes(uint64_t /*done*/, uint64_t /*total*/) {}
};

enum class CopyResult { Done, Failed, Cancelled };

// Whether folders that hold no file, at any depth, are made in the copy
// (a backup layout that holds only what has data leaves them out).
enum class EmptyFolders { Copied, Left };

// A look at a complete copy before it replaces anything (the tool reads it
// back and compares it with the original): 0 lets it go into place; -1
// with errno abandons it. An empty check lets every copy through.
using CopyCheck = std::function<int(const std::string &original, const std::string &copy)>;

// Copies the folder from to to, which must not exist yet. Failed leaves
// the reason in errno (ENOSPC for a full drive).
CopyResult CopyVaultFolder(const std::string &from, const std::string &to, CopyProgress &progress,
                           const std::atomic<bool> *cancel = nullptr,
                           EmptyFolders emptyFolders = EmptyFolders::Copied);

} // namespace backup

#endif
