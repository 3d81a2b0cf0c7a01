// Measuring the bound of compress + encrypt and decrypt + inflate.
#include "bound.h"

#include <cstring>
#include <memory>
#include <vector>

#include "clock.h"
#include "datagen.h"
#include "files.h"
#include "fs/compress.h"
#include "fs/crypto.h"
#include "sections.h"

namespace {

constexpr size_t segment = 16 * 1048576;
constexpr size_t feed = 1048576; // input handed to the deflater per call, as a writer does
// A multiple of the 16-byte cipher block, so each step decrypts whole blocks.
constexpr size_t slice = 65536;  // ciphertext decrypted per step, as a reader does

class bound_meter {
  public:
    // One key and IV serve the meter's whole life, so open can undo what seal did.
    bound_meter() {
        random_bytes rng(7);
        rng.fill(key_, sizeof key_);
        rng.fill(iv_, sizeof iv_);
    }
    // Seals and opens one stream; false with error_ when it does not round-trip.
    bool run(const uint8_t *data, size_t n);

    // Totals over the streams so far. The seconds grow for a failed stream too; plain, stored and
    // streams only for one that came back intact.
    double add_seconds = 0, extract_seconds = 0;
    uint64_t plain = 0, stored = 0, streams = 0;
    std::string error;

  private:
    bool seal(const uint8_t *data, size_t n);
    bool open();
    // Grows the buffers before the clock starts: first touches of fresh
    // pages are not the compressor's work.
    void make_room(size_t n);

