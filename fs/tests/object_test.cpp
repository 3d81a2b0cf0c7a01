// Object ids, key derivation and the chunk object format, checked against
// OpenSSL and zlib called directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "fs/index.h"
#include "fs/object.h"
#include "fs/vault.h"
#include "vault_fixture.h"

namespace {

using test::VaultTest;

// Two halves of the object format are checked against independent code: what object_writer stores
// is decrypted and inflated with plain libraries, and what those libraries build is read with
// object_reader. An object's id selects both its path and, with vault.master, its key, so a test
// that changes either must keep file and key in step. The plain form is a header such as "blob 5",
// a NUL and the data; it is deflated, padded with zeros to 16 bytes and encrypted. Further tests
// cover the hashing of ids, the header parser, and how ids count up when a path is taken.
std::vector<uint8_t> bytes(const std::string &s) {
    return {s.begin(), s.end()};
}

TEST(ObjectId, IsSha1OfHeaderAndLowerCasedPath) {
    uint8_t id[20];
    compute_id("Docs/Report.PDF", OBJ_BLOB, 1024, id);
    // The length is given because the NUL would end the string: 9 bytes of header, the NUL and 15
    // of path make 25.
    std::string input("blob 1024\0docs/report.pdf", 25);
    EXPECT_EQ(test::hex({id, id + 20}), test::hex(test::sha1_of(input.data(), input.size())));

    compute_id("/report.pdf?1", OBJ_BLOB, 0, id);
    input = std::string("blob 0\0/report.pdf?1", 20);
    EXPECT_EQ(test::hex({id, id + 20}), test::hex(test::sha1_of(input.data(), input.size())));

    compute_id("A/\xC3\x84", OBJ_DIRC, 0, id); // bytes above 0x7F are not lower-cased
    input = std::string("dirc 0\0a/\xC3\x84", 11);
    EXPECT_EQ(test::hex({id, id + 20}), test::hex(test::sha1_of(input.data(), input.size())));
}

TEST(ObjectHeader, ParsesOnlyWellFormedHeaders) {
    struct {
        std::string bytes;
        bool valid;
        int type = OBJ_NONE;
        uint64_t size = 0;
        // Bytes up to and including the NUL, which is where the data starts: "blob 536870912"
        // gives 14 + 1 = 15, whatever follows it.
        size_t length = 0;
    } cases[] = {
        {std::string("blob 5\0hello", 12), true, OBJ_BLOB, 5, 7},
        {std::string("dirc 0\0", 7), true, OBJ_DIRC, 0, 7},
        {std::string("blob 18446744073709551615\0", 26), true, OBJ_BLOB, UINT64_MAX, 26},
        {std::string("blob 536870912\0\0 1", 18), true, OBJ_BLOB, 536870912, 15},
        {std::string("tree 5\0", 7), false},
        {std::string("Blob 5\0", 7), false},
        {std::string("blob5\0 ", 7), false},                     // the space after the NUL
        {std::string("blob  5\0", 8), false},                    // two spaces
        {std::string("blob 05\0", 8), false},                    // a leading zero
        {std::string("blob \0", 6), false},                      // no digits
        {std::string("blob 5x\0", 8), false},                    // not a digit
        {std::string("blob -5\0", 8), false},                    // a sign
        {std::string("blob 18446744073709551616\0", 26), false}, // beyond 64 bits
        {std::string("blob 99999999999999999999\0", 26), false},
        {std::string("blob 123456789012345678901\0", 27), false}, // 21 digits
        {"blob 5", false},                                        // no NUL
        {"", false},
    };
    for (auto &c : cases) {
        object_header h;
        const auto *p = reinterpret_cast<const uint8_t *>(c.bytes.data());
        EXPECT_EQ(parse_object_header(p, c.bytes.size(), &h), c.valid) << test::hex(bytes(c.bytes));
        if (c.valid) {
            EXPECT_EQ(h.type, c.type) << c.bytes;
            EXPECT_EQ(h.size, c.size) << c.bytes;
            EXPECT_EQ(h.length, c.length) << c.bytes;
        }
    }
    // Only the bytes given count: a NUL beyond them is not seen.
    object_header h;
    // The NUL is at index 6, so a length of 6 ends just before it and the header counts as
    // unfinished.
    const char full[] = "blob 5\0";
    EXPECT_FALSE(parse_object_header(reinterpret_cast<const uint8_t *>(full), 6, &h));
}

class KeyDerivation : public VaultTest {};

TEST_F(KeyDerivation, RootIndexUsesLoginKeyObjectsTheirId) {
    uint8_t key[32], iv[16], want_key[32], want_iv[16];
    test::login_key("secret-pass", want_key, want_iv);
    // Both names must give the same key and IV, taken from the password and not from an id.
    for (const char *name : {"index", "index.lock"}) {
        derive_key(vault_file(name), key, iv);
        EXPECT_EQ(0, memcmp(key, want_key, 32)) << name;
        EXPECT_EQ(0, memcmp(iv, want_iv, 16)) << name;
    }

    uint8_t id[20];
    // Twenty different byte values, so an id byte parsed from the path into the wrong place would
    // change the key.
    for (int i = 0; i < 20; i++)
        id[i] = static_cast<uint8_t>(0x10 + i * 11);
    derive_key(object_path(id), key, iv);
    test::object_key(vault.master, id, want_key, want_iv);
    EXPECT_EQ(0, memcmp(key, want_key, 32));
    EXPECT_EQ(0, memcmp(iv, want_iv, 16));

    // A non-hex digit leaves the id zero from there on.
    derive_key(vault_file("ab/cdXf00112233445566778899aabbccddeeff00"), key, iv);
    // The folder name gives 0xab and the next two digits 0xcd; the X stops the parse, and the
    // valid digits after it are not used.
    uint8_t partial[20] = {0xab, 0xcd};
    test::object_key(vault.master, partial, want_key, want_iv);
    EXPECT_EQ(0, memcmp(key, want_key, 32));
    EXPECT_EQ(0, memcmp(iv, want_iv, 16));
}

class ObjectFormat : public VaultTest {
  protected:
    // Names the object file that the helpers below write and decode. It is hashed for size 5, yet
    // tests store other sizes under it: the size that counts on reading is the one in the header.
    // object_writer::start may change it when the path is taken.
    uint8_t id[20];
    void SetUp() override {
        VaultTest::SetUp();
        compute_id("some/file", OBJ_BLOB, 5, id);
    }
    // The object file as written by another implementation: zlib at the
    // given level, zero padding, encryption.
    void write_foreign_object(const std::vector<uint8_t> &plain, int level = 6) {
        auto z = test::deflate_all(plain, level);
        // Rounds up to whole cipher blocks: 20 bytes become 32, while 32 stay 32. The zlib stream
        // marks its own end, so the padding needs no length.
        z.resize((z.size() + 15) / 16 * 16, 0);
        uint8_t key[32], iv[16];
        test::object_key(vault.master, id, key, iv);
        std::string path = object_path(id);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        test::write_host_file(path, test::aes_encrypt(z, key, iv));
    }
    // Uses id as it is now, so after a start that counted the id up it finds the new file and
    // derives the matching key.
    std::vector<uint8_t> decode_object() {
        auto file = test::read_host_file(object_path(id));
        EXPECT_EQ(file.size() % 16, 0u);
        uint8_t key[32], iv[16];
        test::object_key(vault.master, id, key, iv);
        return test::inflate_all(test::aes_decrypt(file, key, iv));
    }
};

TEST_F(ObjectFormat, WriterOutputDecodesWithPlainLibraries) {
    std::string data(100000, 'a');
    for (size_t i = 0; i < data.size(); i += 7)
        data[i] = static_cast<char>(i);
    object_writer w;
    ASSERT_EQ(w.start(id, data.size()), 0);
    // A single byte first, then the rest, so the header and data reach the compressor in unequal
    // parts.
    ASSERT_EQ(w.write(data.data(), 1), 0);
    ASSERT_EQ(w.write(data.data() + 1, data.size() - 1), 0);
    ASSERT_EQ(w.finish(), 0);
    EXPECT_EQ(decode_object(), bytes("blob 100000" + std::string(1, '\0') + data));

    object_writer empty; // the first object's name is taken: the id counts up
    ASSERT_EQ(empty.start(id, 0), 0);
    ASSERT_EQ(empty.finish(), 0);
    EXPECT_EQ(decode_object(), bytes(std::string("blob 0\0", 7)));
}

// Word-like text in which a few words are common, as in real documents.
std::string sample_text(size_t n) {
    // A fixed seed, so a build gets the same text on every run and the size limits below do not
    // vary by chance.
    uint64_t state = 12345;
    auto next = [&] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 33;
    };
    std::vector<std::string> words;
    for (int i = 0; i < 2048; i++) {
        std::string w;
        for (uint64_t k = 0, len = 2 + next() % 9; k < len; k++)
            w += static_cast<char>('a' + next() % 26);
        words.push_back(w);
    }
    std::string text;
    // The scaled product of two draws favours low indexes, which makes some words common: 512 and
    // 1024 give 256. The largest, 2047 * 2047 / 2048, is 2046 and stays within the list.
    while (text.size() < n)
        text += words[(next() % 2048) * (next() % 2048) / 2048] + (next() % 12 ? " " : "\n");
    text.resize(n);
    return text;
}

