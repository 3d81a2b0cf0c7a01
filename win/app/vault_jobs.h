// Backup and restore as jobs of the one runner (job_unit.h), so they show
// their progress, can be cancelled, and are refused while another job runs
// like every other job. Each runs the library's numbered steps (backup/) on
// the runner's worker and tells its report: the percentage as the copy
// goes, then Finished or Failed. Neither asks a question.
//
// How they end:
// - done: Finished; notDeleted names folders of ours that could not be
//   deleted afterwards (the next backup, restore or format tries again);
// - cancelled at any step before the copy replaces anything: Finished with
//   cancelled; every slot and the vault are as they were;
// - a full disk: a backup tells DiskFull (804) and finishes with diskFull
//   and cancelled, as a transfer stopped by a full drive does; a restore
//   fails, since the vault was not recovered;
// - any other failure: Failed, with the folder at fault and errno; nothing
//   changed.
// A backup that retention allows no slot finishes having done nothing.
#ifndef WIN_APP_VAULT_JOBS_H
#define WIN_APP_VAULT_JOBS_H

#include <functional>
#include <string>

#include "backup/backup_slots.h"
#include "job_unit.h"

// A copy of vaultFolder into the slot of base that retention chooses. With
// checkFirst, the vault the core has mounted and logged in to is checked
// first as 'vaultline check' does (backup/vault_check.h): a damaged one
// fails ("the vault is damaged", EIO) with every slot as it was, so that
// copies of it never push good backups out.
JobUnitPtr MakeBackupJob(std::string vaultFolder, std::string base, BackupRetention retention,
                         bool checkFirst = false);

// The vault folder of drive replaced by backupCopy (a slot's BackupCopyIn);
// releaseCore lets the program's storage core go of the vault before the
// swap, on the worker (RestoreVault).
JobUnitPtr MakeRestoreJob(std::string backupCopy, std::string drive,
                          std::function<void()> releaseCore);

#endif
