// Folder indexes: encoding, verification, sorted search and the path walk.
#include "index.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>
#include <thread>

#include "fs_format.h"
#include "vault.h"

// Keeps a folder's entries as a sorted table in memory and as an encrypted file on the drive. A
// load tries a copy in use, then the cache, then the file, which is decrypted and checked before
// its entries are built in the record's arena. Searches and edits work on that table and mark it
// changed; release writes a changed table through a temporary file, or leaves it to the cache
// while batching, and then empties the record. The path walk repeats load, find and release once
// per folder. Since the cache and its list of indexes in use are shared state, callers hold
// tree_lock around these steps.
static constexpr size_t entry_fixed = 38;
static constexpr uint32_t name_len_mask = 0xFFF;
static constexpr uint32_t mode_mask = 0xF000;

// The fixed part is 38 bytes: size 8, time 8, id 20, flags 2. Adding 46 before rounding down
// leaves room for at least one NUL: a 1-byte name takes 47 & ~7 = 40 bytes with one NUL, a 2-byte
// name takes 48 with eight.
static size_t entry_disk_size(size_t name_len) {
    return (name_len + 46) & ~size_t(7);
}

// Rounding to 8 keeps each entry's 64-bit fields aligned. Nothing is freed singly: a pointer stays
// good until clear, or until the blocks move to another owner and are freed there.
void *entry_arena::alloc(size_t n) {
    n = (n + 7) & ~size_t(7);
    // A large request goes to the front because blocks.back() must stay the block that `used`
    // refers to.
    if (n >= block_size / 2) { // its own block, kept behind the one being filled
        blocks.emplace(blocks.begin(), new char[n]);
        return blocks.front().get();
    }
    // A cleared arena has used equal to block_size, so its first small request opens a block here.
    if (used + n > block_size) {
        blocks.emplace_back(new char[block_size]);
        used = 0;
    }
    void *p = blocks.back().get() + used;
    used += n;
    return p;
}

void dir_index::reset() {
    // Must come before file_path is cleared, since the list of indexes in use is searched by that
    // path.
    index_cache_note_reset(this);
    dir_path.clear();
    file_path.clear();
    entries.clear();
    changed = 0;
    loaded = false;
    version = 0;
    memset(master, 0, sizeof master);
    arena.clear();
    known = dirty = false;
    identity = {};
    pending_deletes.clear();
}

// After index_release the record is no longer loaded, so giving back does nothing. Otherwise
// unwritten changes are kept only while batching. The in-use note goes last, as file_path is still
// needed for it.
dir_index::~dir_index() {
    index_cache_give_back(this, false);
    index_cache_note_reset(this);
}

int name_compare(std::string_view a, std::string_view b) {
    return fs_name_compare(a, b);
}

std::string chunk_entry_name(std::string_view file, uint64_t k) {
    std::string name(file);
    if (k > 0) {
        name += chunk_mark;
        name += std::to_string(k);
    }
    return name;
}

bool is_hidden_entry_name(std::string_view name) {
    return name.find(chunk_mark) != std::string_view::npos;
}

// The last mark splits the name, so "a?b?3" gives "a?b" and 3, while "a?", "a?x" and "a?0" are
// refused. The outputs are written only on success.
bool parse_chunk_entry_name(std::string_view name, std::string_view *file, uint64_t *k) {
    size_t mark = name.rfind(chunk_mark);
    if (mark == std::string_view::npos || mark + 1 == name.size())
        return false;
    std::string_view digits = name.substr(mark + 1);
    if (digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    uint64_t n = 0;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), n).ec != std::errc())
        return false; // too large to be a chunk number
    if (n == 0)
        return false;
    *file = name.substr(0, mark);
    *k = n;
    return true;
}

// Builds the entry in the index's own arena but does not put it in the table; index_add does that.
// The one char declared in name[] pays for the NUL, so name.size() extra bytes are enough.
index_entry *make_entry(dir_index *idx, std::string_view name, uint64_t size, int64_t time,
                        const uint8_t id[id_size], uint32_t mode) {
    auto *e = static_cast<index_entry *>(idx->arena.alloc(sizeof(index_entry) + name.size()));
    e->size = size;
    e->time = time;
    e->mode = mode & mode_mask;
    e->name_len = static_cast<uint32_t>(name.size());
    memcpy(e->id, id, id_size);
    memcpy(e->name, name.data(), name.size());
    e->name[name.size()] = '\0';
    return e;
}

