#include "vault_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "platform/os/host.h"
#include "vault_folder.h"

namespace backup {

namespace {

constexpr size_t kPiece = 1024 * 1024;

// One thing to copy, by its path below the copied folder.
struct Item {
    std::string relative;
    bool isDirectory = false;
};

bool Cancelled(const std::atomic<bool> *cancel) {
    return cancel && cancel->load();
}

// Lists the folders and regular files below from (a folder before what it
// holds) and adds up the files' sizes.
int Collect(const std::string &from, const std::string &relative, std::vector<Item> &items,
            uint64_t &total) {
    std::vector<std::string> names;
    if (os_host.list_dir(JoinFolder(from, relative).c_str(), &names) < 0)
        return -1;
    for (const std::string &name : names) {
        std::string child = relative.empty() ? name : JoinFolder(relative, name);
        struct stat st;
        if (os_host.lstat(JoinFolder(from, child).c_str(), &st) < 0)
            return -1;
        if (S_ISDIR(st.st_mode)) {
            items.push_back({child, true});
            if (Collect(from, child, items, total) < 0)
                return -1;
        } else if (S_ISREG(st.st_mode)) {
            items.push_back({child, false});
            // This is the size at listing time; a file may change before it is copied, so total is
            // an estimate.
            total += static_cast<uint64_t>(st.st_size);
        }
    }
    return 0;
}

// Drops the folders below which no file is listed. A folder comes before
// what it holds, so one backward pass sees every file below a folder
// before the folder itself.
void DropEmptyFolders(std::vector<Item> &items) {
    std::vector<bool> keep(items.size(), false);
    std::string lastKept; // a kept item, whose parent folders are kept too
    for (size_t i = items.size(); i-- > 0;) {
        const Item &item = items[i];
        if (!item.isDirectory) {
            keep[i] = true;
            lastKept = item.relative;
        } else if (!lastKept.empty() && lastKept.size() > item.relative.size() &&
                   lastKept.compare(0, item.relative.size(), item.relative) == 0 &&
                   lastKept[item.relative.size()] == '/') {
            keep[i] = true;
            lastKept = item.relative;
        }
    }
    std::vector<Item> kept;
    for (size_t i = 0; i < items.size(); ++i)
        if (keep[i])
            kept.push_back(std::move(items[i]));
    items = std::move(kept);
}

class Copier {
  public:
    Copier(CopyProgress &progress, const std::atomic<bool> *cancel, uint64_t total)
        : progress_(progress), cancel_(cancel), total_(total), buffer_(new char[kPiece]) {}

    // 0 done, 1 cancelled, -1 failed (errno).
    int CopyFile(const std::string &from, const std::string &to) {
        // O_NOFOLLOW: a file swapped for a link after the listing is refused.
        int in = os_host.open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0);
        if (in < 0)
            return -1;
        // O_EXCL: never writes through anything already at the target.
        int out =
            os_host.open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        int r = out < 0 ? -1 : Pump(in, out);
        // Only a completely written file is worth flushing; a cancelled one (1) is about to be
        // deleted.
        if (r == 0 && fsync(out) < 0)
            r = -1;
        // The closes below may overwrite errno, so the first failure's value is kept. A failing
        // close of the target counts only if everything before it went well.
        int err = errno;
        if (out >= 0 && os_host.close(out) < 0 && r == 0) {
            r = -1;
            err = errno;
        }
        os_host.close(in);
        errno = err;
        return r;
    }

  private:
    int Pump(int in, int out) {
        struct stat st;
        if (os_host.fstat(in, &st) < 0)
            return -1;
        if (!S_ISREG(st.st_mode)) {
            errno = EINVAL;
            return -1;
        }
        uint64_t copied = 0;
        for (;;) {
            if (Cancelled(cancel_))
                return 1;
            ssize_t n = os_host.read(in, buffer_.get(), kPiece);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return -1;
            if (n == 0) {
                // The end must come where the size said: a file that changed
                // or a read cut short would leave a copy that only looks whole.
                if (copied != static_cast<uint64_t>(st.st_size)) {
                    errno = EIO;
                    return -1;
                }
                return 0;
            }
            copied += static_cast<uint64_t>(n);
            if (WriteAll(out, static_cast<size_t>(n)) < 0)
                return -1;
            done_ += static_cast<uint64_t>(n);
            progress_.Bytes(done_ < total_ ? done_ : total_, total_);
        }
    }

    int WriteAll(int out, size_t n) {
        for (size_t at = 0; at < n;) {
            ssize_t w = os_host.write(out, buffer_.get() + at, n - at);
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return -1;
            // Without this, a write that accepts nothing would be repeated forever.
            if (w == 0) {
                errno = ENOSPC;
                return -1;
            }
            at += static_cast<size_t>(w);
        }
        return 0;
    }

    CopyProgress &progress_;
    const std::atomic<bool> *cancel_;
    uint64_t total_;
    uint64_t done_ = 0;
    std::unique_ptr<char[]> buffer_;
};

// The copy's steps; 0 done, 1 cancelled, -1 failed (errno).
int CopyTree(const std::string &from, const std::string &to, CopyProgress &progress,
             const std::atomic<bool> *cancel, EmptyFolders emptyFolders) {
    struct stat st;
    if (os_host.lstat(from.c_str(), &st) < 0)
        return -1;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return -1;
    }
    std::vector<Item> items;
    uint64_t total = 0;
    if (Collect(from, "", items, total) < 0)
        return -1;
    if (emptyFolders == EmptyFolders::Left)
        DropEmptyFolders(items);
    if (os_host.mkdir(to.c_str(), 0700) < 0)
        return -1;
    progress.Bytes(0, total);
    Copier copier(progress, cancel, total);
    for (const Item &item : items) {
        if (Cancelled(cancel))
            return 1;
        std::string target = JoinFolder(to, item.relative);
        int r = item.isDirectory ? os_host.mkdir(target.c_str(), 0700)
                                 : copier.CopyFile(JoinFolder(from, item.relative), target);
        if (r != 0)
            return r;
    }
    // The new names must be on the drive before the copy replaces anything.
    for (const Item &item : items)
        if (item.isDirectory && FlushFolder(JoinFolder(to, item.relative)) < 0)
            return -1;
    return FlushFolder(to);
}

} // namespace

CopyResult CopyVaultFolder(const std::string &from, const std::string &to, CopyProgress &progress,
                           const std::atomic<bool> *cancel, EmptyFolders emptyFolders) {
    struct stat st;
    if (os_host.lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return CopyResult::Failed;
    }
    int r = CopyTree(from, to, progress, cancel, emptyFolders);
    if (r == 0)
        return CopyResult::Done;
    int err = errno;
    RemoveLeftover(to);
    errno = err;
    return r > 0 ? CopyResult::Cancelled : CopyResult::Failed;
}

} // namespace backup
