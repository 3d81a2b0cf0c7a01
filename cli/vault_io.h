// Streaming file contents into and out of the vault.
#ifndef CLI_VAULT_IO_H
#define CLI_VAULT_IO_H

#include <cstdint>
#include <functional>
#include <string>

#include "progress.h"

// Writes size bytes read from the computer file descriptor src into the
// vault file at path (created or replaced). On failure the partial vault
// file is removed, why says what went wrong, and the result is -1.
int write_vault_file(const std::string &path, int src, uint64_t size, progress_bar &bar,
                     std::string &why);

// Reads the vault file at path, which holds size bytes, and hands the bytes
// to sink (which returns -1 with errno on failure). A file that ends before
// size is damaged. -1 with why on failure.
int read_vault_file(const std::string &path, uint64_t size,
                    const std::function<int(const char *, size_t)> &sink, progress_bar &bar,
                    std::string &why);

#endif
