// The libfuse operations over the core. Reading: lookups answer from the
// folder listings (or a pending file), reads stream through vault_reader.
// Writing: a file open for writing is a pending file with a spill file,
// stored through the core when it is flushed, synced or released. Path
// changes go straight to the core, one at a time.
#include "vault_ops.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>

#include <syslog.h>

#include "drive_limits.h"
#include "fs/fs.h"
#include "mount_paths.h"
#include "platform/os/mounts.h"
#include "platform/os/space.h"
#include "vault_reader.h"

namespace vault_fs {

namespace {

// Pieces in which a spill file goes into the core (each core write call
// prepares a buffer of this size anyway).
constexpr size_t store_piece = 2u << 20;
constexpr unsigned large_request = 1u << 20;

struct open_handle {
    std::mutex lock;                      // guards reader
    std::shared_ptr<pending_file> file;   // a file being written: its spill file
    bool writable = false;                // this handle writes (file is set)
    std::unique_ptr<vault_reader> reader; // otherwise: the stored file
};

mount_state &state() {
    auto *st = static_cast<mount_state *>(fuse_get_context()->private_data);
    st->activity.last_used = monotonic_seconds();
    return *st;
}

open_handle *handle_of(const fuse_file_info *fi) {
    return fi ? reinterpret_cast<open_handle *>(fi->fh) : nullptr;
}

using exclusive = std::unique_lock<std::shared_mutex>;
using shared = std::shared_lock<std::shared_mutex>;

// -errno for a failure of the core: EIO once the drive is gone (whatever the
// core made of the missing files), and EIO for a damaged object.
int core_failure(mount_state &st, int err) {
    if (!st.presence.present())
        return -EIO;
    if (err == EACCES || err == EBADF || err == 0)
        return -EIO;
    return -err;
}

// Makes the open batch durable; the caller holds the gate. A failure keeps
// the changes in the core for the next try and is reported once until a
// commit succeeds again.
int commit_locked(mount_state &st) {
    if (fs_sync() == 0) {
        if (st.commit_error)
            syslog(LOG_NOTICE, "%s: the changes held back are on the drive now",
                   st.settings.drive.c_str());
        st.commit_error = 0;
        st.schedule.committed();
        return 0;
    }
    int err = errno ? errno : EIO;
    if (!st.commit_error)
        st.settings.report(st.settings.drive,
                           std::string("the latest changes are not on the drive yet (every "
                                       "change fails until they are): ") +
                               strerror(err));
    st.commit_error = err;
    st.schedule.failed(monotonic_milliseconds());
    return core_failure(st, err);
}

// Whether the drive has so little space left that a change must reach it
// before its call returns. A drive that cannot be asked counts as full.
bool space_low(mount_state &st) {
    os::drive_space space;
    return !os::query_drive_space(st.settings.drive, &space) || space_is_low(space.free);
}

// Whether changes join the open batch just now (not in a change made on
// its own).
bool batch_open(const mount_state &st) {
    return st.batched && !st.direct;
}

// One change of the vault, under the gate; refused() < 0 refuses it. A
// commit that failed is tried again first, and while it fails the change
// is refused with its error. On a drive with little space left the batch
// is committed and the change made on its own, so that it is on the drive
// when the call returns. A change inside another one (a rename storing an
// open file) is part of the outer one.
class change {
  public:
    explicit change(mount_state &st) : st_(st) {
        if (st_.change_depth++ > 0)
            return;
        if (st_.commit_error && (refused_ = commit_locked(st_)) < 0)
            return;
        if (st_.batched && space_low(st_)) {
            if ((refused_ = commit_locked(st_)) < 0)
                return;
            if (fs_set_batched(0) < 0) { // nothing is left to write
                refused_ = core_failure(st_, errno);
                return;
            }
            st_.direct = true;
        }
        std::call_once(st_.first_change, [&] {
            if (st_.settings.first_change)
                st_.settings.first_change();
        });
        st_.schedule.changed(monotonic_milliseconds());
    }
    ~change() {
        if (--st_.change_depth > 0 || !st_.direct)
            return;
        st_.direct = false;
        fs_set_batched(1); // turning it on only opens a batch
    }
    change(const change &) = delete;
    change &operator=(const change &) = delete;

    int refused() const { return refused_; }

