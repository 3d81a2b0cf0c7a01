#!/usr/bin/env bash
# Backup, restore and format, under X (xvfb-run), driven through the
# automation probe: no backups yet (an empty list) -> set the backup location and count -> back up -> quit ->
# change a file with the tool -> restore the backup (five pages) -> login
# page -> quit: the tool reads the old file and the settings the window
# wrote -> format -> the program closes -> the next start shows the
# agreement page. Screenshots stay in the output folder.
#
#   journey_backup.sh <corvane-vaultline> <vaultline> <screenshot> <fixtures> <output folder>
set -euo pipefail
app=$1 tool=$2 shot=$3 fixtures=$4 out=$5
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/journey-backup-XXXXXX")
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME/Documents" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'XDG_DOCUMENTS_DIR="$HOME/Documents"\n' >"$XDG_CONFIG_HOME/user-dirs.dirs"
unset LANGUAGE LC_ALL LC_MESSAGES
export LANG=C.UTF-8
export PROBE=$work/probe.txt CORVANE_UI_PROBE=$work/probe.txt
. "$here/probe_lib.sh"

drive=$work/drive
mkdir -p "$drive"
cp -r "$fixtures/vault-basic/.CorvaneVaultline" "$drive/"
password='correct horse'
printf '%s\n' "$password" >"$work/password"
backups=$HOME/Documents/CorvaneVaultline
snap() { sleep 0.3; "$shot" "$out/$1.png"; }
fail() { echo "FAIL: $*" >&2; probe_dump; exit 1; }
start() {
    rm -f "$PROBE"
    "$app" --drive "$drive" &
    pid=$!
    pids+=("$pid")
}
ended() { # PID: waits up to 10 s for the process to end
    local i
    for i in $(seq 200); do
        kill -0 "$1" 2>/dev/null || { wait "$1" || true; return 0; }
        sleep 0.05
    done
    fail "the program did not end"
}
login() {
    click edtPwdHint
    xdotool type --delay 20 "$password"
    click btnLogin
    wait_for btnLock
}
tools() { # ITEM
    click btnTool
    click_row_text listMenu "$1"
}
vault_cat() { "$tool" cat "$drive" "$1" --password-file "$work/password"; }
config_get() { "$tool" config "$drive" get "$1" --password-file "$work/password"; }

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

echo "== the backup location: 7 copies kept, retention on"
tools "Back up locations"
wait_for txtCount "5"
snap 01-position
click btnUp
click btnUp
expect_text txtCount "7"
click optAutoRecover
click btnOK
wait_gone txtCount

echo "== back up"
tools "Backup Data"
for _ in $(seq 200); do [ -f "$backups/Backup_0/.CorvaneVaultline/index" ] && break; sleep 0.05; done
[ -d "$backups/Backup_0" ] || fail "no backup slot was made"
ls "$backups" | grep -v '^Backup_0$' && fail "something beside the slot was left"
click btnClose
ended "$pid"
[ "$(config_get back.number)" = 7 ] || fail "back.number: $(config_get back.number)"
[ "$(config_get auto.backup)" = yes ] || fail "auto.backup: $(config_get auto.backup)"

echo "== change a file with the tool"
old=$(vault_cat hello.txt)
printf 'changed after the backup\n' >"$work/hello.txt"
"$tool" add "$drive" "$work/hello.txt" --overwrite --password-file "$work/password" >/dev/null
[ "$(vault_cat hello.txt)" != "$old" ] || fail "the tool did not change the file"
"$tool" config "$drive" set back.number 3 --password-file "$work/password"

echo "== restore the backup"
start
login
restore_to_list
click_row listFile 0
for _ in $(seq 100); do is_enabled btnPage2Next && break; sleep 0.05; done
snap 02-backups
click btnPage2Next
click btnPage3Recover
expect_text txtPage5Title "Data Recovery Successful!"
snap 03-restored
click btnPage5OK
wait_for edtPwdHint "Please Enter Password"
is_shown btnLock && fail "the lock button stays after the restore"
login
click btnClose
ended "$pid"
[ "$(vault_cat hello.txt)" = "$old" ] || fail "hello.txt was not restored"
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
click btnClose
ended "$pid"
echo "journey passed; screenshots in $out"
