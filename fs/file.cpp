// Files and folders of the vault: handles, reading and writing across chunk
// objects, unlink, rename, mkdir, rmdir and listings.
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <shared_mutex>

#include "api.h"
#include "fs.h"
#include "handles.h"
#include "host.h"
#include "index.h"
#include "read_ahead.h"
#include "vault.h"
#include "vault_path.h"

namespace {

// Loads the folder named by dir (a '/'-terminated part, or "") into idx.
int load_folder(dir_index *idx, const std::string &dir) {
    int r = lookup_path(idx, dir, nullptr, nullptr);
    if (r < 0)
        return -1;
    if (r == 1) {
        errno = ENOENT;
        return -1;
    }
    return 0;
}

// Removes every chunk entry of a file of the given size, with its objects.
void remove_file_chunks(dir_index *idx, const std::string &base, uint64_t size) {
    for (uint64_t k = size / chunk_size + 1; k-- > 0;)
        index_remove_named(idx, chunk_entry_name(base, k));
}

bool same_folder(const std::string &a, const std::string &b) {
    return name_compare(a, b) == 0;
}

int64_t now() {
    return host.time();
}

// ---- opening ----

// Whether a file may be written at sp: its folder exists and the name is
// not a folder's (checked again when the file is published).
int check_writable(const split_path &sp) {
    std::lock_guard<std::mutex> tree(tree_lock);
    dir_index idx;
    if (load_folder(&idx, sp.dir) < 0)
        return -1;
    size_t pos;
    if (sp.base.empty() || index_find(&idx, sp.base, false, &pos) == 2) {
        errno = EISDIR;
        return -1;
    }
    return 0;
}

// The object is created outside the tree lock (its name is claimed by the
// creation itself), so that other threads go on meanwhile.
int open_for_writing(const split_path &sp, uint64_t size) {
    if (check_writable(sp) < 0)
        return -1;
    uint64_t first = size < chunk_size ? size : chunk_size;
    uint8_t id[id_size];
    compute_id(sp.dir + sp.base, OBJ_BLOB, first, id);

    int fd;
    handle_slot *s = handle_alloc(&fd);
    if (!s)
        return -1;
    std::unique_lock<std::mutex> lock(s->lock, std::adopt_lock);
    s->writer = std::make_unique<object_writer>();
    if (s->writer->start(id, first) < 0) {
        int saved = errno;
        s->clear();
        errno = saved;
        return -1;
    }
    s->mode = FS_MODE_WRITE;
    s->path = sp.dir + sp.base;
    s->dir_part = sp.dir;
    s->base = sp.base;
    s->size = size;
    s->position = 0;
    s->time = now();
    s->chunk_ids.push_back({});
    memcpy(s->chunk_ids.back().data(), id, id_size);
    return fd;
}

// Deletes the objects of a file that will not be published.
void discard_written(handle_slot *s) {
    if (s->writer)
        s->writer->abort();
    for (auto &id : s->chunk_ids)
        delete_object(id.data());
}

// Whether the folder's index on the drive names the file's data: a write
// can fail after the new index replaced the old one (flushing the folder).
bool published_on_drive(handle_slot *s) {
    if (s->chunk_ids.empty())
        return false;
    dir_index idx;
    size_t pos;
    return load_folder(&idx, s->dir_part) == 0 && index_find(&idx, s->base, false, &pos) == 1 &&
           memcmp(idx.entries[pos]->id, s->chunk_ids[0].data(), id_size) == 0;
}

// Adds a completed file to its folder: its entry and chunk entries replace
// those of a file of the same name, whose objects are deleted once the
// folder's new index is written.
int publish_written(handle_slot *s) {
    dir_index idx;
    if (load_folder(&idx, s->dir_part) < 0)
        return -1;
    size_t pos;
    int found = index_find(&idx, s->base, false, &pos);
    if (found == 2) {
        errno = EISDIR;
        return -1;
    }
    std::string base = s->base;
    if (found == 1) {
        base = std::string(idx.entries[pos]->name_view()); // keep no stale spelling around
        remove_file_chunks(&idx, base, idx.entries[pos]->size);
    }
    // Chunk entries of an older, longer file of this name that its size did not cover.
    for (uint64_t k = 1; k < s->chunk_ids.size(); k++)
        index_remove_named(&idx, chunk_entry_name(s->base, k));
    index_add(&idx, make_entry(&idx, s->base, s->size, s->time, s->chunk_ids[0].data()));
    for (uint64_t k = 1; k < s->chunk_ids.size(); k++)
        index_add(&idx,
                  make_entry(&idx, chunk_entry_name(s->base, k), 0, 0, s->chunk_ids[k].data()));
    return index_release(&idx);
}

// The object of a file about to be read: its descriptor, or a claim on
// its content read ahead.
struct object_source {
    int fd = -1;
    read_ahead_claim ahead;
};

// Finds the object of the file at sp and opens its file: the descriptor
// holds the object the folder names when it is looked up, which is
// complete and never changes. The lookup is made under the tree lock, the
// open after it (on a cold drive an open waits for the disk, and other
// threads go on meanwhile): object_removal_lock keeps the object's name
// from being deleted, or taken by a new object, in between.
int find_object_of(const split_path &sp, std::string *path, uint64_t *size, object_source *out) {
    std::shared_lock<std::shared_mutex> no_removal;
    object_id id;
    {
        std::lock_guard<std::mutex> tree(tree_lock);
        dir_index idx;
        if (load_folder(&idx, sp.dir) < 0)
            return -1;
        size_t pos;
        int found = sp.base.empty() ? 2 : index_find(&idx, sp.base, false, &pos);
        if (found != 1) {
            errno = found == 2 ? EISDIR : ENOENT;
            return -1;
        }
        memcpy(id.data(), idx.entries[pos]->id, id_size);
        *size = idx.entries[pos]->size;
        no_removal = std::shared_lock<std::shared_mutex>(object_removal_lock);
    }
    *path = object_path(id.data());
    if ((out->ahead = read_ahead_claim_object(id)))
        return 0;
    out->fd = host_open_read(path->c_str());
    return out->fd < 0 ? -1 : 0;
}

int open_object_of(const split_path &sp, std::string *path, uint64_t *size, object_reader *reader) {
    object_source source;
    if (find_object_of(sp, path, size, &source) < 0)
        return -1;
    if (source.ahead) {
        std::unique_ptr<unsigned char[]> bytes;
        size_t len;
        if (read_ahead_collect(source.ahead, &bytes, &len))
            return reader->open_bytes(std::move(bytes), len, *path);
        // The read ahead failed: looked up again, the object is opened as
        // usual (a claim is given once).
        if (find_object_of(sp, path, size, &source) < 0)
            return -1;
    }
    return reader->open_fd(source.fd, *path);
}

// Chunk k's object file of the file at file_path, for fs_pread: looked up
// when first needed, as fs_read looks up each further chunk it reaches.
int open_chunk_object(const std::string &file_path, uint64_t k, std::string *object) {
    split_path sp;
    if (split_vault_path(file_path.c_str(), &sp) < 0)
        return -1;
    sp.base = chunk_entry_name(sp.base, k);
    uint64_t size;
    object_source source;
    if (find_object_of(sp, object, &size, &source) < 0)
        return -1;
    if (source.ahead) {
        // Read ahead for fs_read: a claim is given once, so once collected
        // the object is looked up again and opened.
        std::unique_ptr<unsigned char[]> bytes;
        size_t len;
        read_ahead_collect(source.ahead, &bytes, &len);
        if (find_object_of(sp, object, &size, &source) < 0)
            return -1;
    }
    return source.fd;
}

// Reading the object (and decrypting and inflating its start) happens
// outside the tree lock, so that other threads look up and read meanwhile.
int open_for_reading(const split_path &sp) {
    std::string path;
    uint64_t size;
    auto reader = std::make_unique<object_reader>();
    if (open_object_of(sp, &path, &size, reader.get()) < 0)
        return -1;
    if (reader->type != OBJ_BLOB) {
        errno = ENOENT;
        return -1;
    }
    int fd;
    handle_slot *s = handle_alloc(&fd);
    if (!s)
        return -1;
    std::unique_lock<std::mutex> lock(s->lock, std::adopt_lock);
    s->mode = FS_MODE_READ;
    s->reader = std::move(reader);
    s->path = sp.dir + sp.base;
    s->size = size;
    s->position = 0;
    return fd;
}

// ---- chunk changes ----

// The folder index of an open file, loaded at most once per call.
struct call_folder {
    dir_index idx;
    std::string base;
    bool loaded = false;