  private:
    mount_state &st_;
    int refused_ = 0;
};

struct timespec now_realtime() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts;
}

// A name a vault read from the drive may hold that no folder of the
// computer can show.
bool showable(const char *name) {
    return *name && strcmp(name, ".") != 0 && strcmp(name, "..") != 0 && !strchr(name, '/');
}

int read_folder(const std::string &folder, std::vector<entry_info> &out) {
    fs_dir *dir = fs_opendir(folder.c_str());
    if (!dir)
        return errno;
    while (fs_dirent *d = fs_readdir(dir))
        if (showable(d->name))
            out.push_back({d->name, d->type == FS_DIRENT_DIR, d->size, d->time});
    fs_closedir(dir);
    return 0;
}

// ---- looking up (under the gate) ----

int pending_info(pending_file &f, entry_info *out) {
    std::lock_guard<std::mutex> lock(f.lock);
    int64_t size = f.spill.size();
    if (size < 0)
        return static_cast<int>(size);
    *out = {std::string(base_of(f.path)), false, static_cast<uint64_t>(size), f.mtime.tv_sec};
    return 0;
}

int stat_of(mount_state &st, const std::string &path, entry_info *out) {
    if (path.empty()) {
        *out = {"", true, 0, st.started};
        return 0;
    }
    if (auto f = st.pending.find(path))
        return pending_info(*f, out);
    int err = 0;
    auto listing = st.listings.get(parent_of(path), &err);
    if (!listing)
        return core_failure(st, err);
    const entry_info *e = listing->find(std::string(base_of(path)));
    if (!e)
        return -ENOENT;
    *out = *e;
    return 0;
}

void fill_stat(const std::string &path, const entry_info &e, mode_t umask, struct stat *out) {
    memset(out, 0, sizeof *out);
    out->st_ino = inode_of(path);
    // The vault keeps no owner or permissions: the mount is its user's.
    out->st_mode = e.folder ? S_IFDIR | (0777 & ~umask) : S_IFREG | (0666 & ~umask);
    out->st_nlink = e.folder ? 2 : 1;
    out->st_uid = getuid();
    out->st_gid = getgid();
    out->st_size = static_cast<off_t>(e.size);
    out->st_blksize = 4096;
    out->st_blocks = static_cast<blkcnt_t>((e.size + 511) / 512);
    out->st_mtim.tv_sec = e.time;
    out->st_atim = out->st_ctim = out->st_mtim;
}

// ---- pending files (under the gate) ----

// Stores f through the core; the caller holds f.lock. A store that fails
// leaves what the vault held before (the core adds a file only once it is
// complete).
int store(mount_state &st, pending_file &f) {
    int64_t size = f.spill.size();
    if (size < 0)
        return static_cast<int>(size);
    if (int e = file_size_error(static_cast<uint64_t>(size), st.largest_file))
        return -e;
    change c(st);
    if (c.refused() < 0)
        return c.refused();
    int fd = fs_open(f.path.c_str(), FS_MODE_WRITE, static_cast<uint64_t>(size));
    if (fd < 0)
        return core_failure(st, errno);
    int write_error = 0;
    int r = f.spill.stream_out(store_piece, [&](const char *p, size_t n) {
        if (fs_write(fd, p, static_cast<int>(n)) == static_cast<int>(n))
            return true;
        write_error = errno;
        return false;
    });
    if (r < 0) {
        fs_close(fd); // short of its declared size: the core discards it
        return r == -ECANCELED ? core_failure(st, write_error) : r;
    }
    if (fs_close(fd) < 0)
        return core_failure(st, errno);
    // The core stamps the time of storing; a time a program set wins.
    if (f.mtime_given && fs_set_time(f.path.c_str(), f.mtime.tv_sec) < 0)
        return core_failure(st, errno);
    f.dirty = false;
    f.store_error = 0;
    st.listings.forget(parent_of(f.path));
    // A large file may have taken the space the batch's commit needs: once
    // space is low, the batch holding it is committed before close returns.
    if (batch_open(st) && space_low(st))
        return commit_locked(st);
    return 0;
}

int store_if_changed(mount_state &st, pending_file &f) {
    std::lock_guard<std::mutex> lock(f.lock);
    return f.dirty && !f.detached ? store(st, f) : 0;
}

// Copies the first `length` bytes of the stored file at path into spill.
int fill_from_vault(mount_state &st, const std::string &path, uint64_t length, spill_file &spill) {
    vault_reader reader(path);
    std::vector<char> buffer(store_piece);
    for (uint64_t at = 0; at < length;) {
        size_t want = length - at < store_piece ? static_cast<size_t>(length - at) : store_piece;
        ssize_t got = reader.read_at(buffer.data(), want, at);
        if (got < 0)
            return core_failure(st, static_cast<int>(-got));
        if (got == 0)
            return -EIO; // shorter than its entry says
        ssize_t put = spill.write_at(buffer.data(), static_cast<size_t>(got), at);
        if (put < 0)
            return static_cast<int>(put);
        at += static_cast<uint64_t>(got);
    }
    return 0;
}

// A new pending file at path: empty, or holding the stored file's first
// fill_length bytes.
int make_pending(mount_state &st, const std::string &path, uint64_t fill_length,
                 std::shared_ptr<pending_file> *out) {
    auto f = std::make_shared<pending_file>();
    f->path = path;
    f->mtime = now_realtime();
    if (int e = f->spill.create(st.spill_folder))
        return -e;
    if (fill_length > 0)
        if (int r = fill_from_vault(st, path, fill_length, f->spill); r < 0)
            return r;
    *out = std::move(f);
    return 0;
}

// ---- operations ----

void *op_init(fuse_conn_info *conn, fuse_config *cfg) {
    cfg->use_ino = 1;     // one number for every spelling of an entry
    cfg->hard_remove = 1; // unlink deletes; open handles keep their spill file
    cfg->entry_timeout = cfg->attr_timeout = 1.0;
    cfg->negative_timeout = 0;
    // Reads in order, one at a time per file: a read where the last one
    // ended streams on through the core's pipelined fs_read.
    conn->want &= ~FUSE_CAP_ASYNC_READ;
    // Writes of up to 1 MiB: a large file moves in an eighth of the
    // requests of the kernel's default 128 KiB. (A larger read-ahead made
    // copying small files out slower.)
    conn->max_write = large_request;
    // open(O_TRUNC) keeps the stored file until the new one is stored.
    if (conn->capable & FUSE_CAP_ATOMIC_O_TRUNC)
        conn->want |= FUSE_CAP_ATOMIC_O_TRUNC;
    return fuse_get_context()->private_data;
}

int op_getattr(const char *p, struct stat *out, fuse_file_info *fi) {
    mount_state &st = state();
    exclusive gate(st.gate);
    open_handle *h = handle_of(fi);
    std::shared_ptr<pending_file> f = h ? h->file : nullptr;
    std::string path = f ? f->path : p ? vault_path_of(p) : "";
    if (!f && !p)
        return -ESTALE;
    entry_info e;
    int r = f ? pending_info(*f, &e) : stat_of(st, path, &e);
    if (r < 0)
        return r;
    fill_stat(path, e, st.settings.umask, out);
    return 0;
}

// An open folder remembers its path, which readdir then uses.
int op_opendir(const char *p, fuse_file_info *fi) {
    mount_state &st = state();
    std::string path = vault_path_of(p);
    exclusive gate(st.gate);
    entry_info e;
    if (int r = stat_of(st, path, &e); r < 0)
        return r;
    if (!e.folder)
        return -ENOTDIR;
    fi->fh = reinterpret_cast<uint64_t>(new std::string(path));
    return 0;
}

int op_releasedir(const char *, fuse_file_info *fi) {
    delete reinterpret_cast<std::string *>(fi->fh);
    return 0;
}

int op_readdir(const char *, void *buf, fuse_fill_dir_t fill, off_t, fuse_file_info *fi,
               fuse_readdir_flags) {
    mount_state &st = state();
    exclusive gate(st.gate);
    const std::string &folder = *reinterpret_cast<const std::string *>(fi->fh);
    int err = 0;
    auto listing = st.listings.get(folder, &err);
    if (!listing)
        return core_failure(st, err);
    fill(buf, ".", nullptr, 0, fuse_fill_dir_flags{});
    fill(buf, "..", nullptr, 0, fuse_fill_dir_flags{});
    for (const entry_info &e : listing->entries)
        fill(buf, e.name.c_str(), nullptr, 0, fuse_fill_dir_flags{});
    // Files created but not yet stored.
    for (const auto &f : st.pending.children(folder)) {
        std::string name(base_of(f->path));
        if (!listing->find(name))
            fill(buf, name.c_str(), nullptr, 0, fuse_fill_dir_flags{});
    }
    return 0;
}

// 0 when the entry at path may be made: a name the vault can hold, within
// the limits the tool lists and saves within; -errno otherwise.
int new_entry_error(const mount_state &st, const std::string &path) {
    if (int e = storable_name_error(base_of(path)))
        return -e;
    return -path_limit_error(path, st.settings.max_depth);
}

int op_mkdir(const char *p, mode_t) {
    mount_state &st = state();
    std::string path = vault_path_of(p);
    if (int r = new_entry_error(st, path); r < 0)
        return r;
    exclusive gate(st.gate);
    if (st.pending.find(path))
        return -EEXIST;
    change c(st);
    if (c.refused() < 0)
        return c.refused();
    if (fs_mkdir(path.c_str()) < 0)
        return core_failure(st, errno);
    st.listings.forget(parent_of(path));
    return 0;
}

int op_unlink(const char *p) {
    mount_state &st = state();
    std::string path = vault_path_of(p);
    exclusive gate(st.gate);
    std::shared_ptr<pending_file> f = st.pending.find(path);
    change c(st);
    if (c.refused() < 0)
        return c.refused();
    if (fs_unlink(path.c_str()) < 0 && !(f && errno == ENOENT)) // a file never stored yet
        return core_failure(st, errno);
    if (f) {
        std::lock_guard<std::mutex> lock(f->lock);
        f->detached = true;
        st.pending.remove(f.get());
    }
    st.listings.forget(parent_of(path));
    return 0;
}

int op_rmdir(const char *p) {
    mount_state &st = state();
    std::string path = vault_path_of(p);
    if (path.empty())
        return -EBUSY;
    exclusive gate(st.gate);
    if (!st.pending.at_or_below(path).empty())
        return -ENOTEMPTY; // a file being written inside
    change c(st);
    if (c.refused() < 0)
        return c.refused();
    if (fs_rmdir(path.c_str()) < 0)
        return errno == EINVAL ? -ENOTDIR : core_failure(st, errno);
    st.listings.forget(parent_of(path));
    st.listings.forget_below(path);
    return 0;
}

// The number of components of a vault path ("" has none).
int depth_of(const std::string &path) {
    return path.empty() ? 0 : static_cast<int>(std::count(path.begin(), path.end(), '/')) + 1;
}

// How many levels lie below folder (0 when it is empty), counted no
// further than limit.
int levels_below(mount_state &st, const std::string &folder, int limit) {
    if (limit <= 0)
        return 0;
    int err = 0;
    auto listing = st.listings.get(folder, &err);
    if (!listing)
        return 0; // the move itself reports a folder that cannot be read
    int most = 0;
    for (const entry_info &e : listing->entries) {
        int levels = 1;
        if (e.folder)
            levels += levels_below(st, folder.empty() ? e.name : folder + "/" + e.name, limit - 1);
        most = std::max(most, levels);
        if (most >= limit)
            break;
    }
    return most;
}

// A name in folder that nothing uses, for the middle step of a rename.
std::string unused_name(mount_state &st, const std::string &folder) {
    static unsigned counter = 0;
    for (;;) {
        std::string name =
            ".vaultline-rename-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        std::string path = folder.empty() ? name : folder + "/" + name;
        entry_info e;
        if (stat_of(st, path, &e) == -ENOENT)
            return path;
    }
}

// Runs the steps of a rename in one batch of the core (the mount's open
// one), so that they reach the drive together; a step that fails undoes the
// ones before it.
struct rename_batch {
    mount_state &st;
    std::vector<std::pair<std::string, std::string>> done;

