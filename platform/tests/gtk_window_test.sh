#!/usr/bin/env bash
# Drives a real window of the toolkit under X with xdotool: types into the
# edit (English and Chinese), picks the combo's second item, selects a list
# row, clicks the button, then checks the notifications the window logged and
# keeps its screenshot. Run inside an X server of its own (xvfb-run).
#
#   gtk_window_test.sh <platform_ui_gtk_demo> <output folder>
set -euo pipefail
demo=$1
out=$2
mkdir -p "$out"
positions=$out/positions.txt log=$out/notifications.log shot=$out/gtk_window.png
rm -f "$positions" "$log" "$shot"

"$demo" "$positions" "$log" "$shot" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

# Wait for the window to be mapped and to have written where its controls are.
xdotool search --sync --name "Vaultline UI test" >/dev/null
for _ in $(seq 200); do [ -s "$positions" ] && break; sleep 0.1; done
[ -s "$positions" ] || { echo "the window never wrote its positions" >&2; exit 1; }
at() { awk -v n="$1" '$1 == n { print $2, $3 }' "$positions"; }
click() { read -r x y < <(at "$1"); xdotool mousemove --sync "$x" "$y" click 1; }

click edtName
xdotool type --delay 30 "abc"
xdotool type --delay 30 "保险"
click cbLanguage
click cbLanguage.item1
click listFiles.row1
click btnOK
xdotool key F12

wait $pid
trap - EXIT
cat "$log"

fail=0
expect() {
    if ! grep -qx -- "$1" "$log"; then echo "missing notification: $1" >&2; fail=1; fi
}
expect "setfocus edtName 0"
expect "textchanged edtName 0"
expect "itemselect cbLanguage 1"
expect "itemselect listFiles 1"
expect "click btnOK 0"
expect "text edtName abc保险"
[ "$(grep -c '^textchanged edtName' "$log")" -eq 5 ] || { echo "expected 5 text changes" >&2; fail=1; }
head -c 8 "$shot" | od -An -c | grep -q 'P   N   G' || { echo "no screenshot" >&2; fail=1; }
exit $fail
