// Folder indexes: the sorted table of one vault folder's entries.
//
// Plain layout (little-endian): "DIRC", version (u32, 0 or 1, kept on
// rewrite), entry count (u32), the entries, zero bytes up to 8 mod 16 (the
// vault root index) or 12 mod 16 (a folder index object), the 20 bytes of
// master key material (root index only), and SHA-1 of everything before.
// Entry: size u64, time i64, id[20], flags u16 (bits 0-11 name length capped
// at 4095, bits 12-15 mode bits carried through), the name, then 1-8 NULs so
// that the entry is (name length + 46) rounded down to a multiple of 8.
// The whole is AES-256-CBC encrypted with the key of its path (vault.h).
//
// Names: a file's name, a folder's name + '/', a chunk's "<file>?<k>".
// Invariant: entries are sorted by the name compared byte by byte after
// ASCII lower-casing, a prefix sorting first; no two entries compare equal.
#ifndef FS_INDEX_H
#define FS_INDEX_H

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "object.h"

struct index_entry {
    uint64_t size;
    int64_t time;
    uint32_t mode; // flags bits 12-15
    uint32_t name_len;
    uint8_t id[id_size];
    char name[1]; // name_len bytes and a NUL
    std::string_view name_view() const { return {name, name_len}; }
    bool is_dir() const { return name_len && name[name_len - 1] == '/'; }
};

// Entries come from blocks of about 1 MiB, freed as a whole with the index.
struct entry_arena {
    static constexpr size_t block_size = (1 << 20) - 24;
    std::vector<std::unique_ptr<char[]>> blocks;
    size_t used = block_size;
    void *alloc(size_t n);
    void clear() {
        blocks.clear();
        used = block_size;
    }
};

enum : unsigned { INDEX_REPLACED = 1, INDEX_REMOVED = 2, INDEX_ADDED = 4 };

// Which file an index was read from: a cached index is used again only
// while its file on the drive is still this one.
struct file_identity {
    uint64_t dev = 0, ino = 0, size = 0;
    int64_t mtime_ns = 0, ctime_ns = 0;
    bool operator==(const file_identity &) const = default;
};

// One folder index in memory, for the length of one operation. It is taken
// from the index cache (or read from the drive) when loaded and given back
// when released; an index dropped without release goes back unchanged, or
// is forgotten when it holds changes that were not written.
struct dir_index {
    std::string dir_path;  // vault-relative folder path, "" for the root
    std::string file_path; // host path of the index file
    std::vector<index_entry *> entries;
    unsigned changed = 0;
    bool loaded = false;
    uint32_t version = 0;
    uint8_t checksum[sha1_size] = {};
    // Root index only: the master key material it holds (as read, or as
    // last written). Parsing does not touch the module's keys; fs_login
    // takes them from here.
    uint8_t master[sha1_size] = {};
    entry_arena arena;

    // Cache bookkeeping.
    bool known = false;                     // read from the drive or the cache: may be kept
    bool in_use_noted = false;              // registered as the copy in use for its path
    bool dirty = false;                     // holds changes not yet written (batched writing)
    file_identity identity;                 // of the file it was read from or written to
    uint8_t key[32] = {};                   // the key it was read or written with
    std::vector<object_id> pending_deletes; // objects to delete once written

    dir_index() = default;
    dir_index(const dir_index &) = delete;
    dir_index &operator=(const dir_index &) = delete;
    ~dir_index();

    bool is_root() const { return dir_path.empty(); }
    void reset();
};

// Serialises the operations that read and rewrite folder indexes within
// this process, so that two threads never lose each other's change; the
// index cache and batched writing are used only under it.
extern std::mutex tree_lock;

// Compares names by the index's sort order.
int name_compare(std::string_view a, std::string_view b);

