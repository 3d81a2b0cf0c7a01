#!/usr/bin/env bash
# corvane-usbenc's transfer jobs under X (xvfb-run), through the probe, on a
# copy of a fixture vault: files and a folder added through the open panel
# (a name that exists answered keep both), entries saved into a new
# computer folder through the save panel and compared with the originals,
# a move through the folder picker, and a vault file opened with its
# default application (a stand-in that notes the path it was given); in
# the computer pane a file renamed (its extension kept) and deleted; the
# questions and panels in Chinese. The tool then finds the vault as the
# journey left it.
#
#   journey_jobs.sh <corvane-usbenc> <vaultline> <screenshot> <fixtures> <output folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/journey_lib.sh" jobs "$@"
export GSETTINGS_BACKEND=memory # the file chooser keeps no settings between runs

drive=$work/drive
cp -r "$fixtures/vault-basic" "$drive"
details=XXProtectDetailListViewController
src=$work/src
mkdir -p "$src/Album/inner"
printf 'first file\n' >"$src/a.txt"
printf 'photo one\n' >"$src/Album/one.jpg"
printf 'deep\n' >"$src/Album/inner/two.txt"
printf 'hidden\n' >"$src/Album/.hidden"
mkdir -p "$HOME/Desktop"
printf 'a report\n' >"$HOME/Desktop/report.txt"

# The stand-in default application for text files: it notes its argument.
opened=$work/opened.txt
mkdir -p "$XDG_DATA_HOME/applications"
cat >"$work/stand-in.sh" <<EOS
#!/bin/sh
printf '%s\n' "\$1" >>"$opened"
EOS
chmod +x "$work/stand-in.sh"
cat >"$XDG_DATA_HOME/applications/stand-in.desktop" <<EOS
[Desktop Entry]
Type=Application
Name=Stand-in
Exec=$work/stand-in.sh %f
MimeType=text/plain;
EOS
printf '[Default Applications]\ntext/plain=stand-in.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"

# Chooses PATH in the open or save panel: its location field takes the
# path pasted (typed paths are changed by the panel's completion).
choose_path() { # PATH OKBUTTON
    printf '%s' "$1" | xclip -selection clipboard
    xdotool windowfocus --sync "$(probe_control "$2" | cut -f2)"
    xdotool key ctrl+l
    sleep 0.3
    xdotool key ctrl+a ctrl+v
    sleep 0.5
    xdotool key Delete # what the panel's completion added
    sleep 0.2
    if is_enabled "$2"; then click "$2"; else xdotool key Return; fi
}
add_path() { # PATH [folder]
    wait_enabled addFileBtn 1
    click addFileBtn
    wait_for openPanelOkBtn
    if [ "${2:-}" = folder ]; then
        click chooseFoldersSwitch
        sleep 0.5
        wait_for openPanelOkBtn
    fi
    choose_path "$1" openPanelOkBtn
    [ -n "${DEBUG_SNAP:-}" ] && snap "debug-$(date +%s%N)"
    return 0
}

start
wait_for loginBtn
log_in 'correct horse'
wait_rows $details "Vault|"
double_click_row_text $details Vault
wait_rows $details "Docs|hello.txt|Ärger ü.txt|中文名.txt|zero.bin|"

echo "== add a file twice: keep both"
add_path "$src/a.txt"
dismiss_reminder >/dev/null
wait_rows $details "Docs|a.txt|hello.txt|Ärger ü.txt|中文名.txt|zero.bin|"
add_path "$src/a.txt"
wait_for keepBothBtn
snap 01-conflict-en
click keepBothBtn
dismiss_reminder >/dev/null
wait_rows $details "Docs|a(0).txt|a.txt|hello.txt|Ärger ü.txt|中文名.txt|zero.bin|"

echo "== add a folder"
add_path "$src/Album" folder
text=$(dismiss_reminder)
[ "$text" = "The files have been added to the vault." ] || fail "the add said '$text'"
wait_rows $details "Album|Docs|a(0).txt|a.txt|hello.txt|Ärger ü.txt|中文名.txt|zero.bin|"

