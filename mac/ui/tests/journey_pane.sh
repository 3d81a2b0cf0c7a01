#!/usr/bin/env bash
# corvane-usbenc's vault pane under X (xvfb-run), through the probe, on a
# copy of a fixture vault: after login the vault shows as one item; opening
# it lists the top folder (an empty file included), opening Docs lists its
# entries (folders, then documents, then the rest); back, forward and root
# move along the history with their buttons on and off as a web browser's;
# the list and thumbnail views show the same entries; the texts follow the
# language. Then, in Chinese: a new folder, a rename that keeps the
# extension, a delete, a search sorted by size with the header, a folder's
# attributes, select all; the tool then finds the vault so and sound. A
# second run formats the vault: the vault folder goes, and a link planted
# in it does not lead the format outside. Screenshots of every step stay in
# the output folder.
#
#   journey_pane.sh <corvane-usbenc> <vaultline> <screenshot> <fixtures> <output folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/journey_lib.sh" pane "$@"

drive=$work/drive
cp -r "$fixtures/vault-basic" "$drive"
details=XXProtectDetailListViewController
buttons() { for b in goBackBtn goPreviousBtn goRootBtn; do printf '%s' "$(probe_field $b 10)"; done; }
wait_buttons() { # BACK FORWARD ROOT as 0/1, e.g. 100
    local i
    for i in $(seq 100); do [ "$(buttons)" = "$1" ] && return 0; sleep 0.05; done
    fail "back, forward, root are $(buttons), expected $1"
}

start
wait_for loginBtn
log_in 'correct horse'
wait_rows $details "Vault|"
wait_buttons 000
double_click_row_text $details Vault
wait_rows $details "Docs|hello.txt|Ärger ü.txt|中文名.txt|zero.bin|"
wait_buttons 101
double_click_row_text $details Docs
wait_rows $details "Empty|notes.md|report.pdf|"
wait_buttons 101
snap 01-details-en
click goBackBtn
wait_rows $details "Docs|hello.txt|Ärger ü.txt|中文名.txt|zero.bin|"
wait_buttons 111
click goBackBtn
wait_rows $details "Vault|"
wait_buttons 010
click goPreviousBtn
click goPreviousBtn
wait_rows $details "Empty|notes.md|report.pdf|"
wait_buttons 101
click goRootBtn
wait_rows $details "Vault|"
wait_buttons 000

echo "== the other views"
double_click_row_text $details Vault
wait_rows $details "Docs|hello.txt|Ärger ü.txt|中文名.txt|zero.bin|"
click mainItemSubThree
click list
wait_rows XXProtectListViewController "Docs|hello.txt|Ärger ü.txt|中文名.txt|zero.bin|"
snap 02-list-en
click mainItemSubThree
click thumb
wait_rows XXProtectThumbViewController "Docs|hello.txt|Ärger ü.txt|中文名.txt|zero.bin|"
snap 03-thumbnails-en
click mainItemSubThree
click detailInfo
wait_rows $details "Docs|hello.txt|Ärger ü.txt|中文名.txt|zero.bin|"

echo "== Chinese"
click lockBtn
wait_for languageChooser
click languageChooser
click_row_text languageChooser "简体中文版" 2>/dev/null || xdotool key Up Return
log_in 'correct horse'
wait_rows $details "保险箱|"
double_click_row_text $details "保险箱"
wait_rows $details "Docs|hello.txt|Ärger ü.txt|中文名.txt|zero.bin|"
snap 04-details-zh
click mainItemSubThree
click list
snap 05-list-zh
click mainItemSubThree
click thumb
snap 06-thumbnails-zh
click mainItemSubThree
click detailInfo

