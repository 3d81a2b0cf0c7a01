#!/usr/bin/env bash
# Backup, restore and format, under X (xvfb-run), driven through the
# automation probe: no backups yet (an empty list) -> set the backup
# location and count (the tool reads them) -> back up -> change a file with
# the tool -> back up again -> change it again -> restore the FIRST backup
# (five pages) -> login page -> log in: the tool reads the first content and
# the settings the window wrote -> format -> the program closes -> the next
# start shows the agreement page -> a new vault with another password ->
# restore the old backup: it does not open with the new password, so the
# wizard asks; Cancel keeps the new vault, Restore Anyway restores it -> log
# in with the old password: every file of vault-basic reads back.
# Screenshots stay in the output folder.
#
#   journey_backup.sh <corvane-vaultline> <vaultline> <screenshot> <fixtures> <output folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/journey_lib.sh" backup "$@"
mkdir -p "$HOME/Documents"
printf 'XDG_DOCUMENTS_DIR="$HOME/Documents"\n' >"$XDG_CONFIG_HOME/user-dirs.dirs"

drive=$work/drive
mkdir -p "$drive"
cp -r "$fixtures/vault-basic/.CorvaneVaultline" "$drive/"
password='correct horse'
printf '%s\n' "$password" >"$work/password"
other_password='another password'
backups=$XDG_DATA_HOME/CorvaneVaultline # the window sets the location to application data
login_as() { # PASSWORD
    click edtPwdHint
    xdotool type --delay 20 "$1"
    click btnLogin
    wait_for btnLock
}
login() { login_as "$password"; }
tools() { # ITEM
    click btnTool
    click_row_text listMenu "$1"
}
vault_cat() { "$tool" cat "$drive" "$1" --password-file "$work/password"; }
config_get() { "$tool" config "$drive" get "$1" --password-file "$work/password"; }
change_hello() { # TEXT: the tool writes hello.txt anew
    mkdir -p "$work/new"
    printf '%s\n' "$1" >"$work/new/hello.txt"
    "$tool" add "$drive" "$work/new/hello.txt" --overwrite --password-file "$work/password" >/dev/null
    [ "$(vault_cat hello.txt)" = "$1" ] || fail "the tool did not change the file"
}
back_up() { # SLOT: Backup Data, then waits for that slot
    tools "Backup Data"
    for _ in $(seq 200); do [ -f "$backups/Backup_$1/.CorvaneVaultline/index" ] && break; sleep 0.05; done
    [ -d "$backups/Backup_$1" ] || fail "no backup slot Backup_$1 was made"
    ls "$backups" | grep -v '^Backup_[0-9]*$' && fail "something beside the slots was left"
    return 0
}
set_location_app_data() { # in the backup-location window
    tools "Back up locations"
    wait_for cbRecoverPos
    click cbRecoverPos
    click_row cbRecoverPos 1
}
choose_row() { # ROW: chooses that row of the list and starts the restore
    click_row listFile "$1"
    for _ in $(seq 100); do is_enabled btnPage2Next && break; sleep 0.05; done
    click btnPage2Next
    click btnPage3Recover
}
answer_question() { # BUTTON [SNAPSHOT]: the wizard's question about the backup, answered
    wait_for txtMsg
    case "$(text_of txtMsg)" in "The backup of "*) ;; *) fail "expected a question about the backup: $(text_of txtMsg)" ;; esac
    [ -n "${2:-}" ] && snap "$2"
    click "$1"
    wait_gone txtMsg
}
restore_row() { # ROW [SNAPSHOT [QUESTION]]: restores that row of the list, ending at the
    # login page; with QUESTION, the wizard asks first and is told Restore Anyway
    choose_row "$1"
    [ -n "${3:-}" ] && answer_question btnOK
    expect_text txtPage5Title "Data Recovery Successful!"
    [ -n "${2:-}" ] && snap "$2"
    click btnPage5OK
    wait_for edtPwdHint "Please Enter Password"
    is_shown btnLock && fail "the lock button stays after the restore"
    return 0
}