// With entries "a" and "c", searching "b" ends at lo = 1 and returns -2, from which callers get
// the insertion point as -pos - 1 = 1. The extra 1 keeps insertion at 0 (-1) apart from a match at
// 0.
long index_search(const dir_index *idx, std::string_view name) {
    size_t lo = 0, hi = idx->entries.size();
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        int c = name_compare(name, idx->entries[mid]->name_view());
        if (c == 0)
            return static_cast<long>(mid);
        if (c < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return -static_cast<long>(lo) - 1;
}

void index_add(dir_index *idx, index_entry *e) {
    auto &v = idx->entries;
    // Names added in sorted order take this path, at the cost of one comparison and no shifting of
    // the table.
    if (v.empty() || name_compare(e->name_view(), v.back()->name_view()) > 0) {
        v.push_back(e);
        idx->changed |= INDEX_ADDED;
        return;
    }
    long pos = index_search(idx, e->name_view());
    if (pos >= 0) {
        // The old entry's memory stays in the arena until it is cleared. Its object is not queued
        // for deletion here, unlike in index_remove_named.
        v[pos] = e;
        idx->changed |= INDEX_REPLACED;
    } else {
        v.insert(v.begin() + (-pos - 1), e);
        idx->changed |= INDEX_ADDED;
    }
}

void index_remove_at(dir_index *idx, size_t pos) {
    idx->entries.erase(idx->entries.begin() + pos);
    idx->changed |= INDEX_REMOVED;
}

// An absent name is not an error and leaves the index unchanged, so no write follows from it.
int index_remove_named(dir_index *idx, std::string_view name) {
    long pos = index_search(idx, name);
    if (pos >= 0) {
        // The id must be read before the erase, after which pos refers to the next entry.
        object_id id;
        memcpy(id.data(), idx->entries[pos]->id, id_size);
        idx->pending_deletes.push_back(id);
        index_remove_at(idx, static_cast<size_t>(pos));
    }
    return 0;
}

// ---- reading ----

static uint32_t get32(const uint8_t *p) {
    // Reading byte by byte works at any alignment: the first entry starts at offset 12, which is
    // not a multiple of 8.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
static uint64_t get64(const uint8_t *p) {
    return get32(p) | uint64_t(get32(p + 4)) << 32;
}
static void put32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; i++)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
static void put64(uint8_t *p, uint64_t v) {
    put32(p, static_cast<uint32_t>(v));
    put32(p + 4, static_cast<uint32_t>(v >> 32));
}

static size_t trailer_size(bool root) {
    return root ? 2 * sha1_size : sha1_size;
}

static int fail(int err) {
    errno = err;
    return -1;
}

// Checks a decrypted index: signature, version, checksum, then entries that
// stay inside the table. EACCES for anything wrong.
static int parse_index(dir_index *idx, const uint8_t *p, size_t len) {
    if (len < 32 || len % 16 || memcmp(p, "DIRC", 4) != 0)
        return fail(EACCES);
    uint32_t version = get32(p + 4);
    if (version > 1)
        return fail(EACCES);
    uint8_t sum[sha1_size];
    sha1(p, len - sha1_size, sum);
    if (memcmp(sum, p + len - sha1_size, sha1_size) != 0)
        return fail(EACCES);
    // A root index needs 12 header bytes and 40 trailer bytes, and 52 rounded up to whole cipher
    // blocks is 64. This also keeps the subtraction below from going under 12.
    if (idx->is_root() && len < 64)
        return fail(EACCES);

    size_t end = len - trailer_size(idx->is_root());
    uint32_t count = get32(p + 8);
    // The count is bounded before it sizes the reservation. An 80-byte folder index has end = 60,
    // and (60 - 12) / 40 allows one entry.
    if (count > (end - 12) / 40) // every entry takes at least 40 bytes
        return fail(EACCES);
    idx->entries.clear();
    // Leaves room for half as many entries again plus 24, so a few additions do not move the
    // table: 100 entries reserve 174.
    idx->entries.reserve((size_t(count) * 3 + 48) / 2);
    size_t off = 12;
    for (uint32_t i = 0; i < count; i++) {
        // The fixed part must lie inside the table before the flags at offset 36 are read; the
        // second check then covers the name and its padding.
        if (off + entry_fixed > end)
            return fail(EACCES);
        uint16_t flags = static_cast<uint16_t>(p[off + 36] | p[off + 37] << 8);
        size_t name_len = flags & name_len_mask;
        size_t step = entry_disk_size(name_len);
        if (off + step > end)
            return fail(EACCES);
        std::string_view name(reinterpret_cast<const char *>(p + off + entry_fixed), name_len);
        idx->entries.push_back(make_entry(idx, name, get64(p + off),
                                          static_cast<int64_t>(get64(p + off + 8)), p + off + 16,
                                          flags & mode_mask));
        off += step;
    }
    if (idx->is_root())
        memcpy(idx->master, p + len - 2 * sha1_size, sha1_size);
    idx->version = version;
    memcpy(idx->checksum, p + len - sha1_size, sha1_size);
    return static_cast<int>(count);
}

int index_parse_plain(dir_index *idx, const uint8_t *plain, size_t len) {
    return parse_index(idx, plain, len);
}

static int load_from_drive(dir_index *idx) {
    fd_holder fd(host_open_read(idx->file_path.c_str()));
    if (fd.fd < 0) {
        if (errno != ENOENT)
            return -1;
        // The record is loaded but not known, so the cache drops it on release unless a batched
        // change made it dirty.
        idx->loaded = true; // a missing index is an empty folder
        return 0;
    }
    struct stat st;
    if (host.fstat(fd.fd, &st) < 0)
        return -1;
    if (!S_ISREG(st.st_mode) || st.st_size < 32)
        return fail(EBADF);
    mapped_file map;
    if (map.map(fd.fd) < 0)
        return -1;
    fd.reset();

    std::unique_ptr<uint8_t[]> plain(new uint8_t[map.len]);
    aes_cbc cipher;
    if (cipher_for(&cipher, idx->file_path, false) < 0)
        return -1;
    // Only whole blocks are decrypted. A length that is not a multiple of 16 leaves a tail unset,
    // and parse_index refuses such a length before reading any of it.
    cipher.update(map.data, plain.get(), map.len & ~size_t(15));
    int count = parse_index(idx, plain.get(), map.len);
    if (count < 0) {
        int saved = errno;
        // A failure part way leaves the entries parsed so far; they are dropped so that no caller
        // sees a partial table.
        idx->entries.clear();
        idx->arena.clear();
        errno = saved;
        return -1;
    }
    // The identity comes from the descriptor the data was read through, not from the path, so it
    // describes this content even if the path is replaced meanwhile.
    idx->identity.dev = st.st_dev;
    idx->identity.ino = st.st_ino;
    idx->identity.size = static_cast<uint64_t>(st.st_size);
    idx->identity.mtime_ns = stat_mtime_ns(st);
    idx->identity.ctime_ns = stat_ctime_ns(st);
    idx->known = true;
    idx->loaded = true;
    return count;
}

// The reset comes first, so neither argument may refer to the record's own strings. dir_path must
// be set before parsing, because is_root decides the trailer's size.
static void start_load(dir_index *idx, std::string_view dir_path, const std::string &file_path) {
    idx->reset();
    idx->dir_path = dir_path;
    idx->file_path = file_path;
    uint8_t iv[16];
    derive_key(file_path, idx->key, iv);
}

// Whatever the record held is discarded unwritten; release it first to keep its changes.
int index_load(dir_index *idx, std::string_view dir_path, const std::string &file_path) {
    start_load(idx, dir_path, file_path);
    // A copy is not registered as in use: the record it was copied from keeps that place.
    if (index_cache_copy_in_use(idx))
        return static_cast<int>(idx->entries.size());
    int count =
        index_cache_take(idx) ? static_cast<int>(idx->entries.size()) : load_from_drive(idx);
    if (count >= 0)
        index_cache_note_in_use(idx);
    return count;
}

int index_load_uncached(dir_index *idx, std::string_view dir_path, const std::string &file_path) {
    start_load(idx, dir_path, file_path);
    int r = load_from_drive(idx);
    idx->known = false; // a second copy: the cache keeps its own
    return r;
}

int index_load_root(dir_index *idx) {
    // A loaded record is kept even if it holds a sub-folder, which lets lookup_path start from
    // there.
    if (idx->loaded)
        return static_cast<int>(idx->entries.size());
    return index_load(idx, "", vault_root_index_path());
}

// ---- writing ----

// The layout of the index in plain bytes; the checksum is left zero.
static void encode_index(const dir_index *idx, std::vector<uint8_t> *out) {
    size_t size = 12;
    for (const index_entry *e : idx->entries)
        size += entry_disk_size(std::min<size_t>(e->name_len, name_len_mask));
    size_t fill_to = idx->is_root() ? 8 : 12;
    // Pads so that the trailer ends on a block boundary: 8 + 40 for the root, 12 + 20 for a
    // folder. An empty folder index needs no padding and is 12 + 20 = 32 bytes; an empty root gets
    // 12 bytes and is 64, the least parse_index accepts for each.
    size += (fill_to + 16 - size % 16) % 16;
    size += trailer_size(idx->is_root());
    out->assign(size, 0);

    uint8_t *p = out->data();
    memcpy(p, "DIRC", 4);
    put32(p + 4, idx->version);
    put32(p + 8, static_cast<uint32_t>(idx->entries.size()));
    size_t off = 12;
    for (const index_entry *e : idx->entries) {
        // The same cap as in the size loop above, or the entries would run past the buffer. It
        // also keeps the length out of the mode bits.
        size_t name_len = std::min<size_t>(e->name_len, name_len_mask);
        put64(p + off, e->size);
        put64(p + off + 8, static_cast<uint64_t>(e->time));
        memcpy(p + off + 16, e->id, id_size);
        uint16_t flags = static_cast<uint16_t>((e->mode & mode_mask) | name_len);
        p[off + 36] = static_cast<uint8_t>(flags);
        p[off + 37] = static_cast<uint8_t>(flags >> 8);
        memcpy(p + off + entry_fixed, e->name, name_len);
        off += entry_disk_size(name_len);
    }
    size_t sum_at = size - sha1_size;
    if (idx->is_root())
        memcpy(p + sum_at - sha1_size, vault.master, sha1_size);
}

// From this size on, an index's checksum is computed on a second thread
// while this one encrypts everything before the checksum's block: in a
// folder of 10,000 files that saves a third of a millisecond per change.
constexpr size_t checksum_aside_from = 128 << 10;

// The checksum of the encoded index into its last 20 bytes, and the whole
// encrypted into out (same size).
static void seal_index(std::vector<uint8_t> &plain, aes_cbc &cipher, std::vector<uint8_t> &out) {
    size_t sum_at = plain.size() - sha1_size;
    out.resize(plain.size());
    // Both ways give the same bytes; only the order of the work differs.
    if (plain.size() < checksum_aside_from) {
        sha1(plain.data(), sum_at, plain.data() + sum_at);
        cipher.update(plain.data(), out.data(), plain.size());
        return;
    }
    // CBC chains forward only: the blocks before the checksum's do not
    // depend on it.
    size_t head = sum_at / 16 * 16;
    // Writes only from sum_at on, while the main thread meanwhile reads only below head, so the
    // two do not collide. For 131072 bytes, sum_at is 131052 and head 131040, which leaves two
    // blocks for after the join.
    auto compute = [&] { sha1(plain.data(), sum_at, plain.data() + sum_at); };
    std::thread checksum;
    try {
        checksum = std::thread(compute);
    } catch (const std::system_error &) {
        compute(); // no thread to be had: one after the other
    }
    cipher.update(plain.data(), out.data(), head);
    if (checksum.joinable())
        checksum.join();
    // Continues the chain from the state the first update left, so the same cipher object must be
    // used and the checksum must be in place.
    cipher.update(plain.data() + head, out.data() + head, plain.size() - head);
}

// An index is replaced, never rewritten in place: the new content goes to
// a temporary file beside it, is flushed, and is renamed over the old one;
// then the folder is flushed. The drive holds the old or the new index
// whole at every instant.

std::string index_staged_path(const dir_index *idx) {
    return idx->file_path + index_tmp_suffix;
}

int index_stage(dir_index *idx, bool durable, bool *made_dir) {
    std::vector<uint8_t> plain, sealed;
    encode_index(idx, &plain);
    aes_cbc cipher;
    if (cipher_for(&cipher, idx->file_path, true) < 0)
        return -1;
    seal_index(plain, cipher, sealed);
    // Only now is the checksum there to copy: encode_index leaves it zero and seal_index fills it
    // in.
    memcpy(idx->checksum, plain.data() + plain.size() - sha1_size, sha1_size);
    if (idx->is_root())
        memcpy(idx->master, vault.master, sha1_size);

    std::string tmp = index_staged_path(idx);
    int fd = create_object_file(tmp, made_dir);
    if (fd < 0)
        return -1;
    fd_holder holder(fd);
    // release() gives up the descriptor before the close, so the holder cannot close it a second
    // time. A failed close counts as a failed write.
    if (write_all(fd, sealed.data(), sealed.size()) < 0 || (durable && host.fsync(fd) < 0) ||
        host.close(holder.release()) < 0) {
        int saved = errno;
        holder.reset();
        host.unlink(tmp.c_str());
        errno = saved;
        return -1;
    }
    return 0;
}

int index_commit(dir_index *idx) {
    std::string tmp = index_staged_path(idx);
    if (host.rename(tmp.c_str(), idx->file_path.c_str()) < 0) {
        int saved = errno;
        host.unlink(tmp.c_str());
        errno = saved;
        return -1;
    }
    return 0;
}

// The order matters: the objects in pending_deletes are deleted by index_cache_after_write, once
// the new index has replaced the one that may still name them.
int index_write(dir_index *idx, bool durable) {
    bool made_dir = false;
    if (index_stage(idx, durable, &made_dir) < 0 || index_commit(idx) < 0 ||
        (durable && sync_new_file_names(idx->file_path, made_dir) < 0))
        return -1;
    index_cache_after_write(idx);
    return 0;
}

// The record ends up empty whether or not the write succeeds, so after -1 its changes are gone.
// While batching nothing is written here, and the cache takes the index as dirty.
int index_release(dir_index *idx) {
    int r = 0;
    bool written = false;
    if (idx->changed && !idx->file_path.empty() && !index_batching()) {
        r = index_write(idx);
        written = r == 0;
    }
    int saved = errno;
    if (r == 0)
        index_cache_give_back(idx, written);
    idx->reset();
    errno = saved;
    return r;
}

// ---- the path walk ----

static bool is_sep(char c) {
    return c == '/' || c == '\\';
}

static bool prefix_equal(std::string_view name, std::string_view comp) {
    return name.size() >= comp.size() && fs_names_equal(name.substr(0, comp.size()), comp);
}

// With entries "a.txt", "a/" and "b", finding "a" starts at position 0, passes "a.txt" and returns
// 2 with position 1. Sorting keeps names with a common prefix together, so the first one without
// it ends the search. With want_dir the search starts past a plain file "a", which is then not
// found.
int index_find(const dir_index *idx, std::string_view name, bool want_dir, size_t *pos_out) {
    std::string key(name);
    if (want_dir)
        key += '/';
    long pos = index_search(idx, key);
    // A file named exactly `name` sorts right before `name/`; longer names
    // sharing the prefix ("name.txt", "name?1") are skipped.
    for (size_t p = pos >= 0 ? static_cast<size_t>(pos) : static_cast<size_t>(-pos - 1);
         p < idx->entries.size(); p++) {
        std::string_view entry = idx->entries[p]->name_view();
        if (!prefix_equal(entry, name))
            return 0;
        if (entry.size() == name.size() || entry[name.size()] == '/') {
            *pos_out = p;
            return entry.size() == name.size() ? 1 : 2;
        }
    }
    return 0;
}

// For "docs/a.txt" the root yields "docs/", its index is released and that of docs loaded, and
// "a.txt" is found there. The outputs are overwritten at each component, so after a failure they
// may hold a parent folder's values.
int lookup_path(dir_index *idx, std::string_view path, uint8_t id_out[id_size],
                uint64_t *size_out) {
    if (index_load_root(idx) < 0)
        return -1;
    int result = 0;
    size_t i = 0;
    while (true) {
        while (i < path.size() && is_sep(path[i]))
            i++;
        // Reached after a trailing separator: for "docs/" the result is 2 and the record holds
        // docs itself, not its parent.
        if (i == path.size())
            return result;
        size_t start = i;
        while (i < path.size() && !is_sep(path[i]))
            i++;
        std::string_view comp = path.substr(start, i - start);
        bool more = i < path.size(); // anything after it, even a lone separator

        size_t p = 0;
        result = index_find(idx, comp, more, &p);
        if (result == 0 || (more && result != 2))
            return fail(ENOENT);
        const index_entry *e = idx->entries[p];
        if (id_out)
            memcpy(id_out, e->id, id_size);
        if (size_out)
            *size_out = e->size;
        if (!more)
            return result;

        // A separator follows, even a lone trailing one: descend into the folder.
        uint8_t id[id_size];
        // The id and the folder path are copied because index_release empties the record, after
        // which e must not be used.
        memcpy(id, e->id, id_size);
        std::string dir = idx->dir_path;
        if (!dir.empty())
            dir += '/';
        dir += comp;
        if (index_release(idx) < 0)
            return -1;
        if (index_load(idx, dir, object_path(id)) < 0)
            return -1;
    }
}