    explicit rename_batch(mount_state &s) : st(s) {
        if (!batch_open(st))
            fs_set_batched(1);
    }
    int move(const std::string &from, const std::string &to) {
        if (fs_rename(from.c_str(), to.c_str()) < 0)
            return core_failure(st, errno);
        done.emplace_back(from, to);
        return 0;
    }
    int fail(int r) {
        for (auto it = done.rbegin(); it != done.rend(); ++it)
            fs_rename(it->second.c_str(), it->first.c_str());
        done.clear();
        return finish(r);
    }
    // Outside the open batch the steps are committed now; a commit that
    // fails keeps them for the retries of every later change.
    int finish(int r) {
        if (!batch_open(st) && fs_set_batched(0) < 0) {
            int failed = commit_locked(st);
            if (r == 0)
                r = failed < 0 ? failed : core_failure(st, errno);
        }
        return r;
    }
};

// A move between two folders, outside any batch: on its own the core writes
// the target folder first, so a crash leaves the entry in both folders
// rather than in neither, whereas a batch's commit writes the deeper folder
// first, whichever it is. The open batch is committed before.
int move_between_folders(mount_state &st, const std::string &from, const std::string &to) {
    bool in_batch = batch_open(st);
    if (in_batch) {
        if (int r = commit_locked(st); r < 0)
            return r;
        fs_set_batched(0); // nothing is left to write
    }
    int r = fs_rename(from.c_str(), to.c_str()) < 0 ? core_failure(st, errno) : 0;
    if (in_batch)
        fs_set_batched(1); // turning it on only opens a batch
    return r;
}

// from and to are spellings of one entry: the core sees the new spelling as
// taken, so the entry moves through a name of its own.
int rename_case(mount_state &st, const std::string &from, const std::string &to) {
    std::string middle = unused_name(st, parent_of(to));
    rename_batch batch(st);
    if (int r = batch.move(from, middle); r < 0)
        return batch.fail(r);
    if (int r = batch.move(middle, to); r < 0)
        return batch.fail(r);
    return batch.finish(0);
}

// Replaces the entry at to by the one at from: the old one is set aside,
// the new one put in place, and only then is the old one deleted.
int rename_replacing(mount_state &st, const std::string &from, const std::string &to, bool folder) {
    std::string aside = unused_name(st, parent_of(to));
    rename_batch batch(st);
    if (int r = batch.move(to, aside); r < 0)
        return batch.fail(r);
    if (int r = batch.move(from, to); r < 0)
        return batch.fail(r);
    if ((folder ? fs_rmdir(aside.c_str()) : fs_unlink(aside.c_str())) < 0)
        return batch.fail(core_failure(st, errno));
    return batch.finish(0);
}

int op_rename(const char *from_p, const char *to_p, unsigned int flags) {
    mount_state &st = state();
    if (flags & ~RENAME_NOREPLACE)
        return -EINVAL; // RENAME_EXCHANGE: the core has no such step
    std::string from = vault_path_of(from_p), to = vault_path_of(to_p);
    if (from.empty() || to.empty())
        return -EBUSY;
    if (int r = new_entry_error(st, to); r < 0)
        return r;
    exclusive gate(st.gate);
    change c(st);
    if (c.refused() < 0)
        return c.refused();
    // The core renames what it holds: changes still in spill files go first.
    auto involved = st.pending.at_or_below(from);
    if (auto t = st.pending.find(to))
        involved.push_back(t);
    for (const auto &f : involved)
        if (int r = store_if_changed(st, *f); r < 0)
            return r;

    entry_info src, dst;
    if (int r = stat_of(st, from, &src); r < 0)
        return r;
    bool case_only = same_entry(from, to);
    if (src.folder && !case_only && is_same_or_below(from, to))
        return -EINVAL; // a folder into itself would cut it off from the root
    // A folder moved deeper takes what it holds along: none of it may then
    // lie deeper than the tool reaches.
    if (int room = st.settings.max_depth - depth_of(to);
        src.folder && depth_of(to) > depth_of(from) && levels_below(st, from, room + 1) > room)
        return -ENAMETOOLONG;
    int r = 0;
    if (case_only) {
        if (from == to)
            return 0;
        r = rename_case(st, from, to);
    } else if (int d = stat_of(st, to, &dst); d == 0) {
        if (flags & RENAME_NOREPLACE)
            return -EEXIST;
        if (src.folder != dst.folder)
            return src.folder ? -ENOTDIR : -EISDIR;
        if (dst.folder) {
            int err = 0;
            auto inside = st.listings.get(to, &err);
            if (!inside)
                return core_failure(st, err);
            if (!inside->entries.empty())
                return -ENOTEMPTY;
        }
        if (same_entry(parent_of(from), parent_of(to))) {
            r = rename_replacing(st, from, to, dst.folder);
        } else {
            // Across folders the entry first reaches to's folder on its own
            // (see move_between_folders); the replacing then happens within
            // that one folder, whose index is written in one step.
            std::string middle = unused_name(st, parent_of(to));
            r = move_between_folders(st, from, middle);
            if (r == 0 && (r = rename_replacing(st, middle, to, dst.folder)) < 0)
                move_between_folders(st, middle, from);
        }
    } else if (d == -ENOENT) {
        if (same_entry(parent_of(from), parent_of(to)))
            r = fs_rename(from.c_str(), to.c_str()) < 0 ? core_failure(st, errno) : 0;
        else
            r = move_between_folders(st, from, to);
    } else {
        return d;
    }
    st.listings.forget(parent_of(from));
    st.listings.forget(parent_of(to));
    st.listings.forget_below(from);
    st.listings.forget_below(to);
    if (r < 0)
        return r;
    if (auto replaced = st.pending.find(to); replaced && !case_only) {
        std::lock_guard<std::mutex> lock(replaced->lock);
        replaced->detached = true;
        st.pending.remove(replaced.get());
    }
    st.pending.moved(from, to);
    return 0;
}

// The path of an entry spelled as it is stored: a file written through
// another spelling keeps its name.
std::string stored_spelling(const std::string &path, const entry_info &e) {
    std::string parent = parent_of(path);
    return parent.empty() ? e.name : parent + "/" + e.name;
}

int open_handle_for(mount_state &st, const std::string &asked, fuse_file_info *fi,
                    const entry_info *existing) {
    std::string path = existing ? stored_spelling(asked, *existing) : asked;
    auto h = std::make_unique<open_handle>();
    std::shared_ptr<pending_file> f = st.pending.find(path);
    if ((fi->flags & O_ACCMODE) == O_RDONLY) {
        if (f)
            h->file = f; // read what is being written
        else
            h->reader = std::make_unique<vault_reader>(path);
    } else {
        if (st.settings.read_only)
            return -EROFS;
        bool truncate = fi->flags & O_TRUNC;
        if (!f) {
            uint64_t keep = existing && !truncate ? existing->size : 0;
            if (int r = make_pending(st, path, keep, &f); r < 0)
                return r;
            f->dirty = !existing; // a new file is stored even when left empty
            if (existing)
                f->mtime = {existing->time, 0}; // unchanged so far: its stored time
            st.pending.add(f);
        }
        std::lock_guard<std::mutex> lock(f->lock);
        if (truncate) {
            if (int r = f->spill.resize(0); r < 0)
                return r;
            f->dirty = true;
            f->mtime = now_realtime();
            f->mtime_given = false;
        }
        f->opens++;
        h->file = f;
        h->writable = true;
    }
    fi->fh = reinterpret_cast<uint64_t>(h.release());
    st.activity.open_handles++;
    return 0;
}

int op_open(const char *p, fuse_file_info *fi) {
    mount_state &st = state();
    std::string path = vault_path_of(p);
    exclusive gate(st.gate);
    entry_info e;
    if (int r = stat_of(st, path, &e); r < 0)
        return r;
    if (e.folder)
        return -EISDIR;
    return open_handle_for(st, path, fi, &e);
}

int op_create(const char *p, mode_t, fuse_file_info *fi) {
    mount_state &st = state();
    std::string path = vault_path_of(p);
    if (int r = new_entry_error(st, path); r < 0)
        return r;
    exclusive gate(st.gate);
    // While the drive refuses the changes, no new file is begun either.
    if (st.commit_error)
        if (int r = commit_locked(st); r < 0)
            return r;
    entry_info parent, e;
    if (int r = stat_of(st, parent_of(path), &parent); r < 0)
        return r;
    if (!parent.folder)
        return -ENOTDIR;
    int r = stat_of(st, path, &e);
    if (r == 0) { // another spelling of an existing entry
        if (e.folder)
            return -EISDIR;
        if (fi->flags & O_EXCL)
            return -EEXIST;
        return open_handle_for(st, path, fi, &e);
    }
    if (r != -ENOENT)
        return r;
    if (r = open_handle_for(st, path, fi, nullptr); r < 0)
        return r;
    // With little space left, the new entry is stored at once: a drive
    // that cannot take it fails the open, which every program hears of.
    if (st.batched && space_low(st)) {
        open_handle *h = handle_of(fi);
        if (r = store_if_changed(st, *h->file); r < 0) {
            // The failed open takes its handle away, and the handle may hold
            // the last reference to the pending file once the table lets go
            // of it. Deleting the handle under the file's lock freed the
            // mutex before its unlock; now the locals go in reverse order:
            // the lock is released, then file's reference, then the handle.
            std::unique_ptr<open_handle> gone(h);
            std::shared_ptr<pending_file> file = gone->file;
            std::lock_guard<std::mutex> lock(file->lock);
            st.pending.remove(file.get());
            st.activity.open_handles--;
            return r;
        }
    }
    return 0;
}

int op_read(const char *, char *buf, size_t size, off_t off, fuse_file_info *fi) {
    mount_state &st = state();
    open_handle *h = handle_of(fi);
    if (h->file) {
        std::lock_guard<std::mutex> lock(h->file->lock);
        return static_cast<int>(h->file->spill.read_at(buf, size, static_cast<uint64_t>(off)));
    }
    shared gate(st.gate);
    std::lock_guard<std::mutex> lock(h->lock);
    ssize_t n = h->reader->read_at(buf, size, static_cast<uint64_t>(off));
    return n < 0 ? core_failure(st, static_cast<int>(-n)) : static_cast<int>(n);
}

int op_write(const char *, const char *buf, size_t size, off_t off, fuse_file_info *fi) {
    mount_state &st = state();
    open_handle *h = handle_of(fi);
    if (!h->writable)
        return -EBADF;
    if (int e = file_size_error(static_cast<uint64_t>(off) + size, st.largest_file))
        return -e; // refused before it is stored, not after
    std::lock_guard<std::mutex> lock(h->file->lock);
    if (h->file->store_error)
        return -h->file->store_error;
    ssize_t n = h->file->spill.write_at(buf, size, static_cast<uint64_t>(off));
    if (n < 0)
        return static_cast<int>(n);
    h->file->dirty = true;
    h->file->mtime = now_realtime();
    h->file->mtime_given = false;
    return static_cast<int>(n);
}

int op_flush(const char *, fuse_file_info *fi) {
    mount_state &st = state();
    open_handle *h = handle_of(fi);
    if (!h->writable)
        return 0;
    exclusive gate(st.gate);
    int r = store_if_changed(st, *h->file);
    if (r < 0) {
        std::lock_guard<std::mutex> lock(h->file->lock);
        h->file->store_error = -r; // close returns it
    }
    return r;
}

// The file's changes are stored, and the batch that holds them (with
// everything else changed so far) made durable before fsync returns.
int op_fsync(const char *p, int, fuse_file_info *fi) {
    mount_state &st = state();
    open_handle *h = handle_of(fi);
    exclusive gate(st.gate);
    std::shared_ptr<pending_file> f = h && h->file ? h->file
                                      : p          ? st.pending.find(vault_path_of(p))
                                                   : nullptr;
    if (f)
        if (int r = store_if_changed(st, *f); r < 0)
            return r;
    return commit_locked(st);
}

int op_fsyncdir(const char *, int, fuse_file_info *) {
    mount_state &st = state();
    exclusive gate(st.gate);
    return commit_locked(st);
}

int op_release(const char *, fuse_file_info *fi) {
    mount_state &st = state();
    std::unique_ptr<open_handle> h(handle_of(fi));
    exclusive gate(st.gate);
    st.activity.open_handles--;
    if (!h->writable)
        return 0;
    pending_file &f = *h->file;
    int r = store_if_changed(st, f);
    if (r < 0) {
        // A failure close returned is the program's to handle; one no
        // program heard of makes the mount's end a failure.
        if (!f.store_error)
            st.failed_stores++;
        st.settings.report(f.path, std::string("the changes could not be stored: ") + strerror(-r));
    }
    std::lock_guard<std::mutex> lock(f.lock);
    if (--f.opens == 0)
        st.pending.remove(&f);
    return 0;
}

int op_truncate(const char *p, off_t size, fuse_file_info *fi) {
    mount_state &st = state();
    if (int e = file_size_error(static_cast<uint64_t>(size), st.largest_file))
        return -e;
    open_handle *h = handle_of(fi);
    exclusive gate(st.gate);
    std::shared_ptr<pending_file> f = h && h->writable ? h->file : nullptr;
    std::string path = f ? f->path : vault_path_of(p ? p : "");
    if (!f)
        f = st.pending.find(path);
    if (f) { // stored when its last handle is released
        std::lock_guard<std::mutex> lock(f->lock);
        if (int r = f->spill.resize(static_cast<uint64_t>(size)); r < 0)
            return r;
        f->dirty = true;
        f->mtime = now_realtime();
        f->mtime_given = false;
        return 0;
    }
    entry_info e;
    if (int r = stat_of(st, path, &e); r < 0)
        return r;
    if (e.folder)
        return -EISDIR;
    if (e.size == static_cast<uint64_t>(size))
        return 0;
    uint64_t keep = e.size < static_cast<uint64_t>(size) ? e.size : static_cast<uint64_t>(size);
    if (int r = make_pending(st, path, keep, &f); r < 0)
        return r;
    std::lock_guard<std::mutex> lock(f->lock);
    if (int r = f->spill.resize(static_cast<uint64_t>(size)); r < 0)
        return r;
    return store(st, *f);
}

int op_statfs(const char *, struct statvfs *out) {
    mount_state &st = state();
    os::drive_space space;
    if (!os::query_drive_space(st.settings.drive, &space))
        return st.presence.present() ? -errno : -EIO;
    fill_statvfs(space.free, space.unused, space.total, out);
    return 0;
}

// The vault keeps one time per entry (shown as the modification time): a
// time set on a file being written is stored with it, one set on a stored
// entry goes to the vault at once. The access time has no place and the
// root no entry: those are accepted and kept nowhere, as permissions are.
int op_utimens(const char *p, const struct timespec tv[2], fuse_file_info *fi) {
    mount_state &st = state();
    if (tv && tv[1].tv_nsec == UTIME_OMIT)
        return 0;
    struct timespec t = !tv || tv[1].tv_nsec == UTIME_NOW ? now_realtime() : tv[1];
    exclusive gate(st.gate);
    open_handle *h = handle_of(fi);
    std::shared_ptr<pending_file> f = h && h->file ? h->file
                                      : p          ? st.pending.find(vault_path_of(p))
                                                   : nullptr;
    std::string path;
    if (f) {
        std::lock_guard<std::mutex> lock(f->lock);
        f->mtime = t;
        f->mtime_given = true;
        if (f->dirty || f->detached)
            return 0;   // given to the vault when stored
        path = f->path; // holds what the vault holds: no store will follow
    } else {
        if (!p)
            return -ESTALE;
        path = vault_path_of(p);
    }
    if (path.empty())
        return 0;
    change c(st);
    if (c.refused() < 0)
        return c.refused();
    if (fs_set_time(path.c_str(), t.tv_sec) < 0)
        return core_failure(st, errno);
    st.listings.forget(parent_of(path));
    return 0;
}

int op_chmod(const char *, mode_t, fuse_file_info *) {
    return 0;
}

int op_chown(const char *, uid_t, gid_t, fuse_file_info *) {
    return 0;
}

// The vault holds files and folders only: links, device files, FIFOs and
// sockets are refused as a FAT drive refuses them.
int op_symlink(const char *, const char *) {
    return -EPERM;
}

int op_link(const char *, const char *) {
    return -EPERM;
}

int op_mknod(const char *, mode_t, dev_t) {
    return -EPERM;
}

fuse_operations make_operations() {
    fuse_operations ops = {};
    ops.init = op_init;
    ops.getattr = op_getattr;
    ops.opendir = op_opendir;
    ops.readdir = op_readdir;
    ops.releasedir = op_releasedir;
    ops.mkdir = op_mkdir;
    ops.unlink = op_unlink;
    ops.rmdir = op_rmdir;
    ops.rename = op_rename;
    ops.open = op_open;
    ops.create = op_create;
    ops.read = op_read;
    ops.write = op_write;
    ops.flush = op_flush;
    ops.fsync = op_fsync;
    ops.fsyncdir = op_fsyncdir;
    ops.release = op_release;
    ops.truncate = op_truncate;
    ops.statfs = op_statfs;
    ops.utimens = op_utimens;
    ops.chmod = op_chmod;
    ops.chown = op_chown;
    ops.symlink = op_symlink;
    ops.link = op_link;
    ops.mknod = op_mknod;
    return ops;
}

} // namespace

