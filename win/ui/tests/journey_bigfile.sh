#!/usr/bin/env bash
# Folders holding a file stored in more than one part, under X (xvfb-run),
# driven through the automation probe: a vault made by the tool with big/
# (a 520 MiB file, over one part, and a small file after it), other/ and
# moved/. Copy big into other with Ctrl+C, Ctrl+V: no question, one row per
# file; cut that copy with Ctrl+X and paste it into moved: Paste is then
# disabled; save moved/big to a computer folder: both files equal to their
# sources; delete moved/big. After the program has ended the tool finds
# the vault sound, holding what the user left in it.
#
#   journey_bigfile.sh <corvane-vaultline> <vaultline> <screenshot> <fixtures> <output folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/journey_lib.sh" bigfile "$@"

drive=$work/drive
password='correct horse'
printf '%s\n' "$password" >"$work/password"
vl() { "$tool" "$@" --password-file "$work/password"; }
job_ended() { # waits for a long job's progress window to go (up to 10 minutes)
    local i
    sleep 0.3
    for i in $(seq 6000); do
        is_shown txtMsg && fail "a question or failure: $(text_of txtMsg)"
        is_shown pgs || return 0
        sleep 0.1
    done
    fail "the progress window stays"
}
# Selects ROW of the vault list; the list, not the search field, then takes the keys.
select_row() { # ROW
    click_row_text vaultList "$1"
    for _ in $(seq 100); do row_selected vaultList "$1" && return 0; sleep 0.05; done
    fail "$1 is not selected"
}
open_folder() { # FOLDER ROW: opens FOLDER of the list in view once ROW shows in it
    double_click_row_text vaultList "$1"
    row_line vaultList "$2" >/dev/null
}
no_part_rows() {
    if row_texts vaultList | grep -q '?'; then
        fail "a part of a file shows as a row: $(row_texts vaultList | tr '\n' ' ')"
    fi
}

echo "== a vault with big/ (a file of two parts and a small one), other/ and moved/"
mkdir -p "$drive" "$work/src/big" "$HOME/out"
# Compressible, so the part boundary is crossed in seconds.
head -c $((520 << 20)) /dev/zero | tr '\0' 'v' >"$work/src/big/f520.bin"
printf 'after the big file\n' >"$work/src/big/z-small.txt"
printf 'kept\n' >"$work/keep.txt"
vl init "$drive" >/dev/null
vl add "$drive" "$work/src/big" -q
for folder in other moved; do
    vl mkdir "$drive" "$folder"
    vl add "$drive" "$work/keep.txt" --to "$folder" -q
done

echo "== copy big into other: no question, one row per file"
start
log_in
double_click vaultDrive
row_line vaultList big >/dev/null
select_row big
xdotool key ctrl+c
wait_paste enabled
open_folder other keep.txt
xdotool key ctrl+v
job_ended
row_line vaultList big >/dev/null
open_folder big f520.bin
row_line vaultList z-small.txt >/dev/null
no_part_rows
snap 01-copied

echo "== cut the copy and paste it into moved: moved, Paste then disabled"
click btnBack
select_row big
xdotool key ctrl+x
click btnBack
open_folder moved keep.txt
xdotool key ctrl+v
job_ended
row_line vaultList big >/dev/null
wait_paste disabled
snap 02-moved

echo "== save moved/big to a computer folder: both files whole"
select_row big
click btnFile
click_row_text listMenu "Save File(s) to"
wait_for fileList
click_row_text fileList out
for _ in $(seq 100); do is_enabled btnOK && break; sleep 0.05; done
click btnOK
wait_gone fileList
job_ended
cmp "$work/src/big/f520.bin" "$HOME/out/big/f520.bin" || fail "the saved big file differs"
cmp "$work/src/big/z-small.txt" "$HOME/out/big/z-small.txt" || fail "the file after the big one was not saved"

echo "== delete moved/big"
select_row big
xdotool key Delete
expect_text txtMsg "Are you sure really want to delete the selected file(s)?"
click btnOK
job_ended
wait_row_gone vaultList big
snap 03-deleted
click btnClose
ended "$pid"

echo "== the tool: the vault sound, big whole, other and moved as they were"
vl check "$drive" || fail "the vault is not sound"
vl ls "$drive" -R >"$work/tree"
[ "$(sort "$work/tree" | tr '\n' ' ')" = "$(printf '%s\n' big/ big/f520.bin big/z-small.txt moved/ moved/keep.txt other/ other/keep.txt | sort | tr '\n' ' ')" ] ||
    fail "the vault holds: $(tr '\n' ' ' <"$work/tree")"
vl get "$drive" big/f520.bin --to "$work/back" -q
cmp "$work/src/big/f520.bin" "$work/back/f520.bin" || fail "the vault's big file changed"
echo "journey bigfile: passed"
