#!/usr/bin/env bash
# The vault pane, under X (xvfb-run), driven through the automation probe,
# on a copy of the vault-basic fixture with a nested non-ASCII folder added
# by the tool: log in -> the home view's one "Drive" icon -> into Docs and
# the nested folder (Back and Next) -> new folder "a/b" is refused (5007) ->
# a new folder -> rename report.pdf keeps ".pdf" -> delete notes.md after
# the confirmation -> the three views -> search (each result names its
# folder) -> the select-file window opens: Confirm only while something is
# selected; cancelled -> maximize and restore -> the same pages in Chinese
# (both panes, a menu, search) -> quit. Then the tool lists the vault as
# JSON and finds it sound. Screenshots of each view stay in the output
# folder: both panes, the computer tree opened, the Edit menu and the
# search results in English and in Chinese, and the maximized window.
#
#   journey_pane.sh <corvane-vaultline> <vaultline> <screenshot> <fixtures> <output folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/journey_lib.sh" pane "$@"

list_has() { row_texts vaultList | grep -qxF "$1"; }

echo "== a copy of vault-basic with a nested non-ASCII folder"
drive=$work/drive
mkdir -p "$drive"
cp -r "$fixtures/vault-basic/.CorvaneVaultline" "$drive/"
printf '%s\n' 'correct horse' >"$work/password"
nested='Übersicht 资料'
mkdir -p "$work/src"
printf 'plans\n' >"$work/src/plan.txt"
"$tool" mkdir "$drive" "Docs/$nested" --password-file "$work/password"
"$tool" add "$drive" "$work/src/plan.txt" --to "Docs/$nested" --password-file "$work/password" >/dev/null
printf 'to add\n' >"$HOME/upload.txt"

echo "== log in: the home view shows one Drive icon"
"$app" --drive "$drive" &
pid=$!
pids+=("$pid")
wait_for edtPwdHint
click edtPwdHint
xdotool type --delay 20 "correct horse"
xdotool key Return
wait_for btnLock "Lock"
expect_text vaultDrive "Drive"
[ "$(grep -c $'^C\t[0-9]*\tvaultIcon\t' "$PROBE")" = 0 ] || fail "the home view shows more than the Drive icon"
is_enabled btnBack && fail "Back is enabled in the home view"
is_enabled btnNewFolder && fail "New Folder is enabled in the home view"
snap 01-home

echo "== the root, Docs and the nested folder"
double_click vaultDrive
row_line vaultList "Docs" >/dev/null
for name in hello.txt zero.bin 'Ärger ü.txt' '中文名.txt'; do
    list_has "$name" || fail "the root lacks $name"
done
is_enabled btnBack || fail "Back stays disabled in a folder"
snap 02-root
double_click_row_text computerTree "/"
row_line computerTree "etc" >/dev/null
snap 02b-computer-tree
double_click_row_text vaultList "Docs"
row_line vaultList "report.pdf" >/dev/null
snap 03-docs
double_click_row_text vaultList "$nested"
row_line vaultList "plan.txt" >/dev/null
snap 04-nested
click btnBack
row_line vaultList "report.pdf" >/dev/null
is_enabled btnNext || fail "Next is disabled after Back"
click btnNext
row_line vaultList "plan.txt" >/dev/null
is_enabled btnNext && fail "Next stays enabled at the remembered folder"
click btnBack
row_line vaultList "report.pdf" >/dev/null

echo "== new folder: a/b is refused, a plain name is made"
click btnNewFolder
wait_for edtName "Please enter a new folder name"
snap 05-name-window
type_into edtName "a/b"
click btnOK
expect_text txtMsg "File name invalid"
snap 06-name-invalid
click btnOK
wait_gone txtMsg
list_has "a" && fail "a folder 'a' was made"
click btnNewFolder
wait_for edtName
type_into edtName "Plans 2025"
click btnOK
row_line vaultList "Plans 2025" >/dev/null
row_selected vaultList "Plans 2025" || fail "the new folder is not selected"

echo "== rename keeps the extension"
click_row_text vaultList "report.pdf"
for _ in $(seq 100); do row_selected vaultList "report.pdf" && break; sleep 0.05; done
xdotool key F2
wait_for edtName "Please enter a new name"
type_into edtName "Summary"
click btnOK
row_line vaultList "Summary.pdf" >/dev/null
wait_row_gone vaultList "report.pdf"

