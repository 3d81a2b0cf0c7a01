// What the program puts on the clipboard and in drags, and takes back:
// its own records of vault entries ("protectArea.to.protectArea" and the
// others), each offer marked with this run's token and the drive it came
// from, so that records of another run, another program or another drive
// name nothing here. (Other programs' files: os::ReadDesktopFiles.)
#ifndef MAC_CORE_PASTE_MODEL_H
#define MAC_CORE_PASTE_MODEL_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protect_file_wrapper.h"

namespace mac {

// Copy and cut: the selected vault entries.
inline constexpr const char *kProtectToProtect = "protectArea.to.protectArea";
// Vault rows dragged out (the computer table takes them: a save).
inline constexpr const char *kComputerToProtect = "computerArea.to.protectArea";
// Vault rows dragged within the vault (a folder row takes them: a move).
inline constexpr const char *kDragProtectToProtect = "dragProtectArea.to.protectArea";
// Computer rows dragged out (the vault views take them: an add).
inline constexpr const char *kProtectToComputer = "protectArea.to.computerArea";

struct PasteRecord {
    bool isDir = false;
    std::string path; // a vault entry's full path, or a computer path
    bool isCopy = true;
    bool operator==(const PasteRecord &) const = default;
};

// This run's token, made once.
const std::string &RunToken();

// The offer's content: token, drive, then one record a line.
std::string EncodeRecords(const std::string &token, const std::string &drive,
                          const std::vector<PasteRecord> &records);
// The records of content when it carries token and drive; nothing for
// another run's, another drive's or damaged content.
std::optional<std::vector<PasteRecord>>
DecodeRecords(std::string_view content, const std::string &token, const std::string &drive);

// The records of the selection (isCopy for copy, false for cut).
std::vector<PasteRecord> RecordsOf(const std::vector<ProtectWrapperPtr> &selected, bool isCopy);
// The tree entries the records name, each the first whose full path and
// folder flag match (files before folders, as the tree lists them);
// records without a match are dropped.
std::vector<ProtectWrapperPtr> FindRecords(const ProtectWrapperPtr &container,
                                           const std::vector<PasteRecord> &records);

} // namespace mac

#endif
