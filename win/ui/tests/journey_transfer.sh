#!/usr/bin/env bash
# The vault pane's transfers, under X (xvfb-run), driven through the
# automation probe, on a copy of the vault-basic fixture with a nested
# non-ASCII folder added by the tool: log in -> Docs -> save everything in
# it to a computer folder (select-file window) and compare with the
# fixture's expected tree and with what the tool gets -> add a computer
# folder and a file -> add them again: exist prompt, Skip for all, the vault
# unchanged -> move a file into a folder (select-folder window) -> delete a
# folder through its progress window -> add a folder holding a FIFO: left
# out, and said so -> quit. Then two ends during a job held at the exist
# prompt: the drive goes away, and the window system closes the window;
# either way the job stops, the program ends and the vault is unchanged and
# sound. Screenshots stay in the output folder.
#
#   journey_transfer.sh <corvane-vaultline> <vaultline> <screenshot> <fixtures> <output folder> <close-window>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/journey_lib.sh" transfer "$@"
close_window=$6

drive=$work/drive
password='correct horse'
printf '%s\n' "$password" >"$work/password"
login_to_docs() { login_to Docs report.pdf; }
menu() { # BUTTON ITEM: a menu bar command
    click "$1"
    click_row_text listMenu "$2"
}
vault_tree() { "$tool" ls "$drive" -R --json --password-file "$work/password"; }
job_ended() { wait_gone pgs || fail "the progress window stays"; }
# Picks computer entries in the select-file window (in the home folder) and confirms.
pick() { # NAME...
    wait_for fileList
    click_row_text fileList "$1"
    shift
    local name
    for name in "$@"; do
        xdotool keydown ctrl
        click_row_text fileList "$name"
        xdotool keyup ctrl
    done
    sleep 0.2
    is_enabled btnOK || fail "Confirm is disabled with something chosen"
    click btnOK
    wait_gone fileList
}

echo "== a copy of vault-basic with a nested non-ASCII folder; computer files"
mkdir -p "$drive"
cp -r "$fixtures/vault-basic/.CorvaneVaultline" "$drive/"
nested='Übersicht 资料'
mkdir -p "$work/src/$nested/tief 深"
printf 'plans\n' >"$work/src/$nested/plan.txt"
head -c 300000 /dev/urandom >"$work/src/$nested/tief 深/deep.bin"
"$tool" add "$drive" "$work/src/$nested" --to Docs --password-file "$work/password" >/dev/null
trip='Trip 旅行'
mkdir -p "$HOME/out" "$HOME/$trip/sub" "$HOME/with-fifo"
head -c 200000 /dev/urandom >"$HOME/$trip/a.jpg"
printf 'day one\n' >"$HOME/$trip/sub/b.txt"
printf 'to add\n' >"$HOME/upload.txt"
printf 'kept\n' >"$HOME/with-fifo/keep.txt"
mkfifo "$HOME/with-fifo/pipe"

# The tool cannot open the vault while the program serves it: each part
# quits before the tool looks.
quit_program() {
    click btnClose
    ended "$pid"
}

echo "== save everything in Docs to a computer folder"
start
login_to_docs
menu btnEdit "Select All"
menu btnFile "Save File(s) to"
wait_for fileList
is_enabled btnOK && fail "Confirm is enabled with no folder chosen"
snap 01-save-choose-folder
pick out
job_ended

echo "== add a computer folder and a file"
click btnAddFile
pick "$trip" upload.txt
job_ended
row_selected vaultList "$trip" || fail "the added folder is not selected"
row_line vaultList "upload.txt" >/dev/null
quit_program