// What one deflate call over the whole stream makes of it, padded as an object.
size_t one_shot_size(const std::vector<uint8_t> &plain) {
    auto z = make_deflater();
    std::vector<uint8_t> out(plain.size() + 1024);
    size_t used = 0, made = 0;
    // A result of 1 means the stream was finished in this one call; the 1024 spare bytes leave
    // room for data that does not shrink.
    EXPECT_EQ(z->run(plain.data(), plain.size(), out.data(), out.size(), true, &used, &made), 1);
    return (made + 15) / 16 * 16;
}

// Small files are most of what a vault holds: however the data arrives, a
// small object is compressed as one stream, as tightly as zlib level 1 does.
TEST_F(ObjectFormat, SmallObjectsAreCompressedAsOneStream) {
    for (size_t size : {4096, 8192, 16384}) {
        std::string data = sample_text(size);
        auto plain = bytes("blob " + std::to_string(size) + std::string(1, '\0') + data);
        size_t zlib_size = (test::deflate_all(plain, 1).size() + 15) / 16 * 16;
        for (size_t piece : {size, size_t(1000)}) {
            std::string where =
                std::to_string(size) + " bytes in pieces of " + std::to_string(piece);
            uint8_t at[20];
            // The size and piece are part of the path, so each case has an object of its own.
            compute_id("small/" + where, OBJ_BLOB, size, at);
            memcpy(id, at, 20);
            object_writer w;
            ASSERT_EQ(w.start(id, size), 0);
            for (size_t done = 0; done < size; done += piece)
                ASSERT_EQ(w.write(data.data() + done, std::min(piece, size - done)), 0);
            ASSERT_EQ(w.finish(), 0);
            EXPECT_EQ(decode_object(), plain) << where;
            size_t stored = test::read_host_file(object_path(id)).size();
            EXPECT_LE(stored, one_shot_size(plain)) << where;
            // Stored sizes go in steps of 16: if zlib needs 2000 bytes the limit is 2060, so 2048
            // passes and 2064 fails.
            EXPECT_LE(double(stored), 1.03 * double(zlib_size)) << where << ", zlib: " << zlib_size;
        }
    }
}

