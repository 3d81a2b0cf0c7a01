/*
 * Holds two process-wide stores: a locked table of embedded byte blocks, and the skin source with
 * its image cache, which has no lock. Read takes files from the archive if there is one, otherwise
 * from the folder. LoadImage builds on Read and keeps each result, so setting a new source or
 * clearing it also empties the cache.
 */
#include "platform/ui/resources.h"

#include <zip.h>

#include <fstream>
#include <map>
#include <memory>
#include <mutex>

namespace ui {

namespace {

struct ResourceKey {
    std::string type;
    UINT id;
    auto operator<=>(const ResourceKey &) const = default;
};

// Filled by static registrars before main and read afterwards; the lock makes
// late registration (tests) safe as well.
struct ResourceTable {
    std::mutex lock;
    std::map<ResourceKey, std::span<const std::uint8_t>> entries;
};

// The table is built on the first call, so static registrars in other source files can use it
// whatever order they run in.
ResourceTable &Resources() {
    static ResourceTable table;
    return table;
}

} // namespace

void RegisterResource(std::string_view type, UINT id, std::span<const std::uint8_t> bytes) {
    ResourceTable &t = Resources();
    std::lock_guard<std::mutex> guard(t.lock);
    // Stores a view, not a copy, so the bytes must outlive their use. Registering the same type
    // and id again replaces the earlier entry.
    t.entries[{std::string(type), id}] = bytes;
}

std::span<const std::uint8_t> FindResource(std::string_view type, UINT id) {
    ResourceTable &t = Resources();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.entries.find({std::string(type), id});
    return it == t.entries.end() ? std::span<const std::uint8_t>{} : it->second;
}

namespace skin_source {

namespace {

struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};

// Members are destroyed in reverse order, so the archive is closed before the bytes it reads from
// are released.
struct State {
    std::shared_ptr<const std::vector<std::uint8_t>> zipBytes; // outlives `zip`
    std::unique_ptr<zip_t, ZipCloser> zip;
    std::string folder;
    bool folderSet = false;
    std::map<std::string, Image, std::less<>> images;
};

State &S() {
    static State s;
    return s;
}

bool ReadFromZip(zip_t *z, std::string_view name, std::vector<std::uint8_t> &out) {
    std::string n(name);
    zip_stat_t st;
    // The size is needed to allocate the buffer, so an entry whose size is not reported counts as
    // unreadable.
    if (zip_stat(z, n.c_str(), ZIP_FL_NOCASE, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return false;
    zip_file_t *f = zip_fopen(z, n.c_str(), ZIP_FL_NOCASE);
    if (!f)
        return false;
    out.resize(st.size);
    // An empty entry succeeds without a read. A short read or an error result of -1 fails the
    // comparison below.
    zip_int64_t got = st.size ? zip_fread(f, out.data(), st.size) : 0;
    zip_fclose(f);
    return got == static_cast<zip_int64_t>(st.size);
}

bool ReadFromFolder(const std::string &folder, std::string_view name,
                    std::vector<std::uint8_t> &out) {
    std::ifstream in(folder + "/" + std::string(name), std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

bool SetZip(std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
    State &s = S();
    if (s.zip || !bytes || bytes->empty())
        return false;
    const void *data = bytes->data();
    std::size_t size = bytes->size();
    zip_error_t err;
    zip_error_init(&err);
    // The 0 tells libzip not to free the buffer, which belongs to the shared pointer.
    zip_source_t *src = zip_source_buffer_create(data, size, 0, &err);
    if (!src) {
        zip_error_fini(&err);
        return false;
    }
    zip_t *z = zip_open_from_source(src, ZIP_RDONLY, &err);
    zip_error_fini(&err);
    if (!z) {
        // A failed open leaves the source with the caller; after a successful one the archive owns
        // it.
        zip_source_free(src);
        return false;
    }
    s.zip.reset(z);
    s.zipBytes = std::move(bytes);
    s.images.clear();
    return true;
}

bool HasZip() {
    return S().zip != nullptr;
}

void SetFolder(std::string folder) {
    State &s = S();
    s.folder = std::move(folder);
    s.folderSet = true;
    s.images.clear();
}

void Clear() {
    State &s = S();
    s.zip.reset();
    s.zipBytes.reset();
    s.folder.clear();
    s.folderSet = false;
    s.images.clear();
}

bool HasSource() {
    return S().zip || S().folderSet;
}

bool Read(std::string_view name, std::vector<std::uint8_t> &out) {
    State &s = S();
    // With an archive set, a name missing from it is a failure; the folder is not tried.
    if (s.zip)
        return ReadFromZip(s.zip.get(), name, out);
    if (s.folderSet)
        return ReadFromFolder(s.folder, name, out);
    return false;
}

Image LoadImage(std::string_view name, std::optional<Color> mask) {
    State &s = S();
    std::string key(name);
    // The mask is part of the key, so one file can be cached with several. Its alpha is dropped:
    // mask 0xFF0000FF adds a line break and "255" to the name.
    if (mask)
        key += "\n" + std::to_string(*mask & 0xFFFFFF);
    if (auto it = s.images.find(key); it != s.images.end())
        return it->second;
    Image img;
    if (mask) {
        // Starts from the unmasked image, which this call caches too, so further masks need no new
        // decoding.
        img = LoadImage(name).WithColorKey(*mask);
    } else {
        std::vector<std::uint8_t> bytes;
        if (Read(name, bytes))
            img = Image::FromBytes(bytes);
    }
    // Failed loads are cached as well, so a missing file is not looked for again until the cache
    // is cleared.
    s.images.emplace(std::move(key), img);
    return img;
}

} // namespace skin_source
} // namespace ui
