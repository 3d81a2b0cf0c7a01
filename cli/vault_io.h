// Streaming file contents into and out of the vault.
#ifndef CLI_VAULT_IO_H
#define CLI_VAULT_IO_H

#include <cstdint>
#include <functional>
#include <string>

#include "progress.h"

// Writes the computer file open as src, which measured size bytes, into
// the vault file at path (created or replaced). Returns 0 when stored; 1
// when stored but the file was written to in place meanwhile (its times
// moved); -1 when nothing was stored, with why (a file that became shorter
// or grew while it was read is not stored: its entry would claim bytes it
// does not have, or leave out bytes it has).
//
// A file that measures 0 bytes may still have content (files of /proc and
// /sys): it is read to its end, up to unsized_file_limit, and stored with
// what it held.
int write_vault_file(const std::string &path, int src, uint64_t size, progress_bar &bar,
                     std::string &why);
constexpr size_t unsized_file_limit = 16u << 20;

// Reads the vault file at path, which holds size bytes, and hands the bytes
// to sink (which returns -1 with errno on failure). The caller has found its
// entry. A file that ends before size, or whose stored data is not found, is
// damaged. -1 with why on failure.
int read_vault_file(const std::string &path, uint64_t size,
                    const std::function<int(const char *, size_t)> &sink, progress_bar &bar,
                    std::string &why);

#endif
