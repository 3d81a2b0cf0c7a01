// The index cache: verified folder indexes kept in memory between
// operations, used again only while their file on the drive is unchanged
// (same device, inode, size and times) and for the same key. With batched
// writing it also holds the changed indexes until index_sync.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "index.h"
#include "vault.h"

std::mutex tree_lock;

namespace {

struct cache_record {
    std::string dir_path;
    std::vector<index_entry *> entries;
    entry_arena arena;
    uint32_t version = 0;
    uint8_t checksum[sha1_size] = {};
    uint8_t master[sha1_size] = {};
    file_identity identity;
    bool dirty = false;
    uint8_t key[32] = {};
    std::vector<object_id> pending_deletes;
    uint64_t last_use = 0;
    uint64_t batch = 0; // the batch in which it was last verified or written, 0 for none
};

constexpr size_t max_clean_records = 256;

std::map<std::string, std::unique_ptr<cache_record>> cache;
// Indexes taken out of the cache by an operation, by file path: a second
// load of the same folder in that operation copies the one in use.
std::map<std::string, dir_index *> in_use;
std::vector<object_id> deferred_deletes;
bool batching = false;
// Batches are numbered from 1; a batch is a session in which the caller has
// the vault to itself, so an index seen in it need not be checked again.
uint64_t batch_number = 0;
uint64_t ticks = 0;
size_t clean_records = 0; // records of cache that are not dirty

using cache_iter = std::map<std::string, std::unique_ptr<cache_record>>::iterator;

void erase_record(cache_iter it) {
    clean_records -= !it->second->dirty;
    cache.erase(it);
}

// Drops the least recently used clean records down to three quarters of the
// limit in one pass, so that a walk over many folders costs one sort per
// quarter of the limit rather than a scan of the cache per operation.
void evict_if_full() {
    if (clean_records <= max_clean_records)
        return;
    std::vector<std::pair<uint64_t, cache_iter>> clean;
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (!it->second->dirty)
            clean.emplace_back(it->second->last_use, it);
    size_t drop = clean.size() - max_clean_records * 3 / 4;
    std::nth_element(clean.begin(), clean.begin() + drop, clean.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (size_t i = 0; i < drop; i++)
        erase_record(clean[i].second);
}

// Moves an index's contents into the cache.
void put(dir_index *idx) {
    auto old = cache.find(idx->file_path);
    if (old != cache.end() && old->second->dirty && !idx->dirty)
        return; // an unchanged copy never replaces changes not yet written
    auto rec = std::make_unique<cache_record>();
    rec->dir_path = idx->dir_path;
    rec->entries.swap(idx->entries);
    std::swap(rec->arena.blocks, idx->arena.blocks);
    std::swap(rec->arena.used, idx->arena.used);
    rec->version = idx->version;
    memcpy(rec->checksum, idx->checksum, sha1_size);
    memcpy(rec->master, idx->master, sha1_size);
    rec->identity = idx->identity;
    rec->dirty = idx->dirty;
    memcpy(rec->key, idx->key, sizeof rec->key);
    rec->pending_deletes.swap(idx->pending_deletes);
    rec->last_use = ++ticks;
    rec->batch = batching ? batch_number : 0;
    if (old != cache.end())
        erase_record(old);
    clean_records += !rec->dirty;
    cache.emplace(idx->file_path, std::move(rec));
    evict_if_full();
}

// Moves a cached record's contents into an index.
void take(cache_iter it, dir_index *idx) {
    cache_record &rec = *it->second;
    idx->entries.swap(rec.entries);
    std::swap(idx->arena.blocks, rec.arena.blocks);
    std::swap(idx->arena.used, rec.arena.used);
    idx->version = rec.version;
    memcpy(idx->checksum, rec.checksum, sha1_size);
    memcpy(idx->master, rec.master, sha1_size);
    idx->identity = rec.identity;
    idx->dirty = rec.dirty;
    idx->pending_deletes.swap(rec.pending_deletes);
    idx->known = true;
    idx->loaded = true;
    erase_record(it);
}

void delete_all(std::vector<object_id> *ids) {
    delete_objects(*ids);
    ids->clear();
}

} // namespace

int identity_of(const std::string &path, file_identity *out) {
    struct stat st;
    if (host.stat(path.c_str(), &st) < 0)
        return -1;
    out->dev = st.st_dev;
    out->ino = st.st_ino;
    out->size = static_cast<uint64_t>(st.st_size);
    out->mtime_ns = stat_mtime_ns(st);
    out->ctime_ns = stat_ctime_ns(st);
    return 0;
}

void index_cache_note_in_use(dir_index *idx) {
    idx->in_use_noted = in_use.emplace(idx->file_path, idx).second;
}

void index_cache_note_reset(dir_index *idx) {
    if (!idx->in_use_noted)
        return;
    idx->in_use_noted = false;
    auto it = in_use.find(idx->file_path);
    if (it != in_use.end() && it->second == idx)
        in_use.erase(it);
}

bool index_cache_copy_in_use(dir_index *idx) {
    auto it = in_use.find(idx->file_path);
    if (it == in_use.end() || it->second == idx)
        return false;
    const dir_index &from = *it->second;
    for (const index_entry *e : from.entries)
        idx->entries.push_back(make_entry(idx, e->name_view(), e->size, e->time, e->id, e->mode));
    idx->version = from.version;
    memcpy(idx->checksum, from.checksum, sha1_size);
    memcpy(idx->master, from.master, sha1_size);
    idx->identity = from.identity;
    idx->dirty = from.dirty || from.changed;
    idx->known = from.known;
    idx->loaded = true;
    return true;
}

bool index_cache_take(dir_index *idx) {
    auto it = cache.find(idx->file_path);
    if (it == cache.end())
        return false;
    if (memcmp(it->second->key, idx->key, sizeof idx->key) != 0)
        return false; // another key: the index must prove itself again
    bool seen_in_batch = batching && it->second->batch == batch_number;
    if (!it->second->dirty && !seen_in_batch) {
        file_identity now;
        if (identity_of(idx->file_path, &now) < 0 || !(now == it->second->identity)) {
            erase_record(it);
            return false;
        }
    }
    take(it, idx);
    return true;
}

void index_cache_give_back(dir_index *idx, bool written) {
    if (!idx->loaded || idx->file_path.empty())
        return;
    uint8_t iv[16];
    derive_key(idx->file_path, idx->key, iv); // the key may have changed (new password)
    if (idx->changed && !written) {
        if (!batching)
            return; // changes that never reached the drive: forget them
        idx->dirty = true;
        deferred_deletes.insert(deferred_deletes.end(), idx->pending_deletes.begin(),
                                idx->pending_deletes.end());
        idx->pending_deletes.clear();
    }
    if (!idx->known && !idx->dirty)
        return; // a missing file read as empty: nothing to keep
    put(idx);
}

void index_cache_after_write(dir_index *idx) {
    idx->dirty = false;
    idx->changed = 0;
    idx->known = identity_of(idx->file_path, &idx->identity) == 0;
    delete_all(&idx->pending_deletes);
}

bool index_batching() {
    return batching;
}

void index_set_batching(bool on) {
    if (on && !batching)
        batch_number++;
    batching = on;
}

int index_sync() {
    std::vector<std::string> dirty;
    for (auto &[path, rec] : cache)
        if (rec->dirty)
            dirty.push_back(path);
    // Objects are written only for files that a dirty index names, or that
    // are deleted again: with neither, nothing waits for the drive.
    if (dirty.empty() && deferred_deletes.empty())
        return 0;
    // Sub-folders before the folders that contain them: a folder's index
    // never names a sub-folder index that is not on the drive.
    std::stable_sort(dirty.begin(), dirty.end(), [](const std::string &a, const std::string &b) {
        return cache[a]->dir_path.size() > cache[b]->dir_path.size();
    });
    // Three flushes of the whole file system instead of two per index: the
    // objects before any index names them; every new index before any
    // replaces its old one; the replacements before an object is deleted.
    if (host.sync_fs(vault.dir.c_str()) < 0)
        return -1;
    std::vector<std::unique_ptr<dir_index>> staged;
    auto unstage_from = [&](size_t first) {
        int saved = errno;
        for (size_t i = first; i < staged.size(); i++) {
            host.unlink(index_staged_path(staged[i].get()).c_str());
            staged[i]->changed = 0;
            put(staged[i].get()); // still dirty: a later sync tries again
            staged[i]->reset();
        }
        errno = saved;
        return -1;
    };
    for (const std::string &path : dirty) {
        auto idx = std::make_unique<dir_index>();
        idx->file_path = path;
        auto it = cache.find(path);
        idx->dir_path = it->second->dir_path;
        memcpy(idx->key, it->second->key, sizeof idx->key);
        take(it, idx.get());
        idx->changed = INDEX_REPLACED;
        bool made_dir = false;
        int r = index_stage(idx.get(), false, &made_dir);
        staged.push_back(std::move(idx));
        if (r < 0) {
            int saved = errno;
            staged.back()->changed = 0;
            put(staged.back().get());
            staged.back()->reset();
            staged.pop_back();
            errno = saved;
            return unstage_from(0);
        }
    }
    if (host.sync_fs(vault.dir.c_str()) < 0)
        return unstage_from(0);
    for (size_t i = 0; i < staged.size(); i++) {
        dir_index *idx = staged[i].get();
        if (index_commit(idx) < 0)
            return unstage_from(i); // those before are replaced and stay so
        index_cache_after_write(idx);
        put(idx);
        idx->reset();
    }
    if (host.sync_fs(vault.dir.c_str()) < 0)
        return -1;
    delete_all(&deferred_deletes);
    return 0;
}

void index_cache_clear() {
    cache.clear();
    clean_records = 0;
    in_use.clear();
    deferred_deletes.clear();
    batching = false;
}
