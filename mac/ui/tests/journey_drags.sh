#!/usr/bin/env bash
# corvane-usbenc's drags under X (xvfb-run), through the probe, on a copy
# of a fixture vault, with desktop-peer as the file manager: a vault row
# dragged onto the computer table is saved there; a computer row dragged
# onto the vault pane is added; a vault row dropped on a folder row moves
# into it; a folder dropped on itself is refused; the peer's files dropped
# on the vault pane are added; a vault row dropped on the peer arrives as a
# readable decrypted copy; a drop on search results is refused. The tool
# then finds the vault as the journey left it.
#
#   journey_drags.sh <corvane-usbenc> <vaultline> <screenshot> <fixtures> <output folder> <desktop-peer>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/journey_lib.sh" drags "$@"
peer=$6

drive=$work/drive
cp -r "$fixtures/vault-basic" "$drive"
details=XXProtectDetailListViewController
mkdir -p "$HOME/Desktop" "$work/peer" "$work/received"
printf 'on the desktop\n' >"$HOME/Desktop/desk.txt"
printf 'from the file manager\n' >"$work/peer/peer note.txt"
start_peer() { # NAME X,Y MODE ARG...: its pid in peer_pid
    local name=$1 at=$2
    shift 2
    "$peer" --at "$at" "$@" >"$work/$name.log" &
    peer_pid=$!
    pids+=("$peer_pid")
    local i
    for i in $(seq 200); do
        grep -q '^window ' "$work/$name.log" 2>/dev/null && return 0
        sleep 0.05
    done
    fail "desktop-peer $name never showed its window"
}
wait_log() { # NAME LINE
    local i
    for i in $(seq 200); do grep -qxF -- "$2" "$work/$1.log" && return 0; sleep 0.05; done
    fail "desktop-peer $1 did not log '$2': $(cat "$work/$1.log")"
}
empty_of() { # LIST: a point below its rows
    local x y w h
    read -r x y w h < <(probe_control "$1" | cut -f5-8 | tr '\t' ' ')
    echo "$((x + w / 2)) $((y + h - 15))"
}

start
wait_for loginBtn
log_in 'correct horse'
double_click_row_text $details Vault
wait_rows $details "Docs|hello.txt|Ärger ü.txt|中文名.txt|zero.bin|"
click_row_text computerFolderOutline Desktop
wait_rows computerFileTable "desk.txt|"

echo "== a vault row onto the computer table: saved there"
drag_to "$(row_centre $details hello.txt)" "$(empty_of computerFileTable)"
dismiss_reminder >/dev/null
wait_rows computerFileTable "desk.txt|hello.txt|"
[ "$(cat "$HOME/Desktop/hello.txt")" = "Hello, vault!" ] || fail "the saved copy differs"

echo "== a computer row onto the vault pane: added"
drag_to "$(row_centre computerFileTable desk.txt)" "$(empty_of $details)"
dismiss_reminder >/dev/null
wait_rows $details "Docs|desk.txt|hello.txt|Ärger ü.txt|中文名.txt|zero.bin|"

echo "== a vault row onto a folder row: moved; a folder onto itself: refused"
drag_to "$(row_centre $details desk.txt)" "$(row_centre $details Docs)"
dismiss_reminder >/dev/null
wait_rows $details "Docs|hello.txt|Ärger ü.txt|中文名.txt|zero.bin|"
drag_to "$(row_centre $details Docs)" "$(row_centre $details Docs)"
text=$(dismiss_reminder)
[ "$text" = "A folder cannot be copied or moved into itself." ] || fail "onto itself said '$text'"

echo "== the peer's files onto the vault pane: added"
start_peer source 20,20 source "$work/peer/peer note.txt"
drag_to "120 60" "$(empty_of $details)"
wait_log source "dragend copy"
dismiss_reminder >/dev/null
wait_rows $details "Docs|hello.txt|peer note.txt|Ärger ü.txt|中文名.txt|zero.bin|"
[ -e "$work/peer/peer note.txt" ] || fail "the peer's file went"
kill "$peer_pid"

echo "== a vault row onto the peer: a readable copy"
start_peer target 20,500 target "$work/received"
drag_to "$(row_centre $details "中文名.txt")" "120 540"
wait_log target "copied 中文名.txt"
[ "$(stat -c %s "$work/received/中文名.txt")" = 5000 ] || fail "the copy the peer got differs"
snap 01-drags-en
kill "$peer_pid" # its window would cover the menus

echo "== a drop on search results: refused"
type_into searchField txt
xdotool key Return
wait_rows $details "desk.txt|hello.txt|peer note.txt|Ärger ü.txt|中文名.txt|"
drag_to "$(row_centre computerFileTable desk.txt)" "$(empty_of $details)"
wait_for reminderOkBtn
snap 02-search-drop-refused-en
text=$(dismiss_reminder)
[ "$text" = "Files cannot be dropped onto search results." ] || fail "the drop said '$text'"

click mainItemSubOne
click exist
ended "$pid"
[ "$status" = 0 ] || fail "Exit ended with $status"

echo "== the vault as the tool sees it"
listing=$(tool_listing)
expect_listed "$listing" Docs/desk.txt "peer note.txt" hello.txt
! grep -qxF desk.txt <<<"$listing" || fail "the moved file stayed: $listing"
expect_sound
echo "the journey passed"
