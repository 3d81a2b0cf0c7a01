// Objects: one chunk of a stored file, or the index of one folder, in a file
// named by a 20-byte id.
//
// Object path shape: "<vault dir>/hh/<38 hex>", hh being the first id byte
// in lower-case hex. A file-chunk object is
//   AES-256-CBC( zlib( "blob <size>\0" + data ) + zero padding to 16 )
// with the per-object key of vault.h; its length is a multiple of 16.
#ifndef FS_OBJECT_H
#define FS_OBJECT_H

#include <array>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "compress.h"
#include "crypto.h"
#include "host.h"
#include "stage_worker.h"

constexpr uint64_t chunk_size = 536870912; // bytes of a file per chunk object
constexpr size_t id_size = sha1_size;

enum object_type { OBJ_NONE = 0, OBJ_BLOB = 1, OBJ_DIRC = 2 };

using object_id = std::array<uint8_t, id_size>;

// The start of an object's plain stream: "<type> <size>\0", a known type
// name, one space, a decimal size without leading zeros running exactly to
// the NUL.
struct object_header {
    int type = OBJ_NONE;
    uint64_t size = 0;
    size_t length = 0; // bytes of the header, its NUL included
};
// Parses the header at the start of the first len plain bytes; false when
// they do not start with a valid one.
bool parse_object_header(const uint8_t *bytes, size_t len, object_header *out);

// SHA-1 of "<type name> <size>\0" followed by the lower-cased path.
void compute_id(std::string_view path, int type, uint64_t size, uint8_t id[id_size]);
std::string object_path(const uint8_t id[id_size]);
std::string id_hex(const uint8_t id[id_size]);
// Counts the id's last four bytes up until its path is free; returns the path.
std::string make_unique(uint8_t id[id_size]);
// Held shared by a reader from looking up an object's id in its folder
// until it has opened the object's file, so that the open happens outside
// tree_lock; deleting objects takes it exclusively. Without it, a file
// deleted in between would be reported missing, and a new object that took
// the freed name could be read in its place. Deleting happens under
// tree_lock, which a holder of this lock never waits for.
extern std::shared_mutex object_removal_lock;

// Removes the object file and its fan-out folder when that becomes empty.
int delete_object(const uint8_t id[id_size]);
// Removes many objects, several at a time (failures are left for the check
// to find as unreferenced objects).
void delete_objects(const std::vector<object_id> &ids);
// Creates a new file at an object path, making the fan-out folder on demand
// (*made_dir tells whether it did).
int create_object_file(const std::string &path, bool *made_dir = nullptr);
// Creates the object file of the first free path counting up from id (as
// make_unique does, in one host call when the name is free); sets *path and
// id to it and returns the descriptor, or -1 with errno.
int create_unique_object(uint8_t id[id_size], std::string *path, bool *made_dir);
// Flushes the name of a new file at path (and of its folder, if made).
int sync_new_file_names(const std::string &path, bool made_dir);

// Streams one chunk into an object file.
//
// The last stage_size bytes given are held back, so that the stream ends
// with a piece marked final: fed as the header, the data and an empty final
// call, a small stream is cut into blocks that compress badly (a fifth
// larger at 16 KiB). A small object is thus compressed in one call.
// Compressed output collects in a 2 MiB buffer. Small objects are encrypted
// and written when they finish; once a megabyte has collected, a second
// thread encrypts and writes each full buffer while this one compresses into
// the other buffer.
struct object_writer {
    static constexpr size_t buffer_size = 2097152;
    static constexpr size_t hand_off_size = 1 << 20;
    static constexpr size_t stage_size = 65536;

    int fd = -1;
    std::string path;
    std::unique_ptr<deflater> z;
    aes_cbc cipher;
    std::unique_ptr<uint8_t[]> staged; // plain bytes not yet compressed, the stream's tail
    size_t staged_len = 0;
    std::unique_ptr<uint8_t[]> out; // compressed bytes not yet encrypted
    size_t out_len = 0;
    std::unique_ptr<uint8_t[]> spare; // the buffer the second thread works on
    std::unique_ptr<stage_worker> worker;
    bool made_dir = false; // the object's fan-out folder was created for it

    object_writer() = default;
    object_writer(const object_writer &) = delete;
    object_writer &operator=(const object_writer &) = delete;
    ~object_writer() { abort(); }

    // Creates the object file under the first free path counting up from id
    // (id is updated) and writes the header of a blob of header_size; on
    // failure nothing is left on the drive.
    int start(uint8_t id[id_size], uint64_t header_size);
    int write(const void *data, size_t n);
    // Ends the stream, pads, writes and closes the file; with durable set,
    // flushes it to the device first.
    int finish(bool durable = true);
    // Closes without finishing (the object stays incomplete).
    void abort();

  private:
    int pump(const uint8_t *data, size_t n, bool end);
    int hand_off();
    int flush_blocks(bool pad);
};

// Streams one chunk back out of an object file. Large objects are
// decrypted a slice ahead on a second thread while this one inflates.
struct object_reader {
    static constexpr size_t slice_size = 65536;
    static constexpr size_t big_slice_size = 1 << 20;
    static constexpr size_t pipeline_from = 8 << 20; // object length
    static constexpr size_t header_cap = 32;

    mapped_file map;
    size_t decrypted = 0; // bytes of the mapping decrypted so far
    size_t released = 0;  // bytes at the start of the mapping given back
    std::unique_ptr<uint8_t[]> slice;
    size_t slice_len = 0, slice_pos = 0;
    std::unique_ptr<uint8_t[]> ahead; // decrypted by the second thread
    size_t ahead_len = 0;
    std::unique_ptr<inflater> z;
    aes_cbc cipher;
    uint8_t header[header_cap];
    size_t header_fill = 0, header_used = 0;
    int type = OBJ_NONE;
    uint64_t size = 0;
    enum { READING, FINISHED, FAILED } state = READING;
    std::unique_ptr<stage_worker> worker; // last: it stops before the buffers go

    object_reader() = default;
    object_reader(const object_reader &) = delete;
    object_reader &operator=(const object_reader &) = delete;
    ~object_reader() {
        worker.reset();
        ::give_back(std::move(z));
        if (map.is_mapped()) { // the start of the mapping was given back while reading
            map.data += released;
            map.len -= released;
        }
    }

    // Opens the object and parses its header; -1 with errno (ENOENT missing,
    // EACCES damaged or wrong key).
    int open(const uint8_t id[id_size]);
    int open_path(const std::string &path);
    // The same for the object file at path already opened as fd (taken
    // over and closed): the file stays the one opened even if its name is
    // deleted or used again meanwhile.
    int open_fd(int fd, const std::string &path);
    // The same for the object's whole content, already read.
    int open_bytes(std::unique_ptr<unsigned char[]> bytes, size_t len, const std::string &path);
    // Bytes delivered, 0 at the end, -1 (EACCES) on damaged data.
    long long read(void *buf, size_t n);

  private:
    int start(const std::string &path); // once map holds the content
    int next_slice();
    void decrypt_ahead();
    void give_back();
};

#endif
