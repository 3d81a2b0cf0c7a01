#!/usr/bin/env bash
# The clipboard between a real window of the toolkit and another program
# (xclip): the window's offer of copied files is read by xclip as the desktop
# reads it; xclip taking the clipboard tells the window at once and the
# window reads the new content; an owner offering anew hears of its old
# offer's end once its new offer is in place (it reads the new one) and
# before the call returns, and a release of its own tells it nothing; text copied and pasted in the edit crosses both ways.
# Run inside an X server of its own (xvfb-run).
#
#   gtk_clipboard_test.sh <platform_ui_gtk_exchange> <output folder>
set -euo pipefail
exchange=$1
out=$2
. "$(dirname "$0")/x_test_lib.sh"
fail=0
rm -rf "$out"
mkdir -p "$out"
log=$out/exchange.log positions=$out/positions.txt commands=$out/commands
mkfifo "$commands"
"$exchange" "$positions" "$log" <"$commands" &
pid=$!
exec 3>"$commands"
trap 'exec 3>&-; kill $pid 2>/dev/null || true' EXIT
send() { echo "$*" >&3; }
clip() { xclip -o -selection clipboard "$@"; }

xdotool search --sync --name "Vaultline exchange test" >/dev/null
for _ in $(seq 200); do [ -s "$positions" ] && break; sleep 0.05; done

# 1. The window's offer, rendered when another program pastes.
a="file://$out/report%20one.pdf" b="file://$out/photo.jpg"
send own "$a" "$b"
wait_for "$log" "owned 2"
expect_no_line "$log" "render text/uri-list"
clip -t TARGETS >"$out/targets"
grep -qx "text/uri-list" "$out/targets" && grep -qx "x-special/gnome-copied-files" "$out/targets" ||
    { echo "the offer's targets are missing: $(tr '\n' ' ' <"$out/targets")" >&2; fail=1; }
clip -t text/uri-list >"$out/uri-list"
printf '%s\r\n%s\r\n' "$a" "$b" | cmp -s - "$out/uri-list" ||
    { echo "text/uri-list read back as: $(od -c "$out/uri-list" | head -3)" >&2; fail=1; }
clip -t x-special/gnome-copied-files >"$out/copied"
printf 'copy\n%s\n%s' "$a" "$b" | cmp -s - "$out/copied" ||
    { echo "x-special/gnome-copied-files read back as: $(cat "$out/copied")" >&2; fail=1; }
expect_line "$log" "render text/uri-list"
expect_line "$log" "render x-special/gnome-copied-files"
if clip -t image/png >/dev/null 2>&1; then echo "a target never offered was read" >&2; fail=1; fi

# 2. Another program takes the clipboard: the window hears it and reads the new content.
printf 'cut\nfile:///tmp/elsewhere.txt' |
    xclip -i -selection clipboard -t x-special/gnome-copied-files >/dev/null 2>&1
wait_for "$log" "destroyclipboard" || true
# xclip serves its one content whatever the target asked.
wait_for "$log" 'clipboard now cut\nfile:///tmp/elsewhere.txt' || true
send read x-special/gnome-copied-files
wait_for "$log" 'read x-special/gnome-copied-files cut\nfile:///tmp/elsewhere.txt' || true
send targets
for _ in $(seq 100); do grep -q '^targets ' "$log" && break; sleep 0.05; done
offered=$(grep '^targets ' "$log" || true)
[[ " $offered " == *" x-special/gnome-copied-files "* && " $offered " != *" text/uri-list "* ]] ||
    { echo "the other program's targets seen as: $offered" >&2; fail=1; }

# 3. Offering anew: the old offer's end comes first. A release of its own: no message.
send mark anew
send own "$a"
wait_for "$log" "owned 1" || true
send own "$b"
send release
wait_for "$log" "released" || true
since() { sed -n "/^mark $1\$/,\$p" "$log" | tail -n +2; }
printf 'owned 1\ndestroyclipboard\nrender text/uri-list\nclipboard now %s\\r\\n\nowned 1\nreleased\n' "$b" |
    cmp -s - <(since anew) ||
    { echo "offering anew and releasing logged: $(since anew | tr '\n' '|')" >&2; fail=1; }
if clip -t text/uri-list >/dev/null 2>&1; then echo "the released offer is still read" >&2; fail=1; fi

# 4. Text both ways through the edit.
click edtName
xdotool type --delay 30 "Vault 保险"
xdotool key ctrl+a ctrl+c
for _ in $(seq 100); do [ "$(clip 2>/dev/null || true)" = "Vault 保险" ] && break; sleep 0.05; done
[ "$(clip)" = "Vault 保险" ] || { echo "the edit's copy reads as: $(clip)" >&2; fail=1; }
printf 'pasted 粘贴' | xclip -i -selection clipboard >/dev/null 2>&1
sleep 0.2
click edtName
xdotool key ctrl+a ctrl+v
# The keys and the command travel apart: ask until the paste shows.
for _ in $(seq 50); do has_line "$log" "text pasted 粘贴" && break; send text; sleep 0.2; done
expect_line "$log" "text pasted 粘贴"

send quit
exec 3>&-
wait $pid
trap - EXIT
[ $fail -eq 0 ] || { echo "--- exchange log:" >&2; cat "$log" >&2; }
exit $fail
