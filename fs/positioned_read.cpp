#include "positioned_read.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "object.h"
#include "vault.h"

namespace {

std::atomic<size_t> point_bytes{0};
std::atomic<size_t> point_budget{48u << 20};

// Takes n bytes of the budget; false when they are not there.
bool take_budget(size_t n) {
    size_t now = point_bytes.load();
    do {
        if (now + n > point_budget.load())
            return false;
    } while (!point_bytes.compare_exchange_weak(now, now + n));
    return true;
}

} // namespace

size_t positioned_reader::set_process_budget(size_t bytes) {
    return point_budget.exchange(bytes);
}

size_t positioned_reader::process_point_bytes() {
    return point_bytes.load();
}

positioned_reader::positioned_reader(uint64_t file_size, uint64_t chunk_size,
                                     chunk_opener open_chunk)
    : file_size_(file_size), chunk_size_(chunk_size), open_chunk_(std::move(open_chunk)) {
    uint64_t per_point = (file_size + max_points - 1) / max_points;
    spacing_ = std::max(min_spacing, (per_point + min_spacing - 1) / min_spacing * min_spacing);
    uint64_t count = file_size / chunk_size + (file_size % chunk_size ? 1 : 0);
    chunks_.resize(count ? static_cast<size_t>(count) : 1);
}

positioned_reader::~positioned_reader() {
    point_bytes -= held_;
    if (z_ok_)
        inflateEnd(&z_);
    give_back(std::move(fast_));
    memset(key_, 0, sizeof key_);
}

size_t positioned_reader::point_count() const {
    size_t n = 0;
    for (const auto &c : chunks_)
        n += c.points.size();
    return n;
}

int positioned_reader::open_chunk(uint64_t k) {
    if (cur_ == k)
        return 0;
    fd_.reset();
    cur_ = UINT64_MAX;
    stream_ok_ = false;
    std::string path;
    int fd = open_chunk_(k, &path);
    if (fd < 0)
        return -1;
    fd_.reset(fd);
    struct stat st;
    if (host.fstat(fd, &st) < 0)
        return -1;
    if (st.st_size < 16 || st.st_size % 16 != 0) {
        errno = EACCES;
        return -1;
    }
    cipher_len_ = static_cast<uint64_t>(st.st_size);
    derive_key(path, key_, iv_);
    if (!cipher_buf_) {
        cipher_buf_.reset(new uint8_t[slice_size]);
        plain_.reset(new uint8_t[slice_size]);
        scratch_.reset(new uint8_t[slice_size]);
    }
    cur_ = k;
    return 0;
}

