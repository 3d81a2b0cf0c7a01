/*
 * Helpers on top of the `host` table that finish what a single call leaves open: short writes,
 * interrupted calls, results of unknown size, and cleanup that must not disturb errno. A
 * mapped_file keeps its bytes either in `owned` or in a mapping, and release() tells the two apart
 * by `owned`, so both ways of filling it release the old content first.
 */
#include "host.h"

#include <cerrno>
#include <cstring>

int host_open_read(const char *path) {
    return host.open(path, O_RDONLY | O_CLOEXEC, 0);
}

int write_all(int fd, const void *buf, size_t n) {
    const char *p = static_cast<const char *>(buf);
    while (n) {
        ssize_t w = host.write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (w == 0) {
            errno = ENOSPC;
            return -1;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return 0;
}

int host_sync_dir(const char *dir) {
    int fd = host.open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int r = host.fsync(fd);
    int saved = errno;
    host.close(fd);
    errno = saved;
    return r;
}

int mapped_file::map(int fd) {
    release();
    struct stat st;
    if (host.fstat(fd, &st) < 0)
        return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = EBADF;
        return -1;
    }
    if (st.st_size == 0)
        return 0;
    if (static_cast<uint64_t>(st.st_size) > SIZE_MAX) {
        errno = EFBIG;
        return -1;
    }
    size_t size = static_cast<size_t>(st.st_size);
    // The limit is inclusive: a file of exactly 1048576 bytes is read, one byte more is mapped.
    if (size <= read_up_to) {
        std::unique_ptr<unsigned char[]> buf(new unsigned char[size]);
        size_t got = 0;
        while (got < size) {
            ssize_t n = host.read(fd, buf.get() + got, size - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return -1;
            if (n == 0)
                break; // the file shrank: what is there
            got += static_cast<size_t>(n);
        }
        // The members are set only after the loop, so a failed read frees buf and leaves the
        // object empty.
        owned = std::move(buf);
        data = owned.get();
        len = got;
        return 0;
    }
    void *p = host.map(fd, size);
    if (!p)
        return -1;
    data = static_cast<const unsigned char *>(p);
    len = static_cast<size_t>(st.st_size);
    return 0;
}

void mapped_file::adopt(std::unique_ptr<unsigned char[]> bytes, size_t n) {
    release();
    owned = std::move(bytes);
    data = owned.get();
    len = n;
}

void mapped_file::release() {
    if (owned) {
        owned.reset();
    } else if (data) {
        int saved = errno;
        host.unmap(const_cast<unsigned char *>(data), len);
        errno = saved;
    }
    data = nullptr;
    len = 0;
}

void fd_holder::reset(int f) {
    if (fd >= 0) {
        // Destructors come through here on error paths, where errno still holds the cause the
        // caller will look at.
        int saved = errno;
        host.close(fd);
        errno = saved;
    }
    fd = f;
}

int strbuf_getcwd(strbuf *sb) {
    // size counts the room after sb->len. It doubles from 128, and EACCES is retried at 128, 256
    // and 512 but is final from 1024 on.
    size_t size = 128;
    for (;;) {
        strbuf_reserve(sb, size);
        if (host.getcwd(sb->buf + sb->len, size)) {
            strbuf_setlen(sb, sb->len + strlen(sb->buf + sb->len));
            return 0;
        }
        // Some hosts answer EACCES instead of ERANGE while the buffer is small.
        if (errno != ERANGE && !(errno == EACCES && size < 1024))
            return -1;
        size *= 2;
    }
}

int strbuf_readlink(strbuf *sb, const char *path, size_t hint) {
    size_t size = hint < 32 ? 32 : hint;
    while (size < 2048) {
        strbuf_reserve(sb, size);
        ssize_t n = host.readlink(path, sb->buf + sb->len, size);
        if (n < 0)
            return -1;
        // readlink cuts a long target silently, so n == size may be a truncated result and is
        // retried with twice the room. A hint of 0 tries 32, 64 and so on up to 1024.
        if (static_cast<size_t>(n) < size) {
            strbuf_setlen(sb, sb->len + n);
            return 0;
        }
        size *= 2;
    }
    errno = ENAMETOOLONG;
    return -1;
}