    uint8_t key_[32], iv_[16];
    std::vector<uint8_t> sealed_, opened_;
    size_t sealed_len_ = 0, opened_len_ = 0;
};

// Compresses in feeds of 1 MiB and encrypts the whole blocks made so far.
bool bound_meter::seal(const uint8_t *data, size_t n) {
    std::unique_ptr<deflater> z = make_deflater();
    aes_cbc cipher;
    if (!z || cipher.init(key_, iv_, true) < 0)
        return false;
    size_t taken = 0, made_total = 0, encrypted = 0;
    for (;;) {
        size_t give = n - taken < feed ? n - taken : feed, used = 0, made = 0;
        // Set on the feed that reaches the end: 2.5 MiB goes in as 1, 1 and 0.5 MiB, the last with
        // finish. It is worked out afresh each round because the deflater may take less than it
        // was given.
        bool finish = taken + give == n;
        // 16 bytes are held back from the output room for the zero padding after the loop, which
        // needs at most 15.
        int r = z->run(data + taken, give, sealed_.data() + made_total,
                       sealed_.size() - 16 - made_total, finish, &used, &made);
        // With no input taken and no output made, the next call would be the same, so the loop
        // gives up instead of spinning.
        if (r < 0 || (used == 0 && made == 0 && r == 0))
            return false;
        taken += used, made_total += made;
        // CBC works on 16-byte blocks, so the tail waits: 100 bytes made encrypt 96, and once 150
        // are made the next update covers 96 to 144.
        size_t whole = made_total - made_total % 16;
        cipher.update(sealed_.data() + encrypted, sealed_.data() + encrypted, whole - encrypted);
        encrypted = whole;
        if (r == 1)
            break;
    }
    // 150 rounds up to 160 with 10 zero bytes; a length already a multiple of 16 gets none, and
    // the last update then covers nothing.
    size_t padded = (made_total + 15) / 16 * 16;
    memset(sealed_.data() + made_total, 0, padded - made_total);
    cipher.update(sealed_.data() + encrypted, sealed_.data() + encrypted, padded - encrypted);
    sealed_len_ = padded;
    return true;
}

// Decrypts slice by slice and inflates each slice at once.
bool bound_meter::open() {
    std::unique_ptr<inflater> z = make_inflater();
    aes_cbc cipher;
    if (!z || cipher.init(key_, iv_, false) < 0)
        return false;
    uint8_t buf[slice];
    size_t out = 0;
    for (size_t pos = 0; pos < sealed_len_;) {
        size_t len = sealed_len_ - pos < slice ? sealed_len_ - pos : slice;
        cipher.update(sealed_.data() + pos, buf, len);
        pos += len;
        for (size_t in = 0; in < len;) {
            size_t used = 0, made = 0;
            int r = z->run(buf + in, len - in, opened_.data() + out, opened_.size() - out, &used,
                           &made);
            in += used, out += made;
            // The compressed stream marks its own end, so the zero padding behind it is ignored
            // without storing a length.
            if (r == 1) {
                opened_len_ = out;
                return true;
            }
            if (r < 0 || (used == 0 && made == 0))
                break;
        }
    }
    return false;
}

void bound_meter::make_room(size_t n) {
    if (sealed_.size() < n + n / 8 + 65536)
        sealed_.resize(n + n / 8 + 65536);
    // The spare 16 bytes leave the inflater output room even once all n bytes are out.
    if (opened_.size() < n + 16)
        opened_.resize(n + 16);
}

bool bound_meter::run(const uint8_t *data, size_t n) {
    make_room(n);
    // Only seal and open are timed; growing the buffers and comparing the result fall outside both
    // clocks.
    stopwatch s;
    bool sealed = seal(data, n);
    add_seconds += s.seconds();
    stopwatch o;
    bool opened = sealed && open();
    extract_seconds += o.seconds();
    if (!sealed || !opened || opened_len_ != n || memcmp(opened_.data(), data, n) != 0) {
        error = "the core's compressor and cipher did not round-trip a stream";
        return false;
    }
    plain += n, stored += sealed_len_, streams++;
    return true;
}

// Feeds the file's 16 MiB segments, or the tree's files one by one.
bool feed_streams(bound_meter &m, const std::string &path) {
    // A single entry with an empty rel means path is itself a file. A 40 MiB file then makes
    // streams of 16, 16 and 8 MiB, and a failed one shows in m.error rather than in the return
    // value.
    std::vector<tree_file> files = list_files(path);
    if (files.size() == 1 && files[0].rel.empty())
        return read_blocks(path, segment, [&](const uint8_t *p, size_t n) { m.run(p, n); });
    std::vector<uint8_t> content;
    for (const tree_file &f : files) {
        content.clear();
        bool ok = read_blocks(path + "/" + f.rel, segment, [&](const uint8_t *p, size_t n) {
            content.insert(content.end(), p, p + n);
        });
        if (!ok || !m.run(content.data(), content.size()))
            return false;
    }
    return true;
}

measurement bound_row(const std::string &kind_name, const char *op_name, double seconds,
                      const bound_meter &m) {
    measurement r;
    r.kind = kind_name, r.op = op_name, r.method = method::bound;
    r.bytes = m.plain, r.files = m.streams, r.seconds = seconds;
    r.ok = m.error.empty() && m.plain > 0;
    char note[96];
    snprintf(note, sizeof note, "%s, stored %.1f %%", compressor_name(),
             m.plain ? 100.0 * double(m.stored) / double(m.plain) : 0.0);
    r.note = r.ok ? note : (m.error.empty() ? "no data read" : m.error);
    return r;
}

} // namespace

void measure_bound(const std::string &kind_name, const std::string &path, bench_report &rep) {
    bound_meter m;
    // A failed round trip in a tree also returns false; its own message is kept.
    if (!feed_streams(m, path) && m.error.empty())
        m.error = "cannot read " + path;
    rep.rows.push_back(bound_row(kind_name, op::add, m.add_seconds, m));
    rep.rows.push_back(bound_row(kind_name, op::extract, m.extract_seconds, m));
}

void run_bound_section(bench_context &ctx) {
    for (const data_kind &k : data_kinds(ctx.data, ctx.opt)) {
        size_t before = ctx.rep.rows.size();
        measure_bound(k.name, k.path, ctx.rep);
        // Both rows of a kind share one error and one byte count, so a kind that fails adds two
        // failures.
        for (size_t i = before; i < ctx.rep.rows.size(); i++)
            if (!ctx.rep.rows[i].ok)
                ctx.failures++;
    }
}