// Reads and decrypts the next slice of the object; 0 at its end.
int positioned_reader::fetch() {
    size_t n = static_cast<size_t>(std::min<uint64_t>(slice_size, cipher_len_ - file_pos_));
    if (n == 0) {
        in_next_ = plain_.get() + in_len_;
        in_avail_ = 0;
        return 0;
    }
    if (in_len_ > 0) // the chain goes on from the last slice's last block
        memcpy(slice_iv_, cipher_buf_.get() + in_len_ - 16, 16);
    for (size_t got = 0; got < n;) {
        ssize_t r = host.pread(fd_.fd, cipher_buf_.get() + got, n - got,
                               static_cast<off_t>(file_pos_ + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            if (r == 0)
                errno = EIO; // the object file became shorter
            return -1;
        }
        got += static_cast<size_t>(r);
    }
    cipher_.update(cipher_buf_.get(), plain_.get(), n);
    in_base_ = file_pos_;
    file_pos_ += n;
    in_len_ = n;
    in_next_ = plain_.get();
    in_avail_ = n;
    return static_cast<int>(n);
}

// Positions the stream at p, or at the object's start when p is null,
// for decoder d.
int positioned_reader::start_at(const access_point *p, decoder d) {
    stream_ok_ = false;
    ended_ = false;
    // From the start, the 2-byte zlib header is checked here and both
    // decoders read raw deflate, so no part of a read pays for the checksum
    // of the whole stream (fs_read checks it).
    uint64_t first = p ? p->in - (p->bits ? 1 : 0) : 0;
    uint64_t block = first & ~uint64_t(15);
    const uint8_t *iv = p ? p->iv : iv_;
    if (cipher_.init(key_, iv, false) < 0)
        return -1;
    memcpy(slice_iv_, iv, 16);
    file_pos_ = block;
    in_len_ = 0;
    if (fetch() < 0)
        return -1;
    size_t skip = static_cast<size_t>(first - block);
    if (skip >= in_len_) {
        errno = EACCES;
        return -1;
    }
    in_next_ = plain_.get() + skip;
    in_avail_ = in_len_ - skip;
    if (!p) {
        unsigned cmf = in_next_[0], flg = in_next_[1];
        if ((cmf & 15) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0 || (flg & 32)) {
            errno = EACCES; // not a zlib stream, or one that needs a preset dictionary
            return -1;
        }
        in_next_ += 2;
        in_avail_ -= 2;
    }
    int bits = p ? p->bits : 0, value = 0;
    if (bits) {
        value = *in_next_ >> (8 - bits);
        in_next_++;
        in_avail_--;
    }
    if (d == FAST) {
        if (!fast_ && !(fast_ = take_inflater())) {
            errno = ENOMEM;
            return -1;
        }
        if (fast_->resume(p ? p->window.get() : nullptr, p ? p->window_len : 0, bits, value) < 0) {
            errno = EIO;
            return -1;
        }
    } else {
        if (!z_ok_) {
            if (inflateInit2(&z_, -15) != Z_OK) {
                errno = ENOMEM;
                return -1;
            }
            z_ok_ = true;
        } else if (inflateReset(&z_) != Z_OK) {
            errno = EIO;
            return -1;
        }
        if ((bits && inflatePrime(&z_, bits, value) != Z_OK) ||
            (p && inflateSetDictionary(&z_, p->window.get(), static_cast<uInt>(p->window_len)) !=
                      Z_OK)) {
            errno = EIO;
            return -1;
        }
    }
    out_ = p ? p->out : 0;
    mode_ = d;
    stream_ok_ = true;
    return 0;
}

// Inflates into out with the open stream's decoder; 1 once
// the stream has ended, 0 otherwise, -1 (EACCES) on damaged or cut-off data.
int positioned_reader::step(uint8_t *out, size_t cap, size_t *made) {
    *made = 0;
    if (ended_)
        return 1;
    if (in_avail_ == 0 && fetch() < 0)
        return -1;
    bool more_input = in_avail_ > 0;
    int r;
    if (mode_ == BUILD) {
        r = step_build(out, cap, made);
    } else {
        size_t used = 0;
        r = fast_->run(in_next_, in_avail_, out, cap, &used, made);
        in_next_ += used;
        in_avail_ -= used;
        out_ += *made;
    }
    if (r == 1)
        ended_ = true;
    if (r < 0 || (r == 0 && !more_input && *made == 0)) {
        stream_ok_ = false;
        errno = EACCES;
        return -1;
    }
    return r;
}

// One step of zlib's pass: it stops at each block boundary, where a point
// may be kept.
int positioned_reader::step_build(uint8_t *out, size_t cap, size_t *made) {
    z_.next_in = const_cast<uint8_t *>(in_next_);
    z_.avail_in = static_cast<uInt>(in_avail_);
    z_.next_out = out;
    z_.avail_out = static_cast<uInt>(cap);
    int r = inflate(&z_, Z_BLOCK);
    in_next_ = z_.next_in;
    in_avail_ = z_.avail_in;
    *made = cap - z_.avail_out;
    out_ += *made;
    chunk_points &c = chunks_[cur_];
    if (out_ > c.built_to)
        c.built_to = out_;
    if (r == Z_STREAM_END)
        return 1;
    if (r != Z_OK && r != Z_BUF_ERROR)
        return -1;
    note_point();
    return 0;
}

// At a block boundary far enough past the last point, keeps a new one.
void positioned_reader::note_point() {
    if (!(z_.data_type & 128) || (z_.data_type & 64))
        return; // inside a block, or in the last one
    auto &points = chunks_[cur_].points;
    if (out_ < (points.empty() ? 0 : points.back().out) + spacing_)
        return;
    int bits = z_.data_type & 7;
    uint64_t in = in_base_ + static_cast<uint64_t>(in_next_ - plain_.get());
    uint64_t first = in - (bits ? 1 : 0);
    if (first < in_base_)
        return; // its first byte came with the slice before: the next boundary serves
    size_t block = static_cast<size_t>((first - in_base_) / 16);
    access_point p;
    p.out = out_;
    p.in = in;
    p.bits = bits;
    memcpy(p.iv, block == 0 ? slice_iv_ : cipher_buf_.get() + (block - 1) * 16, 16);
    if (!take_budget(window_size))
        return; // reads go on from the points there are
    p.window.reset(new uint8_t[window_size]);
    uInt len = window_size;
    if (inflateGetDictionary(&z_, p.window.get(), &len) != Z_OK) {
        point_bytes -= window_size;
        return;
    }
    p.window_len = len;
    held_ += window_size;
    points.push_back(std::move(p));
}

// Inflates the object's header ("blob <size>\0") a byte at a time, so that
// the stream then stands at the chunk's first data byte.
int positioned_reader::read_header() {
    uint8_t header[object_reader::header_cap];
    size_t fill = 0;
    while (fill < sizeof header) {
        size_t made;
        int r = step(header + fill, 1, &made);
        if (r < 0)
            return -1;
        fill += made;
        if ((made && header[fill - 1] == 0) || r == 1)
            break;
    }
    // The size a header gives is not what ends a chunk (a later chunk's
    // says 0): the file's entry is, as for fs_read.
    object_header parsed;
    if (!parse_object_header(header, fill, &parsed) || parsed.type != OBJ_BLOB ||
        parsed.length != fill) {
        stream_ok_ = false;
        errno = EACCES;
        return -1;
    }
    chunks_[cur_].header_len = fill;
    return 0;
}

// Brings the open chunk's stream to plain-stream offset target, for a
// read up to end: with the fast decoder when zlib's pass has been through
// all of it (every point there is known), else with that pass.
int positioned_reader::seek(uint64_t target, uint64_t end) {
    const chunk_points &c = chunks_[cur_];
    decoder d = end <= c.built_to ? FAST : BUILD;
    auto after = std::upper_bound(c.points.begin(), c.points.end(), target,
                                  [](uint64_t t, const access_point &p) { return t < p.out; });
    const access_point *best = after == c.points.begin() ? nullptr : &*(after - 1);
    bool go_on =
        stream_ok_ && mode_ == d && !ended_ && out_ <= target && (!best || best->out <= out_);
    if (!go_on && start_at(best, d) < 0)
        return -1;
    while (out_ < target) {
        size_t made;
        int r = step(scratch_.get(),
                     static_cast<size_t>(std::min<uint64_t>(target - out_, slice_size)), &made);
        if (r < 0)
            return -1;
        if (r == 1 && out_ < target) {
            errno = EACCES; // the stream ended before its declared size
            return -1;
        }
    }
    return 0;
}

long long positioned_reader::read_chunk(uint8_t *dst, size_t n, uint64_t offset) {
    chunk_points &c = chunks_[cur_];
    if (c.header_len == 0 && (start_at(nullptr, BUILD) < 0 || read_header() < 0))
        return -1;
    if (seek(c.header_len + offset, c.header_len + offset + n) < 0)
        return -1;
    size_t done = 0;
    while (done < n) {
        size_t made;
        int r = step(dst + done, n - done, &made);
        if (r < 0)
            return -1;
        done += made;
        if (r == 1 && done < n) {
            errno = EACCES;
            return -1;
        }
    }
    return static_cast<long long>(done);
}

long long positioned_reader::read(uint8_t *dst, size_t n, uint64_t offset) {
    if (offset >= file_size_)
        return 0;
    n = static_cast<size_t>(std::min<uint64_t>(n, file_size_ - offset));
    size_t done = 0;
    while (done < n) {
        uint64_t at = offset + done;
        uint64_t k = at / chunk_size_, o = at % chunk_size_;
        size_t m = static_cast<size_t>(std::min<uint64_t>(n - done, chunk_size_ - o));
        if (open_chunk(k) < 0 || read_chunk(dst + done, m, o) < 0) {
            stream_ok_ = false;
            return -1;
        }
        done += m;
    }
    return static_cast<long long>(done);
}
