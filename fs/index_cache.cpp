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

namespace {

struct cache_record {
    std::string dir_path;
    std::vector<index_entry *> entries;
    entry_arena arena;
    uint32_t version = 0;
    uint8_t checksum[sha1_size] = {};
    file_identity identity;
    bool dirty = false;
    uint8_t key[32] = {};
    std::vector<object_id> pending_deletes;
    uint64_t last_use = 0;
};

constexpr size_t max_clean_records = 256;

std::map<std::string, std::unique_ptr<cache_record>> cache;
// Indexes taken out of the cache by an operation, by file path: a second
// load of the same folder in that operation copies the one in use.
std::map<std::string, dir_index *> in_use;
std::vector<object_id> deferred_deletes;
bool batching = false;
uint64_t ticks = 0;

void evict_if_full()
{
    size_t clean = 0;
    for (auto &[path, rec] : cache)
        clean += !rec->dirty;
    while (clean > max_clean_records) {
        auto oldest = cache.end();
        for (auto it = cache.begin(); it != cache.end(); ++it)
            if (!it->second->dirty && (oldest == cache.end() ||
                                       it->second->last_use < oldest->second->last_use))
                oldest = it;
        cache.erase(oldest);
        clean--;
    }
}

// Moves an index's contents into the cache.
void put(dir_index *idx)
{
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
    rec->identity = idx->identity;
    rec->dirty = idx->dirty;
    memcpy(rec->key, idx->key, sizeof rec->key);
    rec->pending_deletes.swap(idx->pending_deletes);
    rec->last_use = ++ticks;
    cache[idx->file_path] = std::move(rec);
    evict_if_full();
}

// Moves a cached record's contents into an index.
void take(std::map<std::string, std::unique_ptr<cache_record>>::iterator it, dir_index *idx)
{
    cache_record &rec = *it->second;
    idx->entries.swap(rec.entries);
    std::swap(idx->arena.blocks, rec.arena.blocks);
    std::swap(idx->arena.used, rec.arena.used);
    idx->version = rec.version;
    memcpy(idx->checksum, rec.checksum, sha1_size);
    idx->identity = rec.identity;
    idx->dirty = rec.dirty;
    idx->pending_deletes.swap(rec.pending_deletes);
    idx->known = true;
    idx->loaded = true;
    cache.erase(it);
}

void delete_all(std::vector<object_id> *ids)
{
    for (const object_id &id : *ids)
        delete_object(id.data());
    ids->clear();
}

} // namespace

int identity_of(const std::string &path, file_identity *out)
{
    struct stat st;
    if (host.stat(path.c_str(), &st) < 0)
        return -1;
    out->dev = st.st_dev;
    out->ino = st.st_ino;
    out->size = static_cast<uint64_t>(st.st_size);
    out->mtime_ns = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    out->ctime_ns = st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
    return 0;
}

void index_cache_note_in_use(dir_index *idx)
{
    idx->in_use_noted = in_use.emplace(idx->file_path, idx).second;
}

void index_cache_note_reset(dir_index *idx)
{
    if (!idx->in_use_noted)
        return;
    idx->in_use_noted = false;
    auto it = in_use.find(idx->file_path);
    if (it != in_use.end() && it->second == idx)
        in_use.erase(it);
}

bool index_cache_copy_in_use(dir_index *idx)
{
    auto it = in_use.find(idx->file_path);
    if (it == in_use.end() || it->second == idx)
        return false;
    const dir_index &from = *it->second;
    for (const index_entry *e : from.entries)
        idx->entries.push_back(make_entry(idx, e->name_view(), e->size, e->time, e->id, e->mode));
    idx->version = from.version;
    memcpy(idx->checksum, from.checksum, sha1_size);
    idx->identity = from.identity;
    idx->dirty = from.dirty || from.changed;
    idx->known = from.known;
    idx->loaded = true;
    return true;
}

bool index_cache_take(dir_index *idx)
{
    auto it = cache.find(idx->file_path);
    if (it == cache.end())
        return false;
    if (memcmp(it->second->key, idx->key, sizeof idx->key) != 0)
        return false; // another key: the index must prove itself again
    if (!it->second->dirty) {
        file_identity now;
        if (identity_of(idx->file_path, &now) < 0 || !(now == it->second->identity)) {
            cache.erase(it);
            return false;
        }
    }
    take(it, idx);
    return true;
}

void index_cache_give_back(dir_index *idx, bool written)
{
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

void index_cache_after_write(dir_index *idx)
{
    idx->dirty = false;
    idx->changed = 0;
    idx->known = identity_of(idx->file_path, &idx->identity) == 0;
    delete_all(&idx->pending_deletes);
}

bool index_batching() { return batching; }

void index_set_batching(bool on) { batching = on; }

int index_sync()
{
    if (!batching && deferred_deletes.empty())
        return 0;
    // Object data first: an index must never name an object not on the drive.
    if (host.sync_fs(vault.dir.c_str()) < 0)
        return -1;
    std::vector<std::string> dirty;
    for (auto &[path, rec] : cache)
        if (rec->dirty)
            dirty.push_back(path);
    // Sub-folders before the folders that contain them.
    std::stable_sort(dirty.begin(), dirty.end(), [](const std::string &a, const std::string &b) {
        return cache[a]->dir_path.size() > cache[b]->dir_path.size();
    });
    for (const std::string &path : dirty) {
        dir_index idx;
        idx.file_path = path;
        auto it = cache.find(path);
        idx.dir_path = it->second->dir_path;
        memcpy(idx.key, it->second->key, sizeof idx.key);
        take(it, &idx);
        idx.changed = INDEX_REPLACED;
        if (index_write(&idx) < 0) {
            int saved = errno;
            idx.changed = 0;
            put(&idx); // still dirty: a later sync tries again
            idx.reset();
            errno = saved;
            return -1;
        }
        put(&idx);
        idx.reset();
    }
    delete_all(&deferred_deletes);
    return 0;
}

void index_cache_clear()
{
    cache.clear();
    in_use.clear();
    deferred_deletes.clear();
    batching = false;
}