// Chunk entries. Chunk 0 of a file is the file's own entry; chunk k >= 1 of
// a file larger than chunk_size is the entry "<name>?<k>" (k in decimal)
// beside it. No stored name holds the mark (fs_name_unstorable), so a
// listing hides every name that does.
constexpr char chunk_mark = '?';
// The entry name of chunk k of the file `file`: `file` itself for k = 0.
std::string chunk_entry_name(std::string_view file, uint64_t k);
// Whether a listing hides the name: it holds the chunk mark.
bool is_hidden_entry_name(std::string_view name);
// Splits "<file>?<k>", k >= 1 given in decimal digits and fitting in 64
// bits; false for every other name.
bool parse_chunk_entry_name(std::string_view name, std::string_view *file, uint64_t *k);

index_entry *make_entry(dir_index *idx, std::string_view name, uint64_t size, int64_t time,
                        const uint8_t id[id_size], uint32_t mode = 0);

// Position of the entry, or -(insertion position + 1) when absent.
long index_search(const dir_index *idx, std::string_view name);
void index_add(dir_index *idx, index_entry *e);
void index_remove_at(dir_index *idx, size_t pos);
// Removes the named entry; its object is deleted once the index is written.
int index_remove_named(dir_index *idx, std::string_view name);

// Reads and verifies an index; the entry count, or -1 with errno (EBADF not
// a file or too short, EACCES damaged or wrong key). A missing file is empty.
int index_load(dir_index *idx, std::string_view dir_path, const std::string &file_path);
int index_load_root(dir_index *idx);
// Writes the index if it changed, then empties the record. -1 with the
// write's errno when the change did not reach the drive.
int index_release(dir_index *idx);
// Writes the index now, atomically: temporary file, flush, rename, flush.
// Without durable, nothing is flushed (a new folder's index during a batch:
// index_sync flushes it before any index that names it).
int index_write(dir_index *idx, bool durable = true);
// The two halves of a write, for writing many indexes with one flush of
// the whole file system between them (index_sync). index_stage encrypts the
// index into its temporary file (flushed when durable); index_commit renames
// that over the index. Both remove the temporary file when they fail.
int index_stage(dir_index *idx, bool durable, bool *made_dir);
int index_commit(dir_index *idx);
std::string index_staged_path(const dir_index *idx);
// Reads an index from the drive even when a verified copy is cached.
int index_load_uncached(dir_index *idx, std::string_view dir_path, const std::string &file_path);
// Parses an index already decrypted, as index_load does (for fuzzing and
// tests); the record's dir_path tells whether it is the root index. Pure:
// a root index's master key material goes to the record's master only.
int index_parse_plain(dir_index *idx, const uint8_t *plain, size_t len);

// Batched writing: released indexes stay in memory until index_sync.
bool index_batching();
void index_set_batching(bool on);
// Makes every change durable: flushes object data, writes the changed
// indexes (sub-folders first), then deletes the objects they no longer name.
int index_sync();
// Forgets every cached index (fs_umount).
void index_cache_clear();

// Cache internals used by the index module.
int identity_of(const std::string &path, file_identity *out);
bool index_cache_take(dir_index *idx);
bool index_cache_copy_in_use(dir_index *idx);
void index_cache_note_in_use(dir_index *idx);
void index_cache_note_reset(dir_index *idx);
void index_cache_give_back(dir_index *idx, bool written);
void index_cache_after_write(dir_index *idx);

// Finds a single name in the folder: 0 absent, 1 a file, 2 a folder (the
// entry "name/"); *pos is the entry's position. want_dir starts the search
// at "name/" as when more path follows.
int index_find(const dir_index *idx, std::string_view name, bool want_dir, size_t *pos);

// Walks path from the record's folder (the root when not loaded).
// 0 empty path, 1 a file, 2 a folder, -1 with errno. The record then holds
// the folder that contains the last component.
int lookup_path(dir_index *idx, std::string_view path, uint8_t id_out[id_size], uint64_t *size_out);

// Suffix of the temporary file an index is written to before it replaces
// the old one.
constexpr const char *index_tmp_suffix = ".tmp";

#endif
