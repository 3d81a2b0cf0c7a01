#!/usr/bin/env bash
# Drives a real window of the toolkit under X with xdotool: types into the
# edit (English and Chinese), picks the combo's second item, selects a list
# row, clicks the button and presses it with Space and Enter, composes an
# accented letter with a dead key, tries to shrink the window below the skin's
# minimum size, then checks the notifications the window logged, its size,
# its rounded corner, and keeps its screenshot. Run inside an X server of its
# own (xvfb-run).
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
wid=$(xdotool search --sync --name "Vaultline UI test" | head -n1)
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
# The focused button: Space and Enter press it; they type nothing.
xdotool key space Return
# A dead key composes (shown in the edit, not yet text); the next key commits.
click edtName
xdotool key End dead_acute
xdotool key e

# The skin's minimum is 300 x 200: a narrower window is sized back to 300
# wide. Wait until the new height shows that the resize was carried out.
xdotool windowsize "$wid" 120 400
geometry() { xdotool getwindowgeometry --shell "$wid" | awk -F= '$1=="WIDTH"{w=$2} $1=="HEIGHT"{h=$2} END{print w, h}'; }
for _ in $(seq 100); do
    read -r width height < <(geometry)
    [ "$height" -eq 400 ] && [ "$width" -ge 300 ] && break
    sleep 0.05
done
# Keys go to the window under the pointer, which the resize left outside.
xdotool mousemove --sync --window "$wid" 20 60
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
expect "text edtName abc保险é"
expect "preedit edtName ´"
[ "$(grep -cx 'click btnOK 0' "$log")" -eq 3 ] || { echo "expected 3 clicks of btnOK" >&2; fail=1; }
expect "size 300 400"
expect "pixel caption e30920"
# The corner is cut away (roundcorner="4,4"): the screen behind shows there,
# not the window's border or caption.
corner=$(awk '$1 == "pixel" && $2 == "corner" { print $3 }' "$log")
case "$corner" in 999999 | e30920 | f5f5f5 | "") echo "corner not cut: $corner" >&2; fail=1 ;; esac
[ "$(grep -c '^textchanged edtName' "$log")" -eq 6 ] || { echo "expected 6 text changes" >&2; fail=1; }
head -c 8 "$shot" | od -An -c | grep -q 'P   N   G' || { echo "no screenshot" >&2; fail=1; }
exit $fail
