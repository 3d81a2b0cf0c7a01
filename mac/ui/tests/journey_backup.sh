#!/usr/bin/env bash
# corvane-usbenc's backups under X (xvfb-run), through the probe, on a copy
# of a fixture vault that the first program has backed up too: the settings
# dialog puts backups in the application-data folder and keeps 3 (its down
# button stops at 3); four backups a second apart leave three dated
# folders; a file renamed in the program comes back under its old name
# when the oldest backup is restored through the wizard and the user logs
# in again; a date-named folder without a root index is refused on the
# wizard's last page with the vault unchanged. The settings dialog and the
# wizard are shown in Chinese too. Afterwards the tool finds the four
# settings written, the language setting and the hint untouched, the vault
# sound, and the first program's backups as they were.
#
#   journey_backup.sh <corvane-usbenc> <vaultline> <screenshot> <fixtures> <output folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/journey_lib.sh" backup "$@"

drive=$work/drive
cp -r "$fixtures/vault-basic" "$drive"
printf 'correct horse\n' >"$work/password"
pw=(--password-file "$work/password")
"$tool" config "$drive" set language.type english "${pw[@]}" >/dev/null
theirs=$(dirname "$("$tool" backup "$drive" "${pw[@]}")")
[ -d "$theirs" ] || fail "the first program's backup folder is not where the tool said"
their_files() { (cd "$theirs" && find . -type f -exec md5sum {} + | sort); }
their_backups=$(their_files)
backups=$XDG_DATA_HOME/CorvaneUSBENC/Backup
details=XXProtectDetailListViewController
tools_menu() { # ITEM
    click mainItemSubFour
    click "$1"
}
dated() { find "$backups" -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort; }

start
wait_for loginBtn
log_in 'correct horse'

echo "== settings: application data, 3 kept"
tools_menu location
wait_for XXLocationSettingView
wait_enabled locationOkBtn 1
expect_text backupNumberLabel "5 backups"
click locationAppDataBtn
for i in 1 2 3; do click backupNumberDown; done
expect_text backupNumberLabel "3 backups"
click backupNumberUp
expect_text backupNumberLabel "4 backups"
click backupNumberDown
snap 01-settings-en
click locationOkBtn
text=$(dismiss_reminder)
[ "$text" = "The settings have been saved." ] || fail "the settings said '$text'"

echo "== four backups a second apart"
for i in 1 2 3 4; do
    tools_menu backupData
    text=$(dismiss_reminder)
    [ "$text" = "The backup is complete." ] || fail "backup $i said '$text'"
    [ "$i" = 4 ] || sleep 1.1
done
[ "$(dated | wc -l)" = 3 ] || fail "the backup folder holds: $(dated | tr '\n' '|')"
oldest=$(dated | head -1)
[ -f "$backups/$oldest/index" ] || fail "the backup holds no root index"

echo "== rename hello.txt, then restore the oldest backup"
double_click_row_text $details Vault
wait_rows $details "Docs|hello.txt|Ärger ü.txt|中文名.txt|zero.bin|"
click_row_text $details hello.txt
click mainItemSubTwo
click rename
wait_for inputField
click inputField
xdotool key ctrl+a
xdotool type --delay 30 "greeting"
click inputOkBtn
dismiss_reminder >/dev/null
wait_rows $details "Docs|greeting.txt|Ärger ü.txt|中文名.txt|zero.bin|"

tools_menu restoreData
wait_for rsumeNextBtn1
snap 02-wizard-intro-en
click rsumeNextBtn1
wait_for rsumeBackupList
wait_rows rsumeBackupList "$(dated | tr '\n' '|')"
wait_enabled rsumeNextBtn2 0
click rsumeReturnBtn2
wait_for rsumeNextBtn1
click rsumeNextBtn1
wait_for rsumeBackupList
click_row_text rsumeBackupList "$oldest"
wait_enabled rsumeNextBtn2 1
snap 03-wizard-list-en
click rsumeNextBtn2
wait_for rsumeRestoreBtn
snap 04-wizard-confirm-en
click rsumeRestoreBtn
wait_for rsumeFinishBtn
expect_text rsumeResultTitle "Restore complete"
snap 05-wizard-done-en
click rsumeFinishBtn
wait_for loginBtn
log_in 'correct horse'
double_click_row_text $details Vault
wait_rows $details "Docs|hello.txt|Ärger ü.txt|中文名.txt|zero.bin|"

echo "== a date-named folder without an index is refused"
fake="2001-01-01 00:00:00"
mkdir -p "$backups/$fake/ab"
printf 'no index here\n' >"$backups/$fake/ab/object"
cp -a "$drive/.CorvaneVaultline" "$work/vault-before"
tools_menu restoreData
click rsumeNextBtn1
wait_for rsumeBackupList
click_row_text rsumeBackupList "$fake"
click rsumeNextBtn2
click rsumeRestoreBtn
wait_for rsumeFinishBtn
expect_text rsumeResultTitle "Restore failed"
expect_text rsumeResultText "The chosen backup holds no vault. The vault is unchanged."
snap 06-wizard-refused-en
click rsumeFinishBtn
wait_gone rsumeFinishBtn
is_shown lockBtn || fail "a refused restore left the main page"
diff -r "$work/vault-before" "$drive/.CorvaneVaultline" >/dev/null || fail "the refused restore changed the vault"
ls "$drive" | grep -q restoring && fail "a staging folder was left on the drive"

echo "== Chinese"
click lockBtn
wait_for languageChooser
click languageChooser
click_row_text languageChooser "简体中文版" 2>/dev/null || xdotool key Up Return
log_in 'correct horse'
tools_menu location
wait_for XXLocationSettingView
wait_enabled locationOkBtn 1
expect_text backupNumberLabel "3个备份"
snap 07-settings-zh
click locationCancelBtn
wait_gone XXLocationSettingView
tools_menu restoreData
wait_for rsumeNextBtn1
snap 08-wizard-intro-zh
click rsumeNextBtn1
wait_for rsumeBackupList
click_row_text rsumeBackupList "$oldest"
snap 09-wizard-list-zh
click rsumeCancelBtn2
wait_gone rsumeBackupList
click mainItemSubOne
click exist
ended "$pid"
[ "$status" = 0 ] || fail "Exit ended with $status"

echo "== the vault as the tool sees it"
for pair in backup.location=appData auto.backup=yes back.number=3 fix.location=diskArea \
    language.type=english core.prompt=battery; do
    got=$("$tool" config "$drive" get "${pair%%=*}")
    [ "$got" = "${pair#*=}" ] || fail "${pair%%=*} is '$got', expected '${pair#*=}'"
done
listing=$("$tool" ls "$drive" --json "${pw[@]}")
grep -qF '"hello.txt"' <<<"$listing" || fail "hello.txt is not back: $listing"
! grep -qF 'greeting' <<<"$listing" || fail "the renamed file is still there: $listing"
"$tool" check "$drive" "${pw[@]}" >/dev/null || fail "the vault is not sound"
[ "$(their_files)" = "$their_backups" ] || fail "the first program's backups changed"
[ ! -e "$XDG_DATA_HOME/CorvaneVaultline" ] || fail "a backup went into the first program's layout"
echo "the journey passed"