    int load(const std::string &file_path) {
        if (loaded)
            return 0;
        split_path sp;
        if (split_vault_path(file_path.c_str(), &sp) < 0 || load_folder(&idx, sp.dir) < 0)
            return -1;
        base = sp.base;
        loaded = true;
        return 0;
    }
};

int next_write_chunk(handle_slot *s) {
    if (s->writer->finish(!index_batching()) < 0)
        return -1;
    uint64_t k = s->position / chunk_size;
    std::string folder = s->dir_part.empty() ? "" : s->dir_part.substr(0, s->dir_part.size() - 1);
    uint8_t id[id_size];
    compute_id(folder + "/" + chunk_entry_name(s->base, k), OBJ_BLOB, 0, id);
    if (s->writer->start(id, 0) < 0)
        return -1;
    s->chunk_ids.push_back({});
    memcpy(s->chunk_ids.back().data(), id, id_size);
    return 0;
}

int next_read_chunk(handle_slot *s, call_folder *folder) {
    s->reader.reset();
    if (folder->load(s->path) < 0)
        return -1;
    std::string name = chunk_entry_name(folder->base, s->position / chunk_size);
    size_t pos;
    int found = index_find(&folder->idx, name, false, &pos);
    if (found != 1) {
        errno = found == 2 ? EISDIR : ENOENT;
        return -1;
    }
    auto reader = std::make_unique<object_reader>();
    if (reader->open(folder->idx.entries[pos]->id) < 0)
        return -1;
    if (reader->type != OBJ_BLOB) {
        errno = ENOENT;
        return -1;
    }
    s->reader = std::move(reader);
    return 0;
}

// Whether the open chunk's stored data ends where its entry says the chunk
// ends. Data going on past that does not belong to the file: fs_check calls
// such an object damaged, and reading refuses it the same way (EACCES)
// rather than deliver a file that is silently cut short. The object is
// mapped, so this costs no host call.
int chunk_ends_here(handle_slot *s) {
    if (!s->reader)
        return 0;
    uint8_t extra;
    long long more = s->reader->read(&extra, 1);
    if (more < 0)
        return -1;
    if (more > 0) {
        errno = EACCES;
        return -1;
    }
    return 0;
}

bool is_below(const std::string &folder, const std::string &path) {
    if (path.size() < folder.size() || name_compare(path.substr(0, folder.size()), folder) != 0)
        return false;
    return path.size() == folder.size() || path[folder.size()] == '/';
}

} // namespace

