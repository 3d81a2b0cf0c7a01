#!/usr/bin/env bash
# The computer pane and opening vault files in place, under X (xvfb-run),
# driven through the automation probe. The desktop's default application is
# a stand-in registered for this test's HOME only (a .desktop file and
# mimeapps.list): a script that records the path it was given and, for a
# .txt, appends a line to the file.
#
# log in -> the computer pane shows the home folder -> into Work -> rename a
# file (F2; a taken name is refused), delete a file and a link after the
# confirmation (what the link points to stays), a vanished file's
# double-click is told, a double-click starts one with the stand-in -> in
# the vault, a .txt opened in place is edited by the stand-in and written
# back; a picture is opened but not written back -> quit: no decrypted copy
# is left, and the tool sees the edit.
#
#   journey_computer.sh <corvane-vaultline> <vaultline> <screenshot> <fixtures> <output folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/journey_lib.sh" computer "$@"

wait_file_has() { # FILE TEXT: waits up to 20 s for a line of FILE to hold TEXT
    local i
    for i in $(seq 400); do
        grep -qF "$2" "$1" 2>/dev/null && return 0
        sleep 0.05
    done
    fail "$1 never held '$2'"
}
computer_has() { row_texts computerList | grep -qxF "$1"; }

echo "== the stand-in default application, for this HOME only"
opened=$work/opened.log
cat >"$work/stand-in.sh" <<SCRIPT
#!/bin/sh
echo "\$1" >>"$opened"
case "\$1" in *.txt) echo "edited by the stand-in" >>"\$1" ;; esac
SCRIPT
chmod +x "$work/stand-in.sh"
mkdir -p "$XDG_DATA_HOME/applications"
cat >"$XDG_DATA_HOME/applications/vl-stand-in.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Stand-in
Exec=$work/stand-in.sh %f
MimeType=text/plain;image/jpeg;
NoDisplay=true
DESKTOP
cat >"$XDG_CONFIG_HOME/mimeapps.list" <<MIME
[Default Applications]
text/plain=vl-stand-in.desktop
image/jpeg=vl-stand-in.desktop
MIME

echo "== a copy of vault-basic with a picture; files in the home folder"
drive=$work/drive
mkdir -p "$drive"
cp -r "$fixtures/vault-basic/.CorvaneVaultline" "$drive/"
printf '%s\n' 'correct horse' >"$work/password"
mkdir -p "$work/src"
printf '\377\330\377\340 a picture' >"$work/src/photo.jpg"
"$tool" add "$drive" "$work/src/photo.jpg" --password-file "$work/password" >/dev/null
"$tool" cat "$drive" hello.txt --password-file "$work/password" >"$work/hello-before.txt"
mkdir -p "$HOME/Work" "$work/outside"
printf 'alpha\n' >"$HOME/Work/alpha.txt"
printf 'beta\n' >"$HOME/Work/beta.txt"
printf 'gamma\n' >"$HOME/Work/gamma.txt"
printf 'keep\n' >"$work/outside/keep.txt"
ln -s "$work/outside" "$HOME/Work/outside-link"

echo "== log in: the computer pane shows the home folder"
"$app" --drive "$drive" &
pid=$!
pids+=("$pid")
wait_for edtPwdHint
click edtPwdHint
xdotool type --delay 20 "correct horse"
xdotool key Return
wait_for btnLock "Lock"
row_line computerList "Work" >/dev/null
snap 01-home-folder

echo "== into Work: rename and delete"
double_click_row_text computerList "Work"
row_line computerList "alpha.txt" >/dev/null
snap 02-work
click_row_text computerList "alpha.txt"
for _ in $(seq 100); do row_selected computerList "alpha.txt" && break; sleep 0.05; done
xdotool key F2
wait_for edtName "Please enter a new name"
type_into edtName "gamma"
click btnOK
expect_text txtMsg "File already exists"
snap 03-rename-taken
click btnOK
wait_gone txtMsg
[ "$(cat "$HOME/Work/gamma.txt")" = gamma ] || fail "gamma.txt was replaced"
click_row_text computerList "alpha.txt"
for _ in $(seq 100); do row_selected computerList "alpha.txt" && break; sleep 0.05; done
xdotool key F2
wait_for edtName "Please enter a new name"
type_into edtName "renamed"
click btnOK
row_line computerList "renamed.txt" >/dev/null
wait_row_gone computerList "alpha.txt"
[ -f "$HOME/Work/renamed.txt" ] || fail "renamed.txt is not on the computer"
click_row_text computerList "beta.txt"
for _ in $(seq 100); do row_selected computerList "beta.txt" && break; sleep 0.05; done
xdotool key Delete
expect_text txtMsg "Are you sure really want to delete the selected file(s)?"
snap 04-delete-confirm
click btnOK
wait_row_gone computerList "beta.txt"
[ -e "$HOME/Work/beta.txt" ] && fail "beta.txt is still on the computer"
click_row_text computerList "outside-link"
for _ in $(seq 100); do row_selected computerList "outside-link" && break; sleep 0.05; done
xdotool key Delete
expect_text txtMsg "Are you sure really want to delete the selected file(s)?"
click btnOK
wait_row_gone computerList "outside-link"
[ -f "$work/outside/keep.txt" ] || fail "deleting the link deleted what it points to"
snap 05-after-delete

echo "== a file that vanished before its double-click"
rm "$HOME/Work/renamed.txt"
double_click_row_text computerList "renamed.txt"
expect_text txtMsg "file is not exsit!"
snap 06-vanished
click btnOK
wait_gone txtMsg
grep -qF "renamed.txt" "$opened" 2>/dev/null && fail "a vanished file was started"

echo "== a double-click starts a computer file with its default application"
double_click_row_text computerList "gamma.txt"
wait_file_has "$opened" "$HOME/Work/gamma.txt"

echo "== a vault .txt opened in place is written back after the stand-in's edit"
double_click vaultDrive
row_line vaultList "hello.txt" >/dev/null
double_click_row_text vaultList "hello.txt"
wait_file_has "$opened" "/hello.txt"
copy=$(grep -F "/hello.txt" "$opened" | tail -1)
case "$copy" in "$XDG_RUNTIME_DIR"/*) ;; *) fail "the copy $copy is not in the private folder" ;; esac
[ "$(stat -c %a "$copy")" = 600 ] || fail "the copy's mode is $(stat -c %a "$copy")"
# The watcher looks every half second; the write-back shows in the list.
sleep 2
snap 07-written-back

echo "== a picture is opened but not written back"
double_click_row_text vaultList "photo.jpg"
wait_file_has "$opened" "/photo.jpg"
printf 'painted over' >>"$(grep -F "/photo.jpg" "$opened" | tail -1)"
sleep 1.5

echo "== quit: no decrypted copy is left; the tool sees the edit"
click btnClose
ended "$pid"
left=$(find "$XDG_RUNTIME_DIR" -type f \( -name 'hello.txt' -o -name 'photo.jpg' \) | head -1)
[ -z "$left" ] || fail "a decrypted copy was left: $left"
"$tool" cat "$drive" hello.txt --password-file "$work/password" >"$work/hello-after.txt"
{ cat "$work/hello-before.txt"; echo "edited by the stand-in"; } | cmp -s - "$work/hello-after.txt" ||
    fail "the vault's hello.txt is: $(cat "$work/hello-after.txt")"
cmp -s "$work/src/photo.jpg" <("$tool" cat "$drive" photo.jpg --password-file "$work/password") ||
    fail "the picture's edit reached the vault"
"$tool" check "$drive" --password-file "$work/password" || fail "the vault is not sound"
echo "journey passed; screenshots in $out"
