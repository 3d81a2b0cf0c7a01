// Object ids and paths, the chunk writer and reader.
#include "object.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <system_error>
#include <thread>

#include "read_ahead.h"
#include "vault.h"

static const char *type_name(int type) {
    switch (type) {
    case OBJ_BLOB:
        return "blob";
    case OBJ_DIRC:
        return "dirc";
    default:
        return nullptr;
    }
}

void compute_id(std::string_view path, int type, uint64_t size, uint8_t id[id_size]) {
    char header[64];
    int n = snprintf(header, sizeof header, "%s %" PRIu64, type_name(type), size);
    std::string lower(path);
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
    sha1_ctx h;
    h.update(header, static_cast<size_t>(n) + 1); // the NUL is hashed
    h.update(lower.data(), lower.size());
    h.final(id);
}

bool parse_object_header(const uint8_t *bytes, size_t len, object_header *out) {
    const auto *nul = static_cast<const uint8_t *>(memchr(bytes, 0, len));
    const auto *space = static_cast<const uint8_t *>(memchr(bytes, ' ', len));
    if (!nul || !space || space > nul)
        return false;
    std::string_view name(reinterpret_cast<const char *>(bytes), space - bytes);
    int type = name == "blob" ? OBJ_BLOB : name == "dirc" ? OBJ_DIRC : OBJ_NONE;
    const uint8_t *digits = space + 1;
    size_t ndigits = nul - digits;
    if (type == OBJ_NONE || ndigits == 0 || ndigits > 20 || (digits[0] == '0' && ndigits > 1))
        return false;
    uint64_t size = 0;
    for (size_t i = 0; i < ndigits; i++) {
        if (digits[i] < '0' || digits[i] > '9')
            return false;
        unsigned digit = digits[i] - '0';
        if (size > (UINT64_MAX - digit) / 10)
            return false; // twenty digits beyond 64 bits: damage, not a size
        size = size * 10 + digit;
    }
    out->type = type;
    out->size = size;
    out->length = static_cast<size_t>(nul - bytes) + 1;
    return true;
}

std::string id_hex(const uint8_t id[id_size]) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(2 * id_size);
    for (size_t i = 0; i < id_size; i++) {
        s += digits[id[i] >> 4];
        s += digits[id[i] & 15];
    }
    return s;
}

std::string object_path(const uint8_t id[id_size]) {
    std::string hex = id_hex(id);
    std::string p = vault.dir;
    p += '/';
    p.append(hex, 0, 2);
    p += '/';
    p.append(hex, 2, std::string::npos);
    return p;
}

// Counts the id's last four bytes up by one.
static void next_candidate(uint8_t id[id_size]) {
    uint32_t counter;
    memcpy(&counter, id + 16, 4);
    counter = htole32(le32toh(counter) + 1);
    memcpy(id + 16, &counter, 4);
}

std::string make_unique(uint8_t id[id_size]) {
    for (;;) {
        std::string path = object_path(id);
        struct stat st;
        if (host.stat(path.c_str(), &st) < 0)
            return path; // free (ENOENT), or an error the creation will report
        next_candidate(id);
    }
}

std::shared_mutex object_removal_lock;

namespace {

int remove_object_file(const uint8_t id[id_size]) {
    std::string path = object_path(id);
    if (host.unlink(path.c_str()) < 0)
        return -1;
    int saved = errno;
    // Walk up through the folders the object lived in, stopping at the
    // vault directory or the first folder that is not empty.
    while (true) {
        size_t slash = path.rfind('/');
        if (slash == std::string::npos || slash <= vault.dir.size())
            break;
        path.resize(slash);
        if (host.rmdir(path.c_str()) < 0)
            break;
    }
    errno = saved;
    return 0;
}

} // namespace

int delete_object(const uint8_t id[id_size]) {
    std::lock_guard<std::shared_mutex> removing(object_removal_lock);
    read_ahead_forget();
    return remove_object_file(id);
}