extern "C" int fs_open(const char *path, int mode, uint64_t size) {
    return api_call([&] {
        split_path sp;
        if (split_vault_path(path, &sp) < 0)
            return -1;
        if (mode != FS_MODE_READ && mode != FS_MODE_WRITE) {
            errno = EBADF;
            return -1;
        }
        return mode == FS_MODE_READ ? open_for_reading(sp) : open_for_writing(sp, size);
    });
}

extern "C" int fs_write(int fd, const void *bytes, int length) {
    return api_call([&] {
        std::unique_lock<std::mutex> lock;
        handle_slot *s = handle_get(fd, &lock);
        if (!s)
            return -1;
        if (s->mode != FS_MODE_WRITE || !s->writer) {
            errno = EBADF;
            return -1;
        }
        if (length < 0 || (length > 0 && !bytes)) {
            errno = EINVAL;
            return -1;
        }
        const auto *p = static_cast<const uint8_t *>(bytes);
        size_t left = static_cast<size_t>(length);
        while (left) {
            uint64_t o = s->position % chunk_size;
            if (o == 0 && s->position > 0 && next_write_chunk(s) < 0)
                return -1;
            size_t n = chunk_size - o < left ? static_cast<size_t>(chunk_size - o) : left;
            if (s->writer->write(p, n) < 0)
                return -1;
            s->position += n;
            p += n, left -= n;
        }
        return length;
    });
}

// The handle of a read (fs_read, fs_pread), locked: null with EBADF for a
// handle not open for reading, EINVAL for a bad buffer or length.
static handle_slot *reading_handle(int fd, std::unique_lock<std::mutex> *lock, const void *buffer,
                                   int length) {
    handle_slot *s = handle_get(fd, lock);
    if (!s)
        return nullptr;
    if (s->mode != FS_MODE_READ) {
        errno = EBADF;
        return nullptr;
    }
    if (length < 0 || (length > 0 && !buffer)) {
        errno = EINVAL;
        return nullptr;
    }
    return s;
}

