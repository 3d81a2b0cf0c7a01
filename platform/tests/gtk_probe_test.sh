#!/usr/bin/env bash
# The GTK probe's conventions, checked on a real window under X: named,
# unnamed and insensitive widgets, a hidden stack page, a password entry,
# a 10,000-row list, an expanded outline, an icon view and an open menu;
# clicking the probe's centres of list row 2 and outline row 0:1 selects
# exactly those rows.
#
#   gtk_probe_test.sh <gtk_probe_demo> <output folder>
set -euo pipefail
demo=$1 out=$2
mkdir -p "$out"
export PROBE=$out/probe.txt
rm -f "$PROBE"
. "$(dirname "$0")/../journey/probe_lib.sh"
fail() { echo "FAIL: $*" >&2; probe_dump; exit 1; }

"$demo" "$PROBE" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

wait_for okBtn OK
line() { awk -F'\t' -v n="$1" '$1 == "C" && $3 == n' "$PROBE"; }
rows() { awk -F'\t' -v n="$1" '$1 == "R" && $3 == n { print $4 "=" $10 }' "$PROBE"; }

[ "$(line okBtn | cut -f4,9,10)" = "$(printf 'Button\t1\t1')" ] || fail "okBtn: $(line okBtn)"
[ "$(line offBtn | cut -f10)" = 0 ] || fail "offBtn is not insensitive"
[ "$(line tickBox | cut -f11)" = 1 ] || fail "tickBox is not selected"
! grep -q Unnamed "$PROBE" || fail "an unnamed widget is listed"
[ "$(line pwdField | cut -f12)" = "" ] || fail "the password entry's text is written"
[ "$(line nameField | cut -f12)" = plain ] || fail "the entry's text is missing"
is_shown shownLabel || fail "the shown stack page is missing"
! is_shown hiddenLabel || fail "a hidden stack page is listed as shown"
! is_shown openItem || fail "a closed menu's item is listed"
grep -q "^W	[0-9]*	Probe test	" "$PROBE" || fail "no window line"

# Rows: those in view only, by tree path, with column 0's text.
n=$(rows bigList | wc -l)
[ "$n" -ge 5 ] && [ "$n" -le 40 ] || fail "bigList lists $n rows"
[ "$(rows bigList | head -n 2 | tr '\n' ' ')" = "0=row 0 1=row 1 " ] || fail "bigList rows: $(rows bigList | head -n 3)"
[ "$(rows outline | tr '\n' ' ')" = "0=A 0:0=A1 0:1=A2 1=B 1:0=B1 " ] || fail "outline rows: $(rows outline)"
[ "$(rows icons | tr '\n' ' ')" = "0=one 1=two 2=three " ] || fail "icon rows: $(rows icons)"

# Clicking a row's centre selects exactly that row.
selected() { awk -F'\t' -v n="$1" '$1 == "R" && $3 == n && $9 == 1 { print $4 }' "$PROBE" | tr '\n' ' '; }
click_row bigList 2
for _ in $(seq 100); do [ "$(selected bigList)" = "2 " ] && break; sleep 0.05; done
[ "$(selected bigList)" = "2 " ] || fail "bigList selection: $(selected bigList)"
click_row outline 0:1
for _ in $(seq 100); do [ "$(selected outline)" = "0:1 " ] && break; sleep 0.05; done
[ "$(selected outline)" = "0:1 " ] || fail "outline selection: $(selected outline)"

# An open menu is a window of its own, its items listed.
click fileMenu
wait_for openItem Open
[ "$(line quitItem | cut -f10)" = 0 ] || fail "quitItem is not insensitive"
[ "$(grep -c '^W' "$PROBE")" -ge 2 ] || fail "the open menu is not a window"
xdotool key Escape
wait_gone openItem
echo "the GTK probe: all checks passed"