// Deleting a file that has reached the disk waits for the device on some
// drives (about 3 ms here, while creating one costs microseconds): deleting
// the objects of 2,000 replaced files one after another took 6 s, on eight
// threads under 1 s. A few are deleted on this thread.
void delete_objects(const std::vector<object_id> &ids) {
    constexpr size_t per_thread = 32, max_threads = 8;
    std::lock_guard<std::shared_mutex> removing(object_removal_lock);
    read_ahead_forget();
    std::atomic<size_t> next = 0;
    auto work = [&] {
        for (size_t i; (i = next++) < ids.size();)
            remove_object_file(ids[i].data());
    };
    std::vector<std::thread> helpers;
    size_t wanted = std::min(ids.size() / per_thread, max_threads);
    for (size_t t = 1; t < wanted; t++) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error &) {
            break; // no more threads to be had: fewer do the work
        }
    }
    work();
    for (std::thread &h : helpers)
        h.join();
}

int create_object_file(const std::string &path, bool *made_dir) {
    if (made_dir)
        *made_dir = false;
    int fd = host.open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    std::string dir = path.substr(0, path.rfind('/'));
    if (host.mkdir(dir.c_str(), 0777) < 0) {
        if (errno != EEXIST)
            return -1;
    } else if (made_dir) {
        *made_dir = true;
    }
    return host.open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

int create_unique_object(uint8_t id[id_size], std::string *path, bool *made_dir) {
    *made_dir = false;
    // The fan-out folder may vanish between making it and creating the file
    // in it, when another thread deletes the last object there: try again.
    int folders_made = 0;
    for (;;) {
        std::string p = object_path(id);
        int fd = host.open(p.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == ENOENT && folders_made++ < 8) {
            std::string dir = p.substr(0, p.rfind('/'));
            if (host.mkdir(dir.c_str(), 0777) == 0)
                *made_dir = true;
            else if (errno != EEXIST)
                return -1;
            continue;
        }
        if (fd >= 0) {
            *path = std::move(p);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
        next_candidate(id);
    }
}

int sync_new_file_names(const std::string &path, bool made_dir) {
    std::string dir = path.substr(0, path.rfind('/'));
    if (host_sync_dir(dir.c_str()) < 0)
        return -1;
    return made_dir ? host_sync_dir(dir.substr(0, dir.rfind('/')).c_str()) : 0;
}

// ---- writer ----

int object_writer::start(uint8_t id[id_size], uint64_t header_size) {
    abort();
    if (!out) {
        out.reset(new uint8_t[buffer_size]);
        staged.reset(new uint8_t[stage_size]);
    }
    out_len = 0;
    staged_len = 0;
    z = take_deflater();
    if (!z) {
        errno = ENOMEM;
        return -1;
    }
    fd = create_unique_object(id, &path, &made_dir);
    if (fd < 0)
        return -1;
    int n = snprintf(reinterpret_cast<char *>(staged.get()), 32, "blob %" PRIu64, header_size);
    staged_len = static_cast<size_t>(n) + 1;
    if (cipher_for(&cipher, path, true) < 0) {
        int saved = errno;
        abort();
        host.unlink(path.c_str());
        errno = saved;
        return -1;
    }
    return 0;
}

// Hands the whole blocks collected so far to the second thread, which
// encrypts and writes them while compression goes on in the other buffer.
int object_writer::hand_off() {
    if (!worker) {
        worker = std::make_unique<stage_worker>();
        spare.reset(new uint8_t[buffer_size]);
    }
    if (worker->wait() < 0)
        return -1;
    size_t whole = out_len - out_len % 16;
    std::swap(out, spare);
    memcpy(out.get(), spare.get() + whole, out_len - whole);
    out_len -= whole;
    uint8_t *data = spare.get();
    worker->submit([this, data, whole] {
        cipher.update(data, data, whole);
        return write_all(fd, data, whole);
    });
    return 0;
}

// Encrypts and writes every whole 16-byte block of the buffer here; with
// pad, zero-fills the last partial block first.
int object_writer::flush_blocks(bool pad) {
    if (worker && worker->wait() < 0)
        return -1;
    if (pad && out_len % 16) {
        size_t fill = 16 - out_len % 16;
        memset(out.get() + out_len, 0, fill);
        out_len += fill;
    }
    size_t whole = out_len - out_len % 16;
    if (!whole)
        return 0;
    cipher.update(out.get(), out.get(), whole);
    if (write_all(fd, out.get(), whole) < 0)
        return -1;
    memmove(out.get(), out.get() + whole, out_len - whole);
    out_len -= whole;
    return 0;
}

int object_writer::pump(const uint8_t *data, size_t n, bool end) {
    for (;;) {
        size_t used = 0, made = 0;
        // Leave 16 bytes of room so that padding always fits.
        int r = z->run(data, n, out.get() + out_len, buffer_size - 16 - out_len, end, &used, &made);
        if (r < 0) {
            errno = EIO;
            return -1;
        }
        data += used, n -= used, out_len += made;
        if (out_len >= hand_off_size && hand_off() < 0)
            return -1;
        if (r == 1 || (!end && n == 0 && made == 0))
            return 0;
    }
}

int object_writer::write(const void *data, size_t n) {
    if (fd < 0) {
        errno = EBADF;
        return -1;
    }
    // Whatever is held back goes on once more data follows it; the newest
    // stage_size bytes stay behind (bulk data is compressed straight from
    // the caller's buffer).
    const auto *p = static_cast<const uint8_t *>(data);
    while (n > 0) {
        if (staged_len == stage_size) {
            if (pump(staged.get(), staged_len, false) < 0)
                return -1;
            staged_len = 0;
        }
        if (staged_len == 0 && n > stage_size) {
            size_t bulk = n - stage_size;
            if (pump(p, bulk, false) < 0)
                return -1;
            p += bulk, n -= bulk;
        }
        size_t take = std::min(stage_size - staged_len, n);
        memcpy(staged.get() + staged_len, p, take);
        staged_len += take, p += take, n -= take;
    }
    return 0;
}

int object_writer::finish(bool durable) {
    if (fd < 0) {
        errno = EBADF;
        return -1;
    }
    int r = pump(staged.get(), staged_len, true);
    staged_len = 0;
    if (r == 0)
        r = flush_blocks(true);
    int saved = errno;
    if (worker && worker->wait() < 0 && r == 0) {
        r = -1;
        saved = errno;
    }
    worker.reset();
    // Durable: the data, then the object's name in its fan-out folder (and
    // that folder's name, when it is new).
    if (r == 0 && durable && (host.fsync(fd) < 0 || sync_new_file_names(path, made_dir) < 0)) {
        r = -1;
        saved = errno;
    }
    if (host.close(fd) < 0 && r == 0) {
        r = -1;
        saved = errno;
    }
    fd = -1;
    give_back(std::move(z));
    errno = saved;
    return r;
}

void object_writer::abort() {
    worker.reset(); // waits for a write in flight
    if (fd >= 0) {
        int saved = errno;
        host.close(fd);
        errno = saved;
    }
    fd = -1;
    z.reset();
}

// ---- reader ----

int object_reader::open(const uint8_t id[id_size]) {
    return open_path(object_path(id));
}

// Gives back the start of the mapping once it has been decrypted, so that
// memory stays bounded for any object size.
void object_reader::give_back() {
    constexpr size_t step = size_t(8) << 20;
    size_t safe = decrypted - ahead_len; // the second thread may still read beyond
    if (map.is_mapped() && safe >= released + 2 * step) {
        host.unmap(const_cast<uint8_t *>(map.data) + released, step);
        released += step;
    }
}

void object_reader::decrypt_ahead() {
    size_t n = std::min((map.len - decrypted) & ~size_t(15), big_slice_size);
    ahead_len = n;
    if (!n)
        return;
    const uint8_t *src = map.data + decrypted;
    uint8_t *dst = ahead.get();
    decrypted += n;
    worker->submit([this, src, dst, n] {
        cipher.update(src, dst, n);
        return 0;
    });
}

int object_reader::next_slice() {
    if (worker) {
        worker->wait();
        std::swap(slice, ahead);
        slice_len = ahead_len;
        slice_pos = 0;
        decrypt_ahead();
    } else {
        size_t n = std::min((map.len - decrypted) & ~size_t(15), slice_size);
        cipher.update(map.data + decrypted, slice.get(), n);
        decrypted += n;
        slice_len = n;
        slice_pos = 0;
    }
    give_back();
    return static_cast<int>(slice_len);
}

int object_reader::open_path(const std::string &path) {
    int fd = host_open_read(path.c_str());
    return fd < 0 ? -1 : open_fd(fd, path);
}

int object_reader::open_fd(int descriptor, const std::string &path) {
    fd_holder fd(descriptor);
    if (map.map(fd.fd) < 0)
        return -1;
    fd.reset();
    return start(path);
}

int object_reader::open_bytes(std::unique_ptr<unsigned char[]> bytes, size_t len,
                              const std::string &path) {
    map.adopt(std::move(bytes), len);
    return start(path);
}

int object_reader::start(const std::string &path) {
    if (map.len < 16) {
        errno = EACCES;
        return -1;
    }
    if (cipher_for(&cipher, path, false) < 0)
        return -1;
    z = take_inflater();
    if (!z) {
        errno = ENOMEM;
        return -1;
    }
    if (map.len >= pipeline_from) {
        slice.reset(new uint8_t[big_slice_size]);
        ahead.reset(new uint8_t[big_slice_size]);
        worker = std::make_unique<stage_worker>();
        decrypt_ahead();
    } else {
        slice.reset(new uint8_t[slice_size]);
    }

    // Inflate the start of the stream into the header buffer.
    while (header_fill < header_cap) {
        bool more_input = slice_pos < slice_len || next_slice() > 0;
        size_t used = 0, made = 0;
        int r = z->run(slice.get() + slice_pos, slice_len - slice_pos, header + header_fill,
                       header_cap - header_fill, &used, &made);
        slice_pos += used, header_fill += made;
        if (r < 0) {
            errno = EACCES;
            return -1;
        }
        if (r == 1) {
            state = FINISHED;
            break;
        }
        if (made == 0 && (used == 0 || !more_input))
            break;
    }

    object_header parsed;
    if (!parse_object_header(header, header_fill, &parsed)) {
        errno = EACCES;
        return -1;
    }
    type = parsed.type;
    size = parsed.size;
    header_used = parsed.length;
    return 0;
}

long long object_reader::read(void *buf, size_t n) {
    if (state == FAILED) {
        errno = EACCES;
        return -1;
    }
    auto *dst = static_cast<uint8_t *>(buf);
    size_t done = 0;
    if (header_used < header_fill) {
        size_t k = header_fill - header_used;
        if (k > n)
            k = n;
        memcpy(dst, header + header_used, k);
        header_used += k, done += k;
    }
    while (done < n && state == READING) {
        bool more_input = slice_pos < slice_len || next_slice() > 0;
        size_t used = 0, made = 0;
        // Without input the inflater may still hold decoded bytes.
        int r = z->run(slice.get() + slice_pos, slice_len - slice_pos, dst + done, n - done, &used,
                       &made);
        slice_pos += used, done += made;
        if (r == 0 && !more_input && made == 0) {
            r = -1; // the data ran out before the stream ended
        }
        if (r < 0) {
            state = FAILED;
            errno = EACCES;
            return -1;
        }
        if (r == 1)
            state = FINISHED;
    }
    return static_cast<long long>(done);
}