restore_to_list() { # opens the wizard and goes to the list of backups
    tools "Restore Data"
    wait_for cbPage1Vaults
    is_enabled btnPage1Next && fail "Next is enabled before the drive is chosen"
    click cbPage1Vaults
    click_row cbPage1Vaults 1
    for _ in $(seq 100); do is_enabled btnPage1Next && break; sleep 0.05; done
    click btnPage1Next
    wait_for listFile
    is_enabled btnPage2Next && fail "Next is enabled before a backup is chosen"
    return 0
}

echo "== no backups yet: the list is empty and Next stays disabled"
start
login
restore_to_list
[ -z "$(awk -F'\t' '$1 == "R" && $3 == "listFile"' "$PROBE")" ] || fail "the list shows rows"
click btnPage2Cancel
wait_gone listFile

echo "== the backup location: application data, 7 copies kept, retention on"
set_location_app_data
wait_for txtCount "5"
click btnUp
click btnUp
expect_text txtCount "7"
click optAutoRecover
snap 01-position
click btnOK
wait_gone txtCount

echo "== the first backup"
back_up 0
click btnClose
ended "$pid"
[ "$(config_get backup.location)" = appData ] || fail "backup.location: $(config_get backup.location)"
[ "$(config_get back.number)" = 7 ] || fail "back.number: $(config_get back.number)"
[ "$(config_get auto.backup)" = yes ] || fail "auto.backup: $(config_get auto.backup)"

echo "== change a file with the tool, then the second backup"
first=$(vault_cat hello.txt)
change_hello "changed before the second backup"
start
login
back_up 1
click btnClose
ended "$pid"
change_hello "changed after both backups"
"$tool" config "$drive" set back.number 3 --password-file "$work/password"

echo "== restore the first backup"
start
login
restore_to_list
[ "$(awk -F'\t' '$1 == "R" && $3 == "listFile"' "$PROBE" | wc -l)" = 2 ] || fail "the list does not show the two backups"
snap 02-backups
restore_row 0 03-restored
login
click btnClose
ended "$pid"
[ "$(vault_cat hello.txt)" = "$first" ] || fail "hello.txt is not the first backup's: $(vault_cat hello.txt)"
[ "$(config_get back.number)" = 7 ] || fail "the restored settings: back.number $(config_get back.number)"
ls -a "$drive" | grep -q 'CorvaneVaultline\.' && fail "a staging or old vault folder was left: $(ls -a "$drive")"

echo "== format"
start
login
tools "Format"
wait_for txtMsg
case "$(text_of txtMsg)" in WARNING:*) ;; *) fail "expected the format warning" ;; esac
snap 04-format-warning
click btnOK
expect_text txtMsg "Formatting is completed. The software window will now close."
click btnOK
ended "$pid"
[ -z "$(ls -A "$drive")" ] || fail "the drive still holds: $(ls -A "$drive")"
start
wait_for opnAccept
snap 05-after-format

echo "== a new vault with another password, then the old backup"
click opnAccept
for _ in $(seq 100); do is_enabled btnAgreementNext && break; sleep 0.05; done
click btnAgreementNext
wait_for edtConfirmPwd
type_into edtPwd "$other_password"
type_into edtConfirmPwd "$other_password"
for _ in $(seq 100); do is_enabled btnOK && break; sleep 0.05; done
click btnOK
wait_for edtPwdHint "Please Enter Password"
login_as "$other_password"
set_location_app_data # the new vault's settings start afresh
click btnOK
wait_gone txtCount
restore_to_list
choose_row 0
answer_question btnCancel 06-another-password-asked
expect_text txtPage5Title "Data Recovery Failed"
expect_text txtPage5Describe "The vault on the USB flash drive was not changed."
snap 07-not-changed
click btnPage5OK
wait_for edtPwdHint "Please Enter Password"
login_as "$other_password" # the new vault is still there
restore_to_list
restore_row 0 08-old-backup-restored asks
login_as "$password"
snap 09-old-vault
click btnClose
ended "$pid"
while IFS=$'\t' read -r path size sum; do
    if [ "$size" = folder ]; then
        "$tool" ls "$drive" "$path" --password-file "$work/password" >/dev/null ||
            fail "the folder $path is missing"
    else
        got=$("$tool" cat "$drive" "$path" --password-file "$work/password" | sha256sum | cut -d' ' -f1)
        [ "$got" = "$sum" ] || fail "$path does not read back as it was"
    fi
done <"$fixtures/vault-basic.expected"
echo "journey passed; screenshots in $out"