TEST_F(ObjectFormat, ReaderReadsForeignObjects) {
    std::string data(70000, 'q');
    for (size_t i = 0; i < data.size(); i++)
        data[i] = static_cast<char>((i * 31) >> 3);
    // Level 0 stores without compressing. A stored deflate block holds at most 65535 bytes, so
    // 70000 bytes also make the reader cross from one block to the next.
    for (int level : {0, 1, 9}) {
        write_foreign_object(bytes(std::string("blob 70000\0", 11) + data), level);
        object_reader r;
        ASSERT_EQ(r.open(id), 0) << level;
        EXPECT_EQ(r.type, OBJ_BLOB);
        EXPECT_EQ(r.size, 70000u);
        // Ten bytes more than the data, so a reader that returns too much makes n too large and
        // the comparison fails.
        std::string got(data.size() + 10, '\0');
        size_t n = 0;
        long long k;
        while ((k = r.read(got.data() + n, std::min<size_t>(4099, got.size() - n))) > 0)
            n += static_cast<size_t>(k);
        EXPECT_EQ(k, 0);
        got.resize(n);
        EXPECT_TRUE(got == data) << level;
    }
}

TEST_F(ObjectFormat, BadObjectsFailCleanly) {
    std::string good = std::string("blob 5\0hello", 12);
    struct {
        const char *what;
        std::vector<uint8_t> file; // raw file bytes; empty vector means "build from plain"
        std::string plain;
        bool fails_at_open;
    } cases[] = {
        {"empty file", {uint8_t(0)}, "", true},
        {"shorter than a block", std::vector<uint8_t>(8, 1), "", true},
        {"not a multiple of 16", std::vector<uint8_t>(20, 1), "", true},
        {"unknown type", {}, std::string("tree 5\0hello", 12), true},
        {"leading zero size", {}, std::string("blob 05\0hello", 13), true},
        {"no space", {}, std::string("blob5\0hello", 11), true},
        {"size with a letter", {}, std::string("blob 5x\0hello", 13), true},
        {"no NUL in 32 bytes", {}, std::string(40, 'b'), true},
    };
    for (auto &c : cases) {
        // An empty plain selects the raw bytes in file. There a one-byte vector stands for a file
        // of length zero.
        if (c.plain.empty()) {
            auto file = c.file;
            if (file.size() == 1)
                file.clear();
            std::filesystem::create_directories(
                std::filesystem::path(object_path(id)).parent_path());
            test::write_host_file(object_path(id), file);
        } else {
            write_foreign_object(bytes(c.plain));
        }
        object_reader r;
        EXPECT_EQ(r.open(id), -1) << c.what;
        EXPECT_NE(errno, 0) << c.what;
    }

    // Encrypted for another vault (different master key material).
    write_foreign_object(bytes(good));
    uint8_t saved[20];
    memcpy(saved, vault.master, 20);
    // The object was encrypted before this change, so open now derives a different key and must
    // report EACCES. The master key is put back afterwards because the cases below need it.
    vault.master[0] ^= 1;
    {
        object_reader r;
        EXPECT_EQ(r.open(id), -1);
        EXPECT_EQ(errno, EACCES);
    }
    memcpy(vault.master, saved, 20);

    // Damage further in: open works, reading fails.
    std::string big(300000, 'x');
    for (size_t i = 0; i < big.size(); i++)
        big[i] = static_cast<char>(i * i >> 5);
    write_foreign_object(bytes(std::string("blob 300000\0", 12) + big));
    auto file = test::read_host_file(object_path(id));
    // A truncated object opens and fails while reading; a flipped byte may
    // already fail the open, depending on how far the inflater reads ahead.
    for (const char *damage : {"flip", "truncate"}) {
        // Cutting 32 bytes keeps the length a multiple of 16, so the size check at open still
        // passes. Padding is at most 15 bytes, so at least 17 of those cut belong to the zlib
        // stream, its checksum among them.
        auto bad = file;
        if (std::string(damage) == "flip")
            bad[bad.size() / 2] ^= 0x40;
        else
            bad.resize(bad.size() - 32);
        test::write_host_file(object_path(id), bad);
        object_reader r;
        if (r.open(id) < 0) {
            EXPECT_EQ(std::string(damage), "flip");
            EXPECT_EQ(errno, EACCES);
            continue;
        }
        std::string sink(big.size() + 100, '\0');
        long long k = 0, total = 0;
        while ((k = r.read(sink.data(), 8192)) > 0)
            total += k;
        // Damage has to end in -1; a 0 here would pass off a shortened file as complete.
        EXPECT_EQ(k, -1) << damage;
        EXPECT_EQ(errno, EACCES);
        EXPECT_EQ(r.read(sink.data(), 10), -1) << "failed state sticks";
    }
}

