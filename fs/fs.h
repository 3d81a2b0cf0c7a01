/*
 * The storage core of Corvane Vaultline: an encrypted vault in the hidden
 * folder ".CorvaneVaultline" at the root of a drive, used through a small
 * file-system-like interface.
 *
 * Calling order: fs_mount -> fs_mkfs (no vault yet) or fs_login -> file,
 * folder and configuration calls -> fs_umount.
 *
 * Conventions: vault paths are UTF-8, '/' (or '\') separated, relative to
 * the vault root ("" is the root); names compare without regard to ASCII
 * letter case. Failures return -1 (or NULL) and leave the reason in errno,
 * except where a function says otherwise.
 */
#ifndef FS_FS_H
#define FS_FS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One record of a directory snapshot: 808 bytes. */
typedef struct fs_dirent {
    uint8_t type; /* offset 0: 1 directory, 2 file */
    uint8_t pad_[7];
    uint64_t size;  /* offset 8 */
    int64_t time;   /* offset 16: seconds since 1970 */
    char name[784]; /* offset 24: NUL-terminated, no trailing '/' */
} fs_dirent;

#define FS_DIRENT_DIR 1
#define FS_DIRENT_FILE 2

/* A directory snapshot: count records after an 8-byte header. */
typedef struct fs_dir {
    int32_t count;
    int32_t cursor;
    fs_dirent entries[];
} fs_dir;

#define FS_MODE_READ 0
#define FS_MODE_WRITE 1

/* Attach to the drive whose root is drive_root (NULL: current directory).
 * 0: a vault exists; a positive errno value: mounted, but the vault root
 * index could not be queried (ENOENT: no vault yet); -1: failure. */
int fs_mount(const char *drive_root);
/* Detaches the vault. -1 (still detached) when batched changes could not be
 * written. */
int fs_umount(void);

/* The one-writer lock of the vault, which every program that opens the
 * vault takes: exclusive for anything that changes it (for the whole session
 * of a program that may change it at any time), shared for reading only. It
 * is an advisory lock (flock) on the vault directory itself, so no file is
 * added to the vault. Taken after fs_mount; fs_umount releases it.
 * FS_LOCK_WAIT waits for it; without, a lock held by another program fails at
 * once with EWOULDBLOCK and nothing changes. FS_LOCK_CREATE first creates the
 * vault directory when there is none (for fs_mkfs). Taking it again converts
 * the lock held (not atomically: another program may get it in between).
 * -1 with errno: EWOULDBLOCK busy, ENOENT no vault directory, EINVAL flags,
 * EBADF not mounted, or the host's error. */
#define FS_LOCK_SHARED 1
#define FS_LOCK_EXCLUSIVE 2
#define FS_LOCK_WAIT 4
#define FS_LOCK_CREATE 8
int fs_lock(int flags);
/* While the exclusive lock is held, a configuration lock file is the
 * leftover of a cut-off writer: fs_config_set replaces it. */
/* Releases the lock; 0 when none is held. */
int fs_unlock(void);

/* Accounts. fs_login and fs_chpwd return the root folder's entry count.
 * fs_chpwd notes the new hint in the configuration before it writes the new
 * root index, and refuses the change when it cannot: after a cut at any
 * point, fs_get_prompt gives the hint of the password that opens the vault,
 * and the next exclusive fs_lock (or fs_chpwd) puts that hint in place. */
int fs_mkfs(const char *password, const char *hint);
int fs_login(const char *password);
int fs_chpwd(const char *old_password, const char *new_password, const char *new_hint);
char *fs_get_prompt(void); /* caller frees */

/* Why the root index does not open with password, for telling a damaged
 * vault from a wrong password after fs_login failed (fs_login's own results
 * stay those above). FS_ROOT_DAMAGED when the bytes show that the password is
 * right or that no password could open them: a length no index can have, a
 * first block that decrypts to a valid header, or master key material that
 * matches the password; FS_ROOT_WRONG_PASSWORD when nothing says so (a
 * damaged first block looks the same as a wrong password). -1 with errno
 * when the root index cannot be read (ENOENT: there is none). */
enum { FS_ROOT_SOUND = 0, FS_ROOT_WRONG_PASSWORD = 1, FS_ROOT_DAMAGED = 2 };
int fs_diagnose_root(const char *password);

/* The identity of the logged-in vault's master key material: 20 bytes, a
 * one-way digest of it, the same for every copy of one vault whatever its
 * password has become, different for a vault made with another first
 * password. -1 with errno (EACCES: not logged in). */
int fs_key_id(uint8_t id[20]);

/* Configuration file. fs_config_get's result is freed by the caller.
 * fs_config_set returns one of FS_CONFIG_* (fs/fs_format.h): 0 done; 1
 * invalid key; 2 no section or no name; 3 the old file cannot be read; 4 the
 * new file cannot be written; 5 nothing to remove or the key occurs more than
 * once; -1 the lock file cannot be created. A NULL value removes the key. */
char *fs_config_get(const char *key);
int fs_config_set(const char *key, const char *value);

