// The folders that backup, restore and format leave behind when a deletion
// after their work fails (a file held open, a permission changed) or when
// they are cut off: found again and removed by the next operation of the
// same kind.
//
// Only names this library makes count, and only real folders of those
// names (a file or a link so named was put there by someone else and
// stays). A folder that may still be the only copy of something stays too:
//
// - beside the slots (backup): "Backup_<n>.incomplete", an unfinished copy;
//   "Backup_<n>.replaced" (or "-<k>"), a replaced slot, only while
//   "Backup_<n>" exists: without it, a backup was cut off between its two
//   renames and the replaced slot is the only copy of that backup, which
//   PutBackReplacedSlots renames back into place;
// - beside the vault folder on the drive (restore, format): "<vault>.erasing"
//   (or "-<k>"), a formatted vault; "<vault>.previous" (or "-<k>") and
//   "<vault>.restoring", only while the vault folder exists: without it, a
//   restore was cut off between its two renames and they hold the vault.
#ifndef BACKUP_LEFTOVERS_H
#define BACKUP_LEFTOVERS_H

#include <string>
#include <vector>

namespace backup {

// Renames each replaced slot whose slot is missing back into place, so it
// counts as a backup again.
void PutBackReplacedSlots(const std::string &base);

// The leftovers beside the slots in base.
std::vector<std::string> FindSlotLeftovers(const std::string &base);

// The leftovers beside the vault folder of drive, as things stand now.
std::vector<std::string> FindDriveLeftovers(const std::string &drive);

// The real folders beside the vault folder of drive named "<vault><suffix>"
// (or "<vault><suffix>-<k>" when numbered).
std::vector<std::string> FoldersBesideVault(const std::string &drive, const std::string &suffix,
                                            bool numbered);

// Removes each of paths without following links; returns those still
// there.
std::vector<std::string> RemoveLeftovers(const std::vector<std::string> &paths);

} // namespace backup

#endif