// A batch trusts the folder indexes it has seen, so a folder read after the
// drive went away can come back empty (its index file is missing, which
// reads as no entries): then the drive's absence is the answer.
mount_state::mount_state(const mount_settings &s)
    : settings(s), listings([this](const std::string &folder, std::vector<entry_info> &out) {
          int err = read_folder(folder, out);
          return err == 0 && !presence.present() ? EIO : err;
      }) {
    largest_file = largest_file_for(os::file_system_type(s.drive));
    presence.watch(s.drive);
    activity.last_used = monotonic_seconds();
    started = time(nullptr);
}

const fuse_operations &vault_operations() {
    static const fuse_operations ops = make_operations();
    return ops;
}

int begin_batch(mount_state &st) {
    if (fs_set_batched(1) < 0)
        return -1;
    st.batched = true;
    return 0;
}

int commit_if_due(mount_state &st) {
    if (!st.schedule.due(monotonic_milliseconds()))
        return 0;
    exclusive gate(st.gate);
    return commit_locked(st);
}

int end_batch(mount_state &st) {
    if (!st.batched)
        return 0;
    exclusive gate(st.gate);
    st.batched = false;
    if (fs_set_batched(0) == 0)
        return 0;
    int err = errno ? errno : EIO;
    st.settings.report(st.settings.drive,
                       std::string("the latest changes could not be stored: ") + strerror(err));
    return err;
}

int store_all_pending(mount_state &st) {
    exclusive gate(st.gate);
    int failed = 0;
    for (const auto &f : st.pending.all()) {
        if (int r = store_if_changed(st, *f); r < 0) {
            st.settings.report(f->path,
                               std::string("the changes could not be stored: ") + strerror(-r));
            failed++;
        }
        st.pending.remove(f.get());
    }
    return failed;
}

} // namespace vault_fs
