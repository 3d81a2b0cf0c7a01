#!/usr/bin/env bash
# corvane-usbenc's clipboard under X (xvfb-run), through the probe, on a
# copy of a fixture vault, with xclip as the other program: two vault files
# copied are offered to other programs as decrypted copies equal to the
# originals (the message once); files copied in another program are pasted
# into the vault and stay where they were; a cut pasted inside the vault
# moves and turns paste off; lock gives the clipboard up; the message in
# Chinese. The tool then
# finds the vault as the journey left it, and no decrypted copy is left.
#
#   journey_clipboard.sh <corvane-usbenc> <vaultline> <screenshot> <fixtures> <output folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/journey_lib.sh" clipboard "$@"

drive=$work/drive
cp -r "$fixtures/vault-basic" "$drive"
details=XXProtectDetailListViewController
offer() { # TARGET TEXT: another program takes the clipboard
    printf '%s' "$2" | xclip -quiet -selection clipboard -t "$1" >/dev/null 2>&1 &
    pids+=("$!")
    sleep 0.3
}
uri() { python3 -c 'import sys, urllib.parse; print("file://" + urllib.parse.quote(sys.argv[1]))' "$1"; }
path_of() { python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(sys.argv[1][7:]))' "$1"; }
mkdir -p "$work/desk"
printf 'from the desk\n' >"$work/desk/desk one.txt"
printf 'second\n' >"$work/desk/desk 二.txt"

start
wait_for loginBtn
log_in 'correct horse'
double_click_row_text $details Vault
wait_rows $details "Docs|hello.txt|Ärger ü.txt|中文名.txt|zero.bin|"
wait_enabled pasteBtn 0

echo "== copy two vault files for another program"
click_row_text $details hello.txt
pointer_to $(row_centre $details "中文名.txt")
xdotool keydown Control_L click 1 keyup Control_L
for i in $(seq 50); do row_selected $details "中文名.txt" && row_selected $details hello.txt && break; sleep 0.05; done
click myCopyBtn
wait_enabled pasteBtn 1
xclip -o -selection clipboard -t x-special/gnome-copied-files >"$work/copied" ||
    fail "the copied files cannot be read"
[ "$(head -1 "$work/copied")" = copy ] || fail "the offer is not a copy: $(cat "$work/copied")"
[ "$(grep -c file: "$work/copied")" = 2 ] || fail "the offer names too few files: $(cat "$work/copied")"
text=$(dismiss_reminder)
[ "$text" = "Copied." ] || fail "the copy said '$text'"
xclip -o -selection clipboard -t text/uri-list >"$work/uris" || fail "the uri-list cannot be read"
sleep 0.5
is_shown reminderOkBtn && fail "the message came twice"
copies=()
while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    [ -n "$line" ] && copies+=("$(path_of "$line")")
done < <(tail -n +2 "$work/copied")
[ "${#copies[@]}" = 2 ] || fail "expected two copies, got ${copies[*]}"
for c in "${copies[@]}"; do
    case "$(basename "$c")" in
    hello.txt) [ "$(cat "$c")" = "Hello, vault!" ] || fail "hello.txt's copy differs" ;;
    中文名.txt) [ "$(stat -c %s "$c")" = 5000 ] || fail "中文名.txt's copy differs" ;;
    *) fail "an unexpected copy: $c" ;;
    esac
    [ "$(stat -c %a "$(dirname "$c")")" = 700 ] || [ "$(stat -c %a "$(dirname "$(dirname "$c")")")" = 700 ] ||
        fail "the copies' folder is not private"
done
snap 01-copied-en

echo "== files copied in another program are pasted"
offer x-special/gnome-copied-files "$(printf 'copy\n%s\n%s' "$(uri "$work/desk/desk one.txt")" "$(uri "$work/desk/desk 二.txt")")"
wait_enabled pasteBtn 1
click pasteBtn
dismiss_reminder >/dev/null
wait_rows $details "Docs|desk one.txt|desk 二.txt|hello.txt|Ärger ü.txt|中文名.txt|zero.bin|"
[ -e "$work/desk/desk one.txt" ] && [ -e "$work/desk/desk 二.txt" ] || fail "a source went"

echo "== cut and paste inside the vault moves"
click_row_text $details "desk one.txt"
click cutBtn
wait_enabled pasteBtn 1
double_click_row_text $details Docs
wait_rows $details "Empty|notes.md|report.pdf|"
wait_enabled pasteBtn 1
click pasteBtn
dismiss_reminder >/dev/null
wait_rows $details "Empty|desk one.txt|notes.md|report.pdf|"
wait_enabled pasteBtn 0
snap 02-moved-en

echo "== lock gives the clipboard up"
click_row_text $details notes.md
click myCopyBtn
wait_enabled pasteBtn 1
click lockBtn
wait_for loginBtn
targets=$(xclip -o -selection clipboard -t TARGETS 2>/dev/null || true)
! grep -q "protectArea\|uri-list\|copied-files" <<<"$targets" || fail "a locked program still offers: $targets"
for c in "${copies[@]}"; do [ ! -e "$c" ] || fail "a decrypted copy outlived the lock: $c"; done

echo "== in Chinese"
click languageChooser
click_row_text languageChooser "简体中文版" 2>/dev/null || xdotool key Up Return
log_in 'correct horse'
double_click_row_text $details "保险箱"
wait_rows $details "Docs|desk 二.txt|hello.txt|Ärger ü.txt|中文名.txt|zero.bin|"
click_row_text $details hello.txt
click myCopyBtn
xclip -o -selection clipboard -t text/uri-list >/dev/null || fail "the uri-list cannot be read"
wait_for reminderOkBtn
snap 03-copied-zh
text=$(dismiss_reminder)
[ "$text" = "已复制。" ] || fail "the copy said '$text' in Chinese"
click mainItemSubOne
click exist
ended "$pid"
[ "$status" = 0 ] || fail "Exit ended with $status"

echo "== the vault as the tool sees it"
listing=$(tool_listing)
expect_listed "$listing" "Docs/desk one.txt" "desk 二.txt" hello.txt
! grep -qxF "desk one.txt" <<<"$listing" || fail "the cut file stayed: $listing"
expect_sound
echo "the journey passed"