echo "== delete asks first"
click_row_text vaultList "notes.md"
for _ in $(seq 100); do row_selected vaultList "notes.md" && break; sleep 0.05; done
xdotool key Delete
expect_text txtMsg "Are you sure really want to delete the selected file(s)?"
snap 07-delete-confirm
click btnOK
wait_row_gone vaultList "notes.md"

echo "== the three views"
click btnLook
click_row_text listMenu "Icons"
wait_for vaultIcon
snap 08-icons
click btnLook
click_row_text listMenu "List"
row_line vaultList "Summary.pdf" >/dev/null
snap 09-list
click btnLook
click_row_text listMenu "Details"
row_line vaultList "Summary.pdf" >/dev/null
click_row_text vaultList "Summary.pdf"
click btnEdit
row_line listMenu "Select All" >/dev/null
snap 09b-edit-menu
click_row_text listMenu "Select All"
wait_gone listMenu

echo "== search below the folder shown"
click btnBack
row_line vaultList "Docs" >/dev/null
click edtSearch
xdotool type --delay 40 "PLA"
row_line vaultList "plan.txt" >/dev/null
row_line vaultList "Plans 2025" >/dev/null
list_has "hello.txt" && fail "the search shows names that do not begin with the text"
snap 10-search
xdotool key --repeat 3 --delay 20 BackSpace
row_line vaultList "hello.txt" >/dev/null

echo "== the select-file window opens from Add File"
click_row_text vaultList "hello.txt"
click btnAddFile
wait_for fileList
wait_for txtFileCount "Select File Count: 0"
is_enabled btnOK && fail "Confirm is enabled with nothing selected"
click_row_text fileList "upload.txt"
expect_text txtFileCount "Select File Count: 1"
is_enabled btnOK || fail "Confirm stays disabled with a file selected"
snap 11-select-file
xdotool keydown ctrl
click_row_text fileList "upload.txt"
xdotool keyup ctrl
expect_text txtFileCount "Select File Count: 0"
is_enabled btnOK && fail "Confirm stays enabled after the only file was unselected"
click btnCancel
wait_gone fileList

echo "== maximize fills the screen; restore brings the window back"
window_rect() { grep '^W' "$PROBE" | head -1 | cut -f4-7; }
# The button shows before the probe has the window's new rectangle: wait
# for the rectangle itself.
wait_rect() { # RECT
    local i
    for i in $(seq 100); do [ "$(window_rect)" = "$1" ] && return 0; sleep 0.05; done
    return 1
}
before=$(window_rect)
click btnMax
wait_for btnRestore
wait_rect "$(printf '0\t0\t1280\t900')" || fail "maximized to $(window_rect)"
snap 12-maximized
click btnRestore
wait_for btnMax
wait_rect "$before" || fail "restored to $(window_rect), not $before"

echo "== the same pages in Chinese"
click btnLock
wait_for cbLanguage
click cbLanguage
click_row cbLanguage 1
expect_text btnLogin "登录"
click edtPwdHint
xdotool type --delay 20 "correct horse"
xdotool key Return
wait_for btnLock "锁定"
expect_text vaultDrive "磁盘"
double_click vaultDrive
double_click_row_text vaultList "Docs"
row_line vaultList "Summary.pdf" >/dev/null
snap 13-zh-panes
click_row_text vaultList "Summary.pdf"
click btnEdit
row_line listMenu "全选" >/dev/null
snap 14-zh-edit-menu
click_row_text listMenu "全选"
wait_gone listMenu
click btnBack
row_line vaultList "Docs" >/dev/null
click edtSearch
xdotool type --delay 40 "PLA"
row_line vaultList "plan.txt" >/dev/null
snap 15-zh-search

echo "== quit; the vault, as the tool sees it"
click btnClose
ended "$pid"
"$tool" ls "$drive" Docs --json --password-file "$work/password" >"$work/docs.json"
for name in '"Summary.pdf"' '"Plans 2025"' "\"$nested\"" '"Empty"'; do
    grep -qF "$name" "$work/docs.json" || fail "the vault's Docs lacks $name: $(cat "$work/docs.json")"
done
for name in '"report.pdf"' '"notes.md"' '"a"'; do
    grep -qF "$name" "$work/docs.json" && fail "the vault's Docs still holds $name"
done
"$tool" check "$drive" --password-file "$work/password" || fail "the vault is not sound"
echo "journey passed; screenshots in $out"