TEST_F(ObjectFormat, MakeUniqueCountsUpAndDeleteRemovesEmptyFanout) {
    uint8_t a[20], b[20];
    memcpy(a, id, 20);
    std::string first = make_unique(a);
    EXPECT_EQ(0, memcmp(a, id, 20)) << "a free path keeps the id";
    // The comma operator creates the parent folder before the path is used to write the file.
    test::write_host_file(
        (std::filesystem::create_directories(std::filesystem::path(first).parent_path()), first),
        std::string("x"));
    memcpy(b, id, 20);
    std::string second = make_unique(b);
    EXPECT_NE(first, second);
    EXPECT_EQ(0, memcmp(b, id, 16));
    uint32_t ca, cb;
    memcpy(&ca, id + 16, 4);
    memcpy(&cb, b + 16, 4);
    // The last four id bytes act as a little-endian counter: ff 00 00 00 is followed by 00 01 00
    // 00. The first 16 stay as hashed.
    EXPECT_EQ(le32toh(cb), le32toh(ca) + 1);

    // The writer picks its name the same way, in one step.
    uint8_t c[20];
    memcpy(c, id, 20);
    object_writer w;
    // make_unique chose the second path without creating a file there, so the writer finds it free
    // and arrives at the same id.
    ASSERT_EQ(w.start(c, 0), 0);
    EXPECT_EQ(w.path, second);
    EXPECT_EQ(0, memcmp(b, c, 20));
    ASSERT_EQ(w.finish(), 0);
    ASSERT_EQ(delete_object(c), 0);

    // The first object is now the last one in its folder, as both ids share their first byte.
    // Deleting it takes the folder too, but not the vault directory.
    ASSERT_EQ(delete_object(a), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(first).parent_path()));
    EXPECT_TRUE(std::filesystem::exists(vault_dir()));
}

} // namespace
