/*
 * Replaces calls in the global host table with wrappers that count mutating calls and refuse them
 * with EIO from a chosen one on. All state sits in one model behind m, so only one crash_host may
 * exist at a time. The model keeps two views: the file id at each path now, and the names and
 * contents already flushed. Successful fsync and sync_fs calls update the second view, and a power
 * cut empties root and rebuilds it from that view alone. Set the cut before the operation runs,
 * and cut the power after it has ended.
 */
#include "crash_host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

#include "fs/host.h"

namespace test {

namespace {

namespace stdfs = std::filesystem;

// Files are known by an id of our own (inode numbers are reused).
struct entry {
    bool is_dir;
    long file; // id of the file, for files
};

struct model {
    std::string root;
    host_ops real;
    long next_file = 1;
    std::map<std::string, long> file_at;                       // path -> file id, now
    // Content stays here after an unlink or a replacing rename, because a durable name may still
    // point at it. If old.txt is id 1 and a rename puts id 2 in its place, a power cut before the
    // folder's fsync brings id 1 back.
    std::map<long, std::string> durable_data;                  // file id -> content
    std::map<std::string, std::map<std::string, entry>> names; // folder -> durable names
    std::map<int, long> fd_file;                               // open descriptors
    std::map<int, std::string> fd_dir;
    long mutations = 0, cut = -1;
    bool reached = false;
} * m;

bool under_root(const std::string &p) {
    return p.compare(0, m->root.size(), m->root) == 0;
}

long file_id(const std::string &path) {
    auto it = m->file_at.find(path);
    if (it != m->file_at.end())
        return it->second;
    return m->file_at[path] = m->next_file++;
}

std::string read_all(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the folder's whole list, so removals become durable along with new names. It covers one
// level and no file content: a file named here but never flushed comes back empty.
void record_folder(const std::string &dir) {
    auto &names = m->names[dir];
    names.clear();
    for (auto &e : stdfs::directory_iterator(dir)) {
        std::string p = e.path().string();
        bool is_dir = e.is_directory();
        names[e.path().filename().string()] = {is_dir, is_dir ? 0 : file_id(p)};
    }
}

void sync_everything() {
    record_folder(m->root);
    for (auto &e : stdfs::recursive_directory_iterator(m->root)) {
        std::string p = e.path().string();
        if (e.is_directory())
            record_folder(p);
        else
            m->durable_data[file_id(p)] = read_all(p);
    }
}

// A mutating call: counted, and refused once the process is "gone".
bool refuse() {
    // n is this call's 0-based number: with cut 3, calls 0, 1 and 2 pass, and 3 and later fail.
    // Refused calls are counted too.
    long n = m->mutations++;
    if (m->cut >= 0 && n >= m->cut) {
        m->reached = true;
        errno = EIO;
        return true;
    }
    return false;
}

int c_open(const char *p, int flags, mode_t mode) {
    bool writes = flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC);
    if (writes && refuse())
        return -1;
    bool existed = access(p, F_OK) == 0;
    int fd = m->real.open(p, flags, mode);
    if (fd < 0 || !under_root(p))
        return fd;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        m->fd_dir[fd] = p;
    } else {
        // A fresh id keeps content flushed for an earlier file at this path from being credited to
        // the new one. An existing file keeps its id even when truncated, so its flushed content
        // stays until the next fsync.
        if (!existed)
            m->file_at.erase(p); // a new file under an old name
        m->fd_file[fd] = file_id(p);
    }
    return fd;
}

ssize_t c_write(int fd, const void *b, size_t n) {
    return refuse() ? -1 : m->real.write(fd, b, n);
}

int c_fsync(int fd) {
    if (refuse())
        return -1;
    int r = m->real.fsync(fd);
    if (r < 0)
        return r;
    if (auto d = m->fd_dir.find(fd); d != m->fd_dir.end()) {
        record_folder(d->second);
    } else if (auto f = m->fd_file.find(fd); f != m->fd_file.end()) {
        std::string data;
        char buf[65536];
        ssize_t k;
        // pread leaves the descriptor's offset alone, so the caller's next write lands where it
        // would have without the model.
        for (off_t off = 0; (k = pread(fd, buf, sizeof buf, off)) > 0; off += k)
            data.append(buf, static_cast<size_t>(k));
        m->durable_data[f->second] = data;
    }
    return 0;
}

// Neither counted nor refused, so descriptors can still be closed after the cut.
int c_close(int fd) {
    m->fd_dir.erase(fd);
    m->fd_file.erase(fd);
    return m->real.close(fd);
}

int c_rename(const char *a, const char *b) {
    if (refuse())
        return -1;
    int r = m->real.rename(a, b);
    if (r == 0) {
        long id = file_id(a);
        m->file_at.erase(a);
        m->file_at[b] = id;
    }
    return r;
}

int c_unlink(const char *p) {
    if (refuse())
        return -1;
    int r = m->real.unlink(p);
    if (r == 0)
        m->file_at.erase(p);
    return r;
}

int c_mkdir(const char *p, mode_t mode) {
    return refuse() ? -1 : m->real.mkdir(p, mode);
}
int c_rmdir(const char *p) {
    return refuse() ? -1 : m->real.rmdir(p);
}
int c_ftruncate(int fd, off_t n) {
    return refuse() ? -1 : m->real.ftruncate(fd, n);
}
int c_chmod(const char *p, mode_t mode) {
    return refuse() ? -1 : m->real.chmod(p, mode);
}

int c_sync_fs(const char *p) {
    if (refuse())
        return -1;
    int r = m->real.sync_fs(p);
    if (r == 0)
        sync_everything();
    return r;
}

// The core deletes objects on several threads: one call at a time goes
// through the model.
std::mutex model_lock;

template <auto fn> struct serialized;
// Takes the signature from the function itself, so call fits the same slot of the host table. The
// lock covers counting, real call and bookkeeping as one step. The wrapped functions must go
// through m->real: calling back through host would lock the mutex twice.
template <typename R, typename... A, R (*fn)(A...)> struct serialized<fn> {
    static R call(A... a) {
        std::lock_guard<std::mutex> lock(model_lock);
        return fn(a...);
    }
};

void rebuild(const std::string &dir) {
    auto it = m->names.find(dir);
    if (it == m->names.end())
        return; // a folder whose names never reached the drive is empty
    for (auto &[name, e] : it->second) {
        std::string p = dir + "/" + name;
        if (e.is_dir) {
            stdfs::create_directory(p);
            rebuild(p);
        } else {
            std::ofstream out(p, std::ios::binary | std::ios::trunc);
            auto d = m->durable_data.find(e.file);
            if (d != m->durable_data.end())
                out << d->second;
        }
    }
}

} // namespace

crash_host::crash_host(const std::string &root) {
    m = new model;
    m->root = root;
    m->real = host;
    sync_everything();
    host.open = serialized<c_open>::call, host.write = serialized<c_write>::call;
    host.fsync = serialized<c_fsync>::call, host.close = serialized<c_close>::call;
    host.rename = serialized<c_rename>::call, host.unlink = serialized<c_unlink>::call;
    host.mkdir = serialized<c_mkdir>::call, host.rmdir = serialized<c_rmdir>::call;
    host.ftruncate = serialized<c_ftruncate>::call, host.chmod = serialized<c_chmod>::call;
    host.sync_fs = serialized<c_sync_fs>::call;
}

crash_host::~crash_host() {
    // Restored before the model goes, so no later host call reaches a wrapper while m is null.
    host = m->real;
    delete m;
    m = nullptr;
}

void crash_host::cut_at(long at) {
    m->cut = at;
}
long crash_host::mutations() const {
    return m->mutations;
}
bool crash_host::cut_reached() const {
    return m->reached;
}

void crash_host::power_cut() {
    for (auto &e : stdfs::directory_iterator(m->root))
        stdfs::remove_all(e.path());
    rebuild(m->root);
}

} // namespace test
