#!/usr/bin/env bash
# Copy, cut and paste with the desktop, under X (xvfb-run), driven through
# the automation probe, on a copy of the vault-basic fixture; xclip stands
# in for a file manager: it cuts two computer files (copied-files target,
# "cut"), Ctrl+V in the vault pane encrypts them into Docs and removes
# their sources; then vault items copied with Ctrl+C are read back as a
# uri-list: decrypted copies equal to the originals, offered as a copy; a
# text copied by another program disables Paste; at the end the decrypted
# copies are gone. Screenshots stay in the output folder.
#
#   journey_clipboard.sh <corvane-vaultline> <vaultline> <screenshot> <fixtures> <output folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/journey_lib.sh" clipboard "$@"

drive=$work/drive
password='correct horse'
printf '%s\n' "$password" >"$work/password"
staging=$XDG_RUNTIME_DIR/corvane-vaultline.staging
login_to_docs() { login_to Docs report.pdf; }
quit_program() {
    click btnClose
    ended "$pid"
}
# Another program takes the clipboard with one target; it serves it until
# someone else takes the clipboard.
offer() { # TARGET TEXT
    printf '%s' "$2" | xclip -quiet -selection clipboard -t "$1" >/dev/null 2>&1 &
    pids+=("$!")
    sleep 0.3
}
uri() { # PATH: its file address (spaces and non-ASCII percent-encoded)
    python3 -c 'import sys, urllib.parse; print("file://" + urllib.parse.quote(sys.argv[1]))' "$1"
}

echo "== a copy of vault-basic; two computer files to cut"
mkdir -p "$drive"
cp -r "$fixtures/vault-basic/.CorvaneVaultline" "$drive/"
mkdir -p "$HOME/desk"
printf 'first cut file\n' >"$HOME/desk/cut one.txt"
head -c 300000 /dev/urandom >"$HOME/desk/Bild 图.bin"
cp "$HOME/desk/cut one.txt" "$HOME/desk/Bild 图.bin" "$work/"

echo "== files cut in a file manager are pasted with Ctrl+V: encrypted, their sources gone"
start
login_to_docs
wait_paste disabled
offer x-special/gnome-copied-files "$(printf 'cut\n%s\n%s\n%s' "$(uri "$HOME/desk/cut one.txt")" \
    "$(uri "$HOME/desk/Bild 图.bin")" "$(uri "$HOME/desk/vanished.txt")")"
wait_paste enabled
snap 01-paste-enabled
click_row_text vaultList "notes.md" # the list, not the search field, takes the keys
xdotool key ctrl+v
row_line vaultList "cut one.txt" >/dev/null
row_line vaultList "Bild 图.bin" >/dev/null
wait_gone pgs || fail "the progress window stays"
snap 02-pasted
[ -e "$HOME/desk/cut one.txt" ] && fail "a cut source is still on the computer"
[ -e "$HOME/desk/Bild 图.bin" ] && fail "a cut source is still on the computer"

echo "== vault items copied with Ctrl+C are read back as decrypted copies"
click_row_text vaultList "report.pdf"
xdotool keydown ctrl
click_row_text vaultList "Bild 图.bin"
xdotool keyup ctrl
xdotool key ctrl+c
wait_paste enabled
xclip -o -selection clipboard -t text/uri-list >"$work/uris" || fail "the uri-list cannot be read"
xclip -o -selection clipboard -t x-special/gnome-copied-files >"$work/copied" ||
    fail "the copied-files target cannot be read"
snap 03-copied
[ "$(head -n1 "$work/copied")" = copy ] || fail "the file managers are not told 'copy': $(cat "$work/copied")"
mapfile -t staged < <(python3 -c '
import sys, urllib.parse
for line in open(sys.argv[1]).read().splitlines():
    if line.startswith("file://"):
        print(urllib.parse.unquote(line[7:]))' "$work/uris")
[ "${#staged[@]}" = 2 ] || fail "the uri-list names ${#staged[@]} files: $(cat "$work/uris")"
report=$(awk -F'\t' '$1 == "Docs/report.pdf" { print $3 }' "$fixtures/vault-basic.expected")
# In list order: the pasted file's row comes first.
[ "${staged[0]##*/}" = "Bild 图.bin" ] && [ "${staged[1]##*/}" = report.pdf ] ||
    fail "the uri-list names: ${staged[*]}"
cmp -s "${staged[0]}" "$work/Bild 图.bin" || fail "the pasted file read back differs"
[ "$(sha256sum <"${staged[1]}" | cut -d' ' -f1)" = "$report" ] || fail "report.pdf was decrypted wrong"
case "${staged[0]}" in "$staging"/*) ;; *) fail "the copy is outside the staging folder: ${staged[0]}" ;; esac

echo "== another program copies text: Paste is disabled"
offer UTF8_STRING "just text"
wait_paste disabled
quit_program
[ -e "$staging" ] && fail "decrypted copies stay after the end: $(ls -R "$staging")"

echo "== what the vault holds"
"$tool" cat "$drive" "Docs/cut one.txt" --password-file "$work/password" >"$work/one.txt"
cmp -s "$work/one.txt" "$work/cut one.txt" || fail "cut one.txt reads: $(cat "$work/one.txt")"
"$tool" cat "$drive" "Docs/Bild 图.bin" --password-file "$work/password" >"$work/bild.bin"
cmp -s "$work/bild.bin" "$work/Bild 图.bin" || fail "Bild 图.bin differs in the vault"
"$tool" ls "$drive" Docs --json --password-file "$work/password" | grep -qF vanished &&
    fail "the vanished file reached the vault"
"$tool" check "$drive" --password-file "$work/password" || fail "the vault is not sound"
echo "journey passed; screenshots in $out"