echo "== save to a new computer folder"
click_row_text $details Album
click mainItemSubOne
click saveFileTo
wait_for savePanelOkBtn
mkdir -p "$work/saved"
# The name field has the focus: the new folder's whole path goes there.
printf '%s' "$work/saved/Vault files" | xclip -selection clipboard
xdotool windowfocus --sync "$(probe_control savePanelOkBtn | cut -f2)"
xdotool key ctrl+a ctrl+v
sleep 0.5
snap 03-save-panel-en
click savePanelOkBtn
text=$(dismiss_reminder)
[ "$text" = "The files have been saved to the computer." ] || fail "the save said '$text'"
for f in one.jpg inner/two.txt; do
    cmp "$src/Album/$f" "$work/saved/Vault files/Album/$f" || fail "Album/$f was not saved as it was"
done
[ ! -e "$work/saved/Vault files/Album/.hidden" ] || fail "a dot-name was added"

echo "== move through the picker"
click_row_text $details "a(0).txt"
click mainItemSubTwo
click moveToDir
wait_for moveOkBtn
click_row_text moveFolderTree Docs
snap 04-move-picker-en
click moveOkBtn
dismiss_reminder >/dev/null
wait_rows $details "Album|Docs|a.txt|hello.txt|Ärger ü.txt|中文名.txt|zero.bin|"

echo "== open a file"
double_click_row_text $details hello.txt
for i in $(seq 100); do [ -s "$opened" ] && break; sleep 0.1; done
[ -s "$opened" ] || fail "the default application was not started"
copy=$(head -1 "$opened")
[ "$(cat "$copy")" = "Hello, vault!" ] || fail "the opened copy holds '$(cat "$copy")'"
[ "$(stat -c %a "$copy")" = 600 ] || fail "the opened copy is not private"

echo "== the computer pane: rename, then delete"
right_click_row() { # LIST TEXT
    pointer_to $(row_centre "$1" "$2")
    xdotool click 3
}
wait_rows computerFolderOutline "Desktop|drive|" # the drive given with --drive too
click_row_text computerFolderOutline Desktop
wait_rows computerFileTable "report.txt|"
right_click_row computerFileTable report.txt
click computerRename
wait_for inputField
click inputField
xdotool key ctrl+a
xdotool type --delay 30 "summary.doc"
click inputOkBtn
text=$(dismiss_reminder)
[ "$text" = "The name has been changed." ] || [ -n "$text" ] || fail "the rename said nothing"
wait_rows computerFileTable "summary.doc.txt|"
[ "$(cat "$HOME/Desktop/summary.doc.txt")" = "a report" ] || fail "the renamed file changed"
right_click_row computerFileTable summary.doc.txt
click computerDelete
wait_for questionOkBtn
click questionOkBtn
dismiss_reminder >/dev/null
wait_rows computerFileTable ""
[ ! -e "$HOME/Desktop/summary.doc.txt" ] || fail "the deleted file is still there"
snap 05-computer-pane-en

echo "== the questions in Chinese"
click lockBtn
wait_for languageChooser
click languageChooser
click_row_text languageChooser "简体中文版" 2>/dev/null || xdotool key Up Return
log_in 'correct horse'
double_click_row_text $details "保险箱"
wait_rows $details "Album|Docs|a.txt|hello.txt|Ärger ü.txt|中文名.txt|zero.bin|"
add_path "$src/a.txt"
wait_for skipBtn
snap 06-conflict-zh
click skipBtn
dismiss_reminder >/dev/null
click_row_text $details a.txt
click mainItemSubTwo
click moveToDir
wait_for moveCancelBtn
snap 07-move-picker-zh
click moveCancelBtn
wait_gone moveCancelBtn
click mainItemSubOne
click saveFileTo
wait_for savePanelCancelBtn
snap 08-save-panel-zh
click savePanelCancelBtn
wait_gone savePanelCancelBtn

click mainItemSubOne
click exist
ended "$pid"
[ "$status" = 0 ] || fail "Exit ended with $status"
[ ! -e "$copy" ] || fail "the unchanged opened copy was left behind"

echo "== the vault as the tool sees it"
listing=$(tool_listing)
expect_listed "$listing" a.txt Docs/a\(0\).txt Album/one.jpg Album/inner/two.txt
! grep -q "\.hidden\|^a(0).txt" <<<"$listing" || fail "left in the vault: $listing"
[ "$("$tool" cat "$drive" "Docs/a(0).txt" --password-file "$work/password")" = "first file" ] ||
    fail "the moved file changed"
expect_sound
echo "the journey passed"