extern "C" int fs_read(int fd, void *buffer, int length) {
    return api_call([&] {
        std::unique_lock<std::mutex> lock;
        handle_slot *s = reading_handle(fd, &lock, buffer, length);
        if (!s)
            return -1;
        std::unique_lock<std::mutex> tree(tree_lock, std::defer_lock);
        call_folder folder;
        auto *p = static_cast<uint8_t *>(buffer);
        size_t done = 0, want = static_cast<size_t>(length);
        while (done < want) {
            // At the entry's size the file ends, even when its size is a
            // multiple of the chunk size and no further chunk exists.
            if (s->position >= s->size)
                break;
            uint64_t o = s->position % chunk_size;
            if (o == 0 && s->position > 0) {
                if (chunk_ends_here(s) < 0)
                    return -1;
                if (!tree.owns_lock())
                    tree.lock();
                if (next_read_chunk(s, &folder) < 0)
                    return -1;
            }
            size_t n = want - done;
            if (chunk_size - o < n)
                n = static_cast<size_t>(chunk_size - o);
            if (s->size - s->position < n)
                n = static_cast<size_t>(s->size - s->position);
            long long got = s->reader ? s->reader->read(p + done, n) : 0;
            if (got < 0)
                return -1;
            if (got == 0)
                break;
            done += static_cast<size_t>(got);
            s->position += static_cast<uint64_t>(got);
        }
        if (s->position >= s->size && chunk_ends_here(s) < 0)
            return -1;
        return static_cast<int>(done);
    });
}

extern "C" int fs_close(int fd) {
    return api_call([&] {
        std::unique_lock<std::mutex> lock;
        handle_slot *s = handle_get(fd, &lock);
        if (!s)
            return -1;
        int r = 0;
        if (s->mode == FS_MODE_WRITE && s->writer) {
            // A file whose data does not match its declared size would read
            // back short or leave stray parts: it is not stored.
            if (s->position != s->size) {
                errno = EINVAL;
                r = -1;
            } else {
                r = s->writer->finish(!index_batching());
            }
            std::lock_guard<std::mutex> tree(tree_lock);
            if (r == 0)
                r = publish_written(s);
            if (r < 0) {
                int saved = errno;
                if (!published_on_drive(s))
                    discard_written(s);
                errno = saved;
            }
        }
        int saved = errno;
        s->clear();
        errno = saved;
        return r;
    });
}

extern "C" int fs_pread(int fd, void *buffer, int length, uint64_t offset) {
    return api_call([&] {
        std::unique_lock<std::mutex> lock;
        handle_slot *s = reading_handle(fd, &lock, buffer, length);
        if (!s)
            return -1;
        if (!s->positioned) {
            s->positioned = std::make_unique<positioned_reader>(
                s->size, chunk_size, [path = s->path](uint64_t k, std::string *object) {
                    return open_chunk_object(path, k, object);
                });
        }
        long long got = s->positioned->read(static_cast<uint8_t *>(buffer),
                                            static_cast<size_t>(length), offset);
        return static_cast<int>(got);
    });
}

extern "C" int fs_fstat(int fd, uint64_t out[2]) {
    return api_call([&] {
        std::unique_lock<std::mutex> lock;
        handle_slot *s = handle_get(fd, &lock);
        if (!s)
            return -1;
        out[0] = s->size;
        out[1] = s->position;
        return 0;
    });
}

extern "C" int fs_unlink(const char *path) {
    return api_call([&] {
        split_path sp;
        if (split_vault_path(path, &sp) < 0)
            return -1;
        std::lock_guard<std::mutex> tree(tree_lock);
        dir_index idx;
        uint64_t size = 0;
        int r = lookup_path(&idx, sp.full, nullptr, &size);
        if (r < 0)
            return -1;
        if (r != 1) {
            errno = EISDIR;
            return -1;
        }
        remove_file_chunks(&idx, sp.base, size);
        return index_release(&idx);
    });
}