echo "== a new folder, a rename and a delete"
wait_enabled addFolderBtn 1
click addFolderBtn
wait_for inputField
click inputField
xdotool type --delay 30 "照片"
snap 07-new-folder-zh
click inputOkBtn
dismiss_reminder >/dev/null
wait_rows $details "Docs|照片|hello.txt|Ärger ü.txt|中文名.txt|zero.bin|"
double_click_row_text $details Docs
wait_rows $details "Empty|notes.md|report.pdf|"
click_row_text $details notes.md
click mainItemSubTwo
click rename
wait_for inputField
click inputField
xdotool key ctrl+a
xdotool type --delay 30 "todo"
click inputOkBtn
dismiss_reminder >/dev/null
wait_rows $details "Empty|report.pdf|todo.md|"
click goBackBtn
wait_rows $details "Docs|照片|hello.txt|Ärger ü.txt|中文名.txt|zero.bin|"
click_row_text $details hello.txt
click mainItemSubTwo
click delete
wait_for questionOkBtn
click questionOkBtn
dismiss_reminder >/dev/null
wait_rows $details "Docs|照片|Ärger ü.txt|中文名.txt|zero.bin|"
snap 08-after-edits-zh

echo "== search, sort by size, attributes, select all"
type_into searchField txt
xdotool key Return
wait_rows $details "Ärger ü.txt|中文名.txt|"
wait_for searchCancelBtn
click sizeHeader # size, smallest first
wait_rows $details "Ärger ü.txt|中文名.txt|"
click sizeHeader # size, largest first
wait_rows $details "中文名.txt|Ärger ü.txt|"
snap 09-search-by-size-zh
click searchCancelBtn
wait_gone searchCancelBtn
wait_rows $details "Docs|照片|中文名.txt|Ärger ü.txt|zero.bin|"
click mainItemSubThree
click thumb
wait_rows XXProtectThumbViewController "Docs|照片|中文名.txt|Ärger ü.txt|zero.bin|"
click_row_text XXProtectThumbViewController Docs
click mainItemSubThree
click attribute
wait_for folderFileCount "文件数：2"
expect_text folderPath "位置：/Docs"
snap 10-attributes-zh
click folderInfoOkBtn
wait_gone folderInfoOkBtn
click mainItemSubTwo
click selecteAll
for name in Docs 照片 中文名.txt "Ärger ü.txt" zero.bin; do
    for i in $(seq 100); do row_selected XXProtectThumbViewController "$name" && break; sleep 0.05; done
    row_selected XXProtectThumbViewController "$name" || fail "select all left $name out"
done
snap 11-select-all-zh
click mainItemSubThree
wait_enabled attribute 0 # one folder only
wait_enabled list 1
xdotool key Escape
click mainItemSubOne
click exist
ended "$pid"
[ "$status" = 0 ] || fail "Exit ended with $status"

echo "== the vault as the tool sees it"
listing=$(tool_listing --json)
for path in '"Docs/todo.md"' '"照片"' '"zero.bin"'; do
    grep -qF "$path" <<<"$listing" || fail "$path is not in the vault: $listing"
done
! grep -qF '"hello.txt"' <<<"$listing" || fail "hello.txt was not deleted: $listing"
! grep -qF 'notes.md' <<<"$listing" || fail "notes.md was not renamed: $listing"
expect_sound

echo "== format"
outside=$work/outside.txt
printf 'keep me\n' >"$outside"
ln -s "$outside" "$drive/.CorvaneVaultline/planted-link"
start
wait_for loginBtn
log_in 'correct horse'
click mainItemSubFour
click format
wait_for questionOkBtn
snap 12-format-question-zh
click questionOkBtn
wait_for formatProgressBar
text=$(answer_reminder)
[ "$text" = "The vault has been formatted. The program will now close." ] || fail "the format said '$text'"
ended "$pid"
[ "$status" = 0 ] || fail "the program ended with $status after the format"
[ ! -e "$drive/.CorvaneVaultline" ] && [ ! -L "$drive/.CorvaneVaultline" ] ||
    fail "the vault folder is still there"
[ "$(cat "$outside")" = "keep me" ] || fail "the format followed a link out of the vault"
echo "the journey passed"
