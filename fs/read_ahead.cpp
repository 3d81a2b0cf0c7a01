#include "read_ahead.h"

#include <liburing.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <unistd.h>
#include <unordered_map>

#include "host.h"

namespace {

// Requests in flight at once, and the bytes read and not yet taken: enough
// to keep a disk busy, small beside the memory of a program.
constexpr unsigned depth = 64;
constexpr size_t most_held = size_t(1) << 20;
// A read-ahead object this far behind the last one taken was skipped by
// the readers (a file that failed before it was read): its memory is freed.
constexpr size_t left_behind = 4 * depth;

enum class state { waiting, opening, reading, ready, failed, skipped };

} // namespace

struct read_ahead_entry {
    read_ahead_item item;
    state st = state::waiting;
    bool claimed = false;    // a reader has it: it no longer depends on removals
    uint64_t generation = 0; // of the removals, when the object was opened
    int fd = -1;
    std::unique_ptr<unsigned char[]> bytes;
    size_t len = 0;
};

namespace {

struct id_hash {
    size_t operator()(const object_id &id) const {
        size_t h;
        memcpy(&h, id.data(), sizeof h); // ids are SHA-1 digests
        return h;
    }
};

struct read_ahead_state {
    std::mutex lock;
    std::condition_variable changed;
    // Shared with the claims, which outlive a stop.
    std::vector<std::shared_ptr<read_ahead_entry>> entries;
    std::unordered_map<object_id, size_t, id_hash> where;
    uint64_t generation = 0; // counts read_ahead_forget calls
    size_t held = 0;         // bytes of buffers reading or ready
    size_t passed = 0;       // one past the furthest entry the readers reached
    size_t swept = 0;        // entries before it were freed when left behind
    size_t next = 0;         // the worker goes on from here
    bool stopping = false;
    bool running = false; // a worker reads, or will look at the list again
    bool no_ring = false; // io_uring is missing: nothing is read ahead
    std::mutex control;   // one caller at a time starts, stops or waits for the worker
    std::thread worker;
};

// Never destroyed: a worker may still run while the program exits.
read_ahead_state &ahead = *new read_ahead_state;

size_t buffer_size(const read_ahead_entry &e) {
    return e.item.most + 1; // one byte more tells an object larger than its bound
}

void drop(read_ahead_entry &e, state st) {
    if (e.bytes)
        ahead.held -= buffer_size(e);
    e.bytes.reset();
    e.len = 0;
    e.st = st;
}

// Frees what the readers went past without claiming.
void drop_left_behind() {
    size_t end = ahead.passed > left_behind ? ahead.passed - left_behind : 0;
    for (size_t &i = ahead.swept; i < end; i++) {
        read_ahead_entry &e = *ahead.entries[i];
        if (e.st == state::ready && !e.claimed)
            drop(e, state::skipped);
    }
}

enum class started { none, without_read, read };

// Opens the next waiting entry at or after *next and hands its read to the
// ring. Called with the lock held; opening happens without it, under
// object_removal_lock like any reader's open.
started start_one(std::unique_lock<std::mutex> &l, io_uring *ring, size_t *next) {
    while (*next < ahead.entries.size() && ahead.entries[*next]->st != state::waiting)
        ++*next;
    if (*next >= ahead.entries.size() || ahead.stopping)
        return started::none;
    std::shared_ptr<read_ahead_entry> e = ahead.entries[*next];
    size_t size = buffer_size(*e);
    if (ahead.held + size > most_held) {
        drop_left_behind();
        if (ahead.held + size > most_held)
            return started::none;
    }
    ++*next;
    e->st = state::opening;
    ahead.held += size;
    l.unlock();
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[size]);
    int fd = -1;
    uint64_t generation;
    {
        std::shared_lock<std::shared_mutex> no_removal(object_removal_lock);
        {
            std::lock_guard<std::mutex> g(ahead.lock);
            generation = ahead.generation;
        }
        if (bytes)
            fd = host_open_read(object_path(e->item.id.data()).c_str());
    }
    l.lock();
    e->generation = generation;
    if (fd < 0) {
        ahead.held -= size;
        e->st = state::failed; // the reader's own open reports why
        return started::without_read;
    }
    e->st = state::reading;
    e->fd = fd;
    e->bytes = std::move(bytes);
    io_uring_sqe *sqe = io_uring_get_sqe(ring);
    io_uring_prep_read(sqe, fd, e->bytes.get(), static_cast<unsigned>(size), 0);
    io_uring_sqe_set_data64(sqe, *next - 1);
    return started::read;
}

void finish(const io_uring_cqe *cqe) {
    read_ahead_entry &e = *ahead.entries[io_uring_cqe_get_data64(cqe)];
    close(e.fd);
    e.fd = -1;
    bool whole = cqe->res >= 0 && static_cast<size_t>(cqe->res) < buffer_size(e);
    if (whole && (e.claimed || e.generation == ahead.generation)) {
        e.len = static_cast<size_t>(cqe->res);
        e.st = state::ready;
    } else {
        drop(e, state::failed);
    }
}