/* Files. mode FS_MODE_WRITE needs the total size that will be written. */
int fs_open(const char *path, int mode, uint64_t size);
int fs_read(int fd, void *buffer, int length);
int fs_write(int fd, const void *bytes, int length);
int fs_close(int fd);
int fs_fstat(int fd, uint64_t out[2]);
/* A positioned read of a file open for reading: up to length bytes at
 * offset, fewer only at the file's end (0 at and past it). Neither uses nor
 * moves the position fs_read goes on from. The first reads keep, about every
 * megabyte of the file, a point where inflating can start again (at most
 * 1,024 points of 32 KiB for the whole file, released by fs_close), so a
 * later read at any offset inflates at most from the point before it, and a
 * read where the last one ended goes on without a new start. -1 with errno
 * (EBADF not open for reading, EACCES damaged data). */
int fs_pread(int fd, void *buffer, int length, uint64_t offset);

/* Batched writing, for many small changes in a row. While on, changed
 * folder indexes stay in memory and fs_close skips flushing each file:
 * everything done so far reaches the drive together at fs_sync, when
 * batching is turned off, or at fs_umount. A change reported before then may
 * be lost if the drive is pulled, but nothing stored earlier is harmed. Off
 * by default: then every operation is on the drive when it returns.
 * A batch also declares that nothing else changes the vault meanwhile: a
 * folder index read or written during it is used again without checking
 * that its file on the drive is unchanged (which costs a host call per
 * folder level on every path looked up), so a batch suits many reads too.
 * Both return 0, or -1 with errno when the changes could not be written. */
int fs_set_batched(int on);
int fs_sync(void);

/* Reading many small files one after another: the core reads the stored
 * data of the files at paths ahead, in this order after those of earlier
 * calls, several requests at a time, so that the drive works while the
 * files before are decrypted. Any file may still be read in any order, or
 * not at all; each is read exactly as without this call. count 0 ends
 * reading ahead and frees its memory (it holds at most 1 MiB of data), as
 * fs_umount does. Where the system offers no way to read ahead, this does
 * nothing. 0, or -1 with errno. */
int fs_read_ahead(const char *const *paths, size_t count);

/* Paths. */
int fs_unlink(const char *path);
int fs_rename(const char *from, const char *to);
int fs_mkdir(const char *path);
int fs_rmdir(const char *path);
/* Sets the time a file's or folder's entry shows (seconds since 1970; a
 * file's is the time it was stored until set). The root has no entry:
 * EINVAL; ENOENT when there is no such entry. */
int fs_set_time(const char *path, int64_t time);

/* Listings. fs_readdir returns NULL with errno ENOENT at the end. A folder
 * whose index object is missing lists as empty; fs_folder_index_present tells
 * it from a really empty one: 1 the folder's index is on the drive, 0 it is
 * missing (the folder's contents are lost: every folder's index is written
 * before its entry), -1 with errno (ENOENT no such folder). */
fs_dir *fs_opendir(const char *path);
fs_dirent *fs_readdir(fs_dir *dir);
int fs_closedir(fs_dir *dir);
int fs_folder_index_present(const char *path);

/* The identity of the folder index a folder entry names: 20 bytes that two
 * paths share only when they reach the same index, which a sound vault never
 * does (a loop or a doubled entry in a damaged one). The root gives 20 zero
 * bytes. -1 with errno (ENOENT: no folder of that name). */
int fs_folder_id(const char *path, uint8_t id[20]);

/* Verification of the whole mounted, unlocked vault (read-only unless
 * FS_CHECK_CLEAN): every folder index decrypts and passes its checksum, every
 * object decrypts, inflates and has the size its entry declares, the chunk
 * entries of large files are complete. Objects no entry names and leftover
 * temporary or lock files are reported too.
 * A folder entry whose index object is missing is MISSING: a folder's index
 * is written before its entry, so the folder's contents are lost, not empty
 * (fs_opendir still lists it as empty).
 * With FS_CHECK_CLEAN, and only when nothing is damaged or missing (an
 * object no entry names may then be the data of a lost folder), unreferenced
 * objects and leftover files are removed afterwards.
 * Returns the number of problems of kind DAMAGED or MISSING found (0: the
 * vault is sound), or -1 with errno when the check could not run. */
enum {
    FS_CHECK_DAMAGED = 1,      /* an index or object that does not read back */
    FS_CHECK_MISSING = 2,      /* an entry whose object or chunk is missing */
    FS_CHECK_UNREFERENCED = 3, /* an object no entry names */
    FS_CHECK_LEFTOVER = 4,     /* a temporary or lock file left by an interrupted write */
    FS_CHECK_REMOVED = 5       /* with FS_CHECK_CLEAN: an item that was removed */
};
#define FS_CHECK_CLEAN 1

typedef struct fs_check_callbacks {
    /* kind: FS_CHECK_*; item: the vault path of the file or folder, or the
     * host path of a file in the vault directory; detail: plain words. */
    void (*problem)(void *ctx, int kind, const char *item, const char *detail);
    /* bytes of objects verified so far, of total. */
    void (*progress)(void *ctx, uint64_t done, uint64_t total);
    void *ctx;
} fs_check_callbacks;

int fs_check(int flags, const fs_check_callbacks *callbacks);

#ifdef __cplusplus
}
#endif

#endif
