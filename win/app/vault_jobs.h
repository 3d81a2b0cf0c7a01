// Backup and restore as jobs of the one runner (job_unit.h), so they show
// their progress, can be cancelled, and are refused while another job runs
// like every other job. Each runs the library's numbered steps (backup/) on
// the runner's worker and tells its report: the percentage as the copy
// goes, then Finished or Failed. Only a restore asks a question: whether to
// go on with a backup its check doubts (RestoreAnyway).
//
// How they end:
// - done: Finished; notDeleted names folders of ours that could not be
//   deleted afterwards (the next backup, restore or format tries again);
// - cancelled at any step before the copy replaces anything: Finished with
//   cancelled; every slot and the vault are as they were;
// - a full disk: a backup tells DiskFull (804) and finishes with diskFull
//   and cancelled, as a transfer stopped by a full drive does; a restore
//   fails, since the vault was not recovered;
// - a restore the user did not confirm: Finished with cancelled; the vault
//   is as it was;
// - any other failure: Failed, with the folder at fault and errno; nothing
//   changed.
// A backup that retention allows no slot finishes having done nothing.
#ifndef WIN_APP_VAULT_JOBS_H
#define WIN_APP_VAULT_JOBS_H

#include <functional>
#include <string>

#include "app/job_unit.h"
#include "app/secret_text.h"
#include "backup/backup_slots.h"

namespace winapp {

// A copy of vaultFolder into the slot of base that retention chooses. With
// checkFirst, the vault the core has mounted and logged in to is checked
// first as 'vaultline check' does (backup/vault_check.h): a damaged one
// fails ("the vault is damaged", EIO) with every slot as it was, so that
// copies of it never push good backups out.
app::JobUnitPtr MakeBackupJob(std::string vaultFolder, std::string base,
                              backup::BackupRetention retention, bool checkFirst = false);

// The vault folder of drive replaced by backupCopy (a slot's BackupCopyIn),
// with the rules of 'vaultline restore':
// 1. While the program's core is still logged in, the vault's key id is
//    read (fs_key_id). The job then takes the vault's writer lock over from
//    the core (releaseCore lets the core go of it, on the worker) and holds
//    it to the end, so no other program starts on the vault meanwhile: the
//    core is let go even when nothing is replaced afterwards, and the
//    program logs in anew after any restore.
// 2. The backup is checked with password as 'vaultline check' does
//    (CheckVaultFolder; the first half of the percentages). A damaged one,
//    one that does not open with password, and one of another vault (other
//    keys) are each put to the report (RestoreAnyway); a refusal ends the
//    job cancelled with nothing changed. A folder that holds no vault, or a
//    check that could not run, fails.
// 3. The copy and the swap (RestoreVault; the second half): a backup that
//    opened with password must open in its place with it before the old
//    vault is deleted; otherwise the old vault is put back and the job
//    fails. One that did not open cannot be tried so: the password it was
//    made with opens it afterwards.
// password is copied into the job's own wiping holder.
app::JobUnitPtr MakeRestoreJob(std::string backupCopy, std::string drive,
                               std::function<void()> releaseCore, const app::SecretText &password);

} // namespace winapp

#endif