// Called and left with the lock held.
void work(std::unique_lock<std::mutex> &l, io_uring *ring) {
    size_t &next = ahead.next;
    unsigned in_flight = 0;
    for (;;) {
        for (started s; in_flight < depth && (s = start_one(l, ring, &next)) != started::none;)
            in_flight += s == started::read;
        if (in_flight == 0) {
            if (ahead.stopping || next >= ahead.entries.size())
                break;
            ahead.changed.wait(l); // for readers to take what is held
            continue;
        }
        l.unlock();
        int r = io_uring_submit_and_wait(ring, 1);
        l.lock();
        io_uring_cqe *cqe;
        unsigned head, seen = 0;
        io_uring_for_each_cqe(ring, head, cqe) {
            finish(cqe);
            seen++;
        }
        io_uring_cq_advance(ring, seen);
        in_flight -= seen;
        ahead.changed.notify_all();
        if (r < 0 && r != -EINTR && seen == 0) {
            if (in_flight > io_uring_sq_ready(ring)) {
                l.unlock(); // the kernel has some: they complete all the same
                io_uring_wait_cqe(ring, &cqe);
                l.lock();
                continue;
            }
            // Nothing handed in reached the kernel, and nothing can: the
            // readers read for themselves.
            for (auto &e : ahead.entries)
                if (e->st == state::reading) {
                    close(e->fd);
                    e->fd = -1;
                    drop(*e, state::failed);
                }
            break;
        }
    }
    // Stopped or failed: whatever was not started is read by the readers
    // themselves.
    for (auto &e : ahead.entries)
        if (e->st == state::waiting && (ahead.stopping || next < ahead.entries.size()))
            e->st = state::skipped;
    ahead.changed.notify_all();
}

void run_worker() {
    io_uring ring;
    bool have_ring = io_uring_queue_init(depth, &ring, 0) == 0;
    std::unique_lock<std::mutex> l(ahead.lock);
    if (have_ring) {
        work(l, &ring);
    } else {
        ahead.no_ring = true; // nothing is read ahead here
        for (auto &e : ahead.entries)
            if (e->st == state::waiting)
                e->st = state::skipped;
    }
    ahead.running = false; // decided with the lock held: an addition starts another
    l.unlock();
    if (have_ring)
        io_uring_queue_exit(&ring);
}

} // namespace

void read_ahead_add(std::vector<read_ahead_item> items) {
    std::lock_guard<std::mutex> control(ahead.control);
    std::unique_lock<std::mutex> l(ahead.lock);
    size_t before = ahead.entries.size();
    for (const read_ahead_item &item : items) {
        if (ahead.where.count(item.id))
            continue;
        ahead.where.emplace(item.id, ahead.entries.size());
        ahead.entries.push_back(std::make_shared<read_ahead_entry>());
        ahead.entries.back()->item = item;
    }
    if (ahead.entries.size() == before || ahead.no_ring)
        return;
    if (ahead.running) {
        ahead.changed.notify_all(); // more to read
        return;
    }
    l.unlock();
    if (ahead.worker.joinable())
        ahead.worker.join(); // it has ended, or is about to
    l.lock();
    try {
        ahead.worker = std::thread(run_worker);
        ahead.running = true;
    } catch (const std::system_error &) {
        for (size_t i = before; i < ahead.entries.size(); i++)
            ahead.entries[i]->st = state::skipped; // no thread: read as usual
    }
}

void read_ahead_stop() {
    std::lock_guard<std::mutex> control(ahead.control);
    {
        std::lock_guard<std::mutex> g(ahead.lock);
        ahead.stopping = true;
    }
    ahead.changed.notify_all();
    if (ahead.worker.joinable())
        ahead.worker.join();
    std::lock_guard<std::mutex> g(ahead.lock);
    for (auto &e : ahead.entries)
        if (!e->claimed)
            drop(*e, state::skipped); // a claimed one is freed by its reader
    ahead.entries.clear();
    ahead.where.clear();
    ahead.next = ahead.passed = ahead.swept = 0;
    ahead.stopping = ahead.no_ring = false;
}

void read_ahead_wait() {
    std::lock_guard<std::mutex> control(ahead.control);
    if (ahead.worker.joinable())
        ahead.worker.join(); // it ends once nothing is left to start
}

read_ahead_claim read_ahead_claim_object(const object_id &id) {
    std::lock_guard<std::mutex> g(ahead.lock);
    auto it = ahead.where.find(id);
    if (it == ahead.where.end())
        return nullptr;
    const std::shared_ptr<read_ahead_entry> &e = ahead.entries[it->second];
    ahead.passed = std::max(ahead.passed, it->second + 1);
    ahead.changed.notify_all(); // what the readers passed may be freed
    if (e->st == state::waiting)
        e->st = state::skipped; // read by the caller now: not worth reading
    if ((e->st != state::reading && e->st != state::ready) || e->claimed ||
        e->generation != ahead.generation)
        return nullptr;
    e->claimed = true;
    return e;
}

bool read_ahead_collect(const read_ahead_claim &claim, std::unique_ptr<unsigned char[]> *bytes,
                        size_t *len) {
    std::unique_lock<std::mutex> l(ahead.lock);
    ahead.changed.wait(l, [&] { return claim->st != state::reading; });
    if (claim->st != state::ready)
        return false;
    ahead.held -= buffer_size(*claim);
    *bytes = std::move(claim->bytes);
    *len = claim->len;
    claim->st = state::skipped;
    ahead.changed.notify_all(); // room to read further ahead
    return true;
}

void read_ahead_forget() {
    std::lock_guard<std::mutex> g(ahead.lock);
    ahead.generation++;
    for (auto &e : ahead.entries)
        if (e->st == state::ready && !e->claimed)
            drop(*e, state::failed);
    ahead.changed.notify_all();
}