echo "== what was saved: the fixture's files, the nested folder as the tool gets it"
while IFS=$'\t' read -r path size digest; do
    case "$path" in Docs/*) ;; *) continue ;; esac
    saved=$HOME/out/${path#Docs/}
    if [ "$size" = folder ]; then
        [ -d "$saved" ] || fail "the saved tree lacks the folder ${path#Docs/}"
    else
        [ "$(sha256sum <"$saved" | cut -d' ' -f1)" = "$digest" ] || fail "${path#Docs/} saved wrong"
    fi
done <"$fixtures/vault-basic.expected"
"$tool" get "$drive" "Docs/$nested" --to "$work/got" --password-file "$work/password" >/dev/null
diff -r "$work/got/$nested" "$HOME/out/$nested" || fail "the nested folder saved differs from the vault's"
diff -r "$work/src/$nested" "$HOME/out/$nested" || fail "the nested folder saved differs from what was added"
vault_tree >"$work/added.json"
grep -qF '"b.txt"' "$work/added.json" || fail "the added folder's subfolder is missing: $(cat "$work/added.json")"

echo "== add them again: the exist prompt, Skip for all, the vault unchanged"
printf 'changed on the computer\n' >>"$HOME/upload.txt"
printf 'more\n' >>"$HOME/$trip/sub/b.txt"
start
login_to_docs
click btnAddFile
pick "$trip" upload.txt
wait_for txtPrompt
is_shown pgs || fail "the progress window is not shown under the exist prompt"
snap 02-exist-prompt
click optIgnore
click btnSkip
job_ended # a second question would hold the job
quit_program
vault_tree >"$work/after-skip.json"
cmp -s "$work/added.json" "$work/after-skip.json" ||
    fail "Skip for all changed the vault: $(diff "$work/added.json" "$work/after-skip.json")"

echo "== move a file into a folder"
start
login_to_docs
click_row_text vaultList "upload.txt"
for _ in $(seq 100); do row_selected vaultList "upload.txt" && break; sleep 0.05; done
menu btnEdit "Move to Folder"
wait_for folderTree
is_enabled btnOK && fail "Confirm is enabled before a folder is chosen"
double_click_row_text folderTree "Flash Drive"
double_click_row_text folderTree "Docs"
click_row_text folderTree "$trip"
snap 03-move-choose-folder
click btnOK
wait_gone folderTree
job_ended
wait_row_gone vaultList "upload.txt"

echo "== delete a folder: confirmation, then the job"
click_row_text vaultList "$nested"
for _ in $(seq 100); do row_selected vaultList "$nested" && break; sleep 0.05; done
xdotool key Delete
expect_text txtMsg "Are you sure really want to delete the selected file(s)?"
click btnOK
job_ended
wait_row_gone vaultList "$nested"

echo "== a folder holding a FIFO: left out, and said so"
click btnAddFile
pick with-fifo
expect_text txtMsg 'These items were left out:\npipe'
is_shown pgs || fail "the progress window is not shown under its last message"
snap 04-progress-left-out
click btnOK
job_ended
row_line vaultList "with-fifo" >/dev/null
quit_program
"$tool" cat "$drive" "Docs/$trip/upload.txt" --password-file "$work/password" >"$work/moved.txt"
printf 'to add\n' | cmp -s - "$work/moved.txt" || fail "the moved file reads: $(cat "$work/moved.txt")"
vault_tree >"$work/before-ends.json"
"$tool" ls "$drive" Docs --json --password-file "$work/password" | grep -qF '"upload.txt"' &&
    fail "the moved file is still in Docs"
grep -qF "\"$nested\"" "$work/before-ends.json" && fail "the deleted folder is still in the vault"
grep -qF '"keep.txt"' "$work/before-ends.json" || fail "keep.txt was not added"
grep -qF '"pipe"' "$work/before-ends.json" && fail "the FIFO reached the vault"
"$tool" check "$drive" --password-file "$work/password" || fail "the vault is not sound"

# Starts adding computer entries, the last one already in the vault, and
# holds the job at its exist prompt.
job_at_prompt() { # NAME...
    start
    login_to_docs
    click btnAddFile
    pick "$@"
    wait_for txtPrompt
}
sound() { "$tool" check "$drive" --password-file "$work/password" || fail "the vault is not sound after $1"; }

echo "== the drive goes away during a job"
job_at_prompt "$trip"
mv "$drive" "$work/moved"
expect_text txtMsg 'USB drive has been removed.\nClick Confirm to quit Corvane Vaultline.'
is_shown txtPrompt && fail "the exist prompt stays open after the drive went away"
is_shown pgs && fail "the progress window stays open after the drive went away"
snap 05-drive-removed
click btnOK
ended "$pid"
[ -e "$drive" ] && fail "something was written where the drive was"
mv "$work/moved" "$drive"
vault_tree >"$work/now.json"
cmp -s "$work/before-ends.json" "$work/now.json" ||
    fail "the drive removal changed the vault: $(diff "$work/before-ends.json" "$work/now.json")"
sound "the drive removal"

echo "== the window system closes the window during a job"
# A folder added before the question: the cancelled job keeps it whole.
mkdir -p "$HOME/Alpha new"
printf 'first\n' >"$HOME/Alpha new/alpha.txt"
job_at_prompt "Alpha new" "$trip"
# The main window is the one of its title as wide as the probe says it is.
width=$(awk -F'\t' '$1 == "W" && $3 == "Corvane Vaultline" { print $6; exit }' "$PROBE")
xid=""
for w in $(xdotool search --name '^Corvane Vaultline$'); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "$WIDTH" = "$width" ] && xid=$w
done
[ -n "$xid" ] || fail "no X window of the main window's width $width"
"$close_window" "$xid"
ended "$pid"
"$tool" cat "$drive" "Docs/Alpha new/alpha.txt" --password-file "$work/password" >"$work/alpha.txt" ||
    fail "the folder finished before the close is not in the vault"
printf 'first\n' | cmp -s - "$work/alpha.txt" || fail "alpha.txt reads: $(cat "$work/alpha.txt")"
"$tool" cat "$drive" "Docs/$trip/sub/b.txt" --password-file "$work/password" >"$work/b.txt"
printf 'day one\n' | cmp -s - "$work/b.txt" || fail "the folder asked about was replaced"
sound "the close"
echo "journey passed; screenshots in $out"