extern "C" int fs_rename(const char *from, const char *to) {
    return api_call([&] {
        split_path src, dst;
        if (split_vault_path(from, &src, true) < 0 || split_vault_path(to, &dst, true) < 0)
            return -1;
        std::lock_guard<std::mutex> tree(tree_lock);
        dir_index s_idx, d_idx_own;
        if (load_folder(&s_idx, src.dir) < 0)
            return -1;
        size_t pos;
        int kind = src.base.empty() ? 0 : index_find(&s_idx, src.base, false, &pos);
        if (kind == 0) {
            errno = ENOENT;
            return -1;
        }
        bool is_dir = kind == 2;
        uint64_t size = s_idx.entries[pos]->size;
        // Moving a folder into itself would detach everything below it.
        if (is_dir && is_below(src.full, dst.full)) {
            errno = EINVAL;
            return -1;
        }
        dir_index *d_idx = &s_idx;
        if (!same_folder(src.dir, dst.dir)) {
            if (load_folder(&d_idx_own, dst.dir) < 0)
                return -1;
            d_idx = &d_idx_own;
        }
        size_t dummy;
        if (dst.base.empty() || index_find(d_idx, dst.base, false, &dummy) != 0) {
            errno = EEXIST;
            return -1;
        }
        std::string suffix = is_dir ? "/" : "";
        uint64_t last = is_dir ? 0 : size / chunk_size;
        for (uint64_t k = last + 1; k-- > 0;) {
            long at = index_search(&s_idx, chunk_entry_name(src.base, k) + suffix);
            if (at < 0)
                continue;
            const index_entry *e = s_idx.entries[at];
            index_entry *moved = make_entry(d_idx, chunk_entry_name(dst.base, k) + suffix, e->size,
                                            e->time, e->id, e->mode);
            index_remove_at(&s_idx, static_cast<size_t>(at));
            index_add(d_idx, moved);
        }
        // The target folder first: a crash between the two writes then
        // leaves the entry in both folders rather than in neither.
        if (d_idx != &s_idx && index_release(d_idx) < 0)
            return -1;
        return index_release(&s_idx);
    });
}

extern "C" int fs_mkdir(const char *path) {
    return api_call([&] {
        split_path sp;
        if (split_vault_path(path, &sp, true) < 0)
            return -1;
        std::lock_guard<std::mutex> tree(tree_lock);
        dir_index parent;
        if (load_folder(&parent, sp.dir) < 0)
            return -1;
        size_t pos;
        if (sp.base.empty() || index_find(&parent, sp.base, false, &pos) != 0) {
            errno = EEXIST;
            return -1;
        }
        uint8_t id[id_size];
        compute_id(sp.dir + sp.base, OBJ_DIRC, 0, id);
        std::string object = make_unique(id);

        // The new folder's empty index is on the drive before its entry
        // (in a batch, both reach it at the batch's end, in that order).
        dir_index child;
        child.dir_path = sp.full;
        child.file_path = object;
        child.loaded = true;
        child.changed = INDEX_ADDED;
        if (index_write(&child, !index_batching()) < 0)
            return -1;
        index_add(&parent, make_entry(&parent, sp.base + "/", 0, now(), id));
        if (index_release(&parent) < 0) {
            // The parent's write can fail after its new index replaced the
            // old one (flushing the folder): then the entry stays, and so
            // must the index it names.
            int saved = errno;
            dir_index on_drive;
            size_t pos;
            bool named = load_folder(&on_drive, sp.dir) == 0 &&
                         index_find(&on_drive, sp.base, true, &pos) == 2 &&
                         memcmp(on_drive.entries[pos]->id, id, id_size) == 0;
            if (!named)
                delete_object(id);
            errno = saved;
            return -1;
        }
        return 0;
    });
}

extern "C" int fs_rmdir(const char *path) {
    return api_call([&] {
        split_path sp;
        if (split_vault_path(path, &sp, true) < 0)
            return -1;
        std::lock_guard<std::mutex> tree(tree_lock);
        dir_index parent;
        uint8_t id[id_size];
        int r = lookup_path(&parent, sp.full, id, nullptr);
        if (r < 0)
            return -1;
        if (r != 2) {
            errno = EINVAL; // a file, or the root
            return -1;
        }
        dir_index child;
        int count = index_load(&child, sp.full, object_path(id));
        if (count < 0)
            return -1;
        if (count > 0) {
            index_release(&child);
            errno = ENOTEMPTY;
            return -1;
        }
        // The folder's index goes with it: changes to it that a batch has not
        // written yet (the deletions that emptied it) need never be.
        child.reset();
        index_remove_named(&parent, sp.base + "/");
        return index_release(&parent);
    });
}

extern "C" fs_dir *fs_opendir(const char *path) {
    return api_call_ptr([&]() -> fs_dir * {
        split_path sp;
        if (split_vault_path(path, &sp) < 0)
            return nullptr;
        std::string p = sp.full;
        if (!p.empty() && p.back() != '/')
            p += '/';
        std::lock_guard<std::mutex> tree(tree_lock);
        dir_index idx;
        if (lookup_path(&idx, p, nullptr, nullptr) < 0)
            return nullptr;
        size_t count = idx.entries.size();
        auto *dir = static_cast<fs_dir *>(calloc(1, count * sizeof(fs_dirent) + 8));
        if (!dir) {
            errno = ENOMEM;
            return nullptr;
        }
        dir->count = static_cast<int32_t>(count);
        for (size_t i = 0; i < count; i++) {
            const index_entry *e = idx.entries[i];
            fs_dirent *d = &dir->entries[i];
            size_t len = e->name_len;
            d->type = e->is_dir() ? FS_DIRENT_DIR : FS_DIRENT_FILE;
            if (e->is_dir())
                len--;
            if (len > sizeof d->name - 1)
                len = sizeof d->name - 1;
            d->size = e->size;
            d->time = e->time;
            memcpy(d->name, e->name, len);
        }
        index_release(&idx);
        return dir;
    });
}

