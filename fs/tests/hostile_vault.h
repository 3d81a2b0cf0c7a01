// Vaults that no writer makes, for the tests of what the programs do with
// hostile or damaged ones: folder indexes are edited through the core's own
// index functions, so that an entry may carry any name, duplicate another
// name, name any folder's index or claim any size.
#ifndef FS_TESTS_HOSTILE_VAULT_H
#define FS_TESTS_HOSTILE_VAULT_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct raw_entry {
    std::string folder; // vault folder that gets the entry ("" the root)
    std::string name;   // any bytes; a folder entry without its '/'
    bool dir = false;
    std::string copy_of; // vault path whose id, size and time the entry takes
};

// Adds the entries to the vault on drive (not mounted by anyone else),
// each sorted in beside names equal to it apart from case.
void add_raw_entries(const std::string &drive, const std::string &password,
                     const std::vector<raw_entry> &entries);

// Changes the size an entry claims for its file.
void set_entry_size(const std::string &drive, const std::string &password, const std::string &path,
                    uint64_t size);

#endif