extern "C" int fs_folder_id(const char *path, uint8_t id[20]) {
    return api_call([&] {
        split_path sp;
        if (split_vault_path(path, &sp, true) < 0)
            return -1;
        std::lock_guard<std::mutex> tree(tree_lock);
        dir_index parent;
        if (sp.full.empty()) {
            memset(id, 0, id_size);
            return index_load_root(&parent) < 0 ? -1 : 0;
        }
        // The folder's entry in its parent is enough: its own index is not read.
        if (load_folder(&parent, sp.dir) < 0)
            return -1;
        size_t pos;
        if (index_find(&parent, sp.base, true, &pos) != 2) {
            errno = ENOENT;
            return -1;
        }
        memcpy(id, parent.entries[pos]->id, id_size);
        return 0;
    });
}

extern "C" int fs_folder_index_present(const char *path) {
    return api_call([&] {
        split_path sp;
        if (split_vault_path(path, &sp, true) < 0)
            return -1;
        std::lock_guard<std::mutex> tree(tree_lock);
        dir_index idx;
        uint8_t id[id_size];
        int r = lookup_path(&idx, sp.full, id, nullptr);
        if (r < 0)
            return -1;
        if (r == 1) {
            errno = ENOTDIR;
            return -1;
        }
        std::string index_file = r == 0 ? vault_root_index_path() : object_path(id);
        struct stat st;
        if (host.lstat(index_file.c_str(), &st) == 0)
            return 1;
        return errno == ENOENT ? 0 : -1;
    });
}

extern "C" fs_dirent *fs_readdir(fs_dir *dir) {
    while (dir && dir->cursor < dir->count) {
        fs_dirent *d = &dir->entries[dir->cursor++];
        if (!is_hidden_entry_name(d->name))
            return d;
    }
    errno = ENOENT;
    return nullptr;
}

extern "C" int fs_closedir(fs_dir *dir) {
    free(dir);
    return 0;
}

extern "C" int fs_set_batched(int on) {
    return api_call([&] {
        std::lock_guard<std::mutex> tree(tree_lock);
        if (!on && index_sync() < 0)
            return -1;
        index_set_batching(on != 0);
        return 0;
    });
}

// Looks up the objects of the small files among paths, one folder load for
// each run of paths in the same folder.
std::vector<read_ahead_item> objects_to_read_ahead(const char *const *paths, size_t count) {
    std::vector<read_ahead_item> items;
    std::lock_guard<std::mutex> tree(tree_lock);
    std::unique_ptr<dir_index> folder; // a fresh record per folder: a walk starts at its own
    std::string dir;
    bool loaded = false;
    for (size_t i = 0; i < count; i++) {
        split_path sp;
        if (!paths[i] || split_vault_path(paths[i], &sp) < 0 || sp.base.empty())
            continue;
        if (!folder || sp.dir != dir) {
            folder = std::make_unique<dir_index>();
            dir = sp.dir;
            loaded = load_folder(folder.get(), dir) == 0;
        }
        size_t pos;
        if (!loaded || index_find(folder.get(), sp.base, false, &pos) != 1)
            continue;
        const index_entry &e = *folder->entries[pos];
        if (e.size > read_ahead_file_limit)
            continue;
        items.push_back({{}, object_size_bound(e.size)});
        memcpy(items.back().id.data(), e.id, id_size);
    }
    return items;
}

extern "C" int fs_read_ahead(const char *const *paths, size_t count) {
    return api_call([&] {
        if (count == 0) {
            read_ahead_stop();
            return 0;
        }
        if (!paths) {
            errno = EINVAL;
            return -1;
        }
        read_ahead_add(objects_to_read_ahead(paths, count));
        return 0;
    });
}

extern "C" int fs_sync(void) {
    return api_call([&] {
        std::lock_guard<std::mutex> tree(tree_lock);
        return index_sync();
    });
}
