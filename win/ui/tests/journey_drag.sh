#!/usr/bin/env bash
# Drag and drop with the mouse, under X (xvfb-run), driven through the
# automation probe, on a copy of the vault-basic fixture with Trip/Tripdays
# added by the tool; desktop-peer stands in for a file manager (a drag
# source of files, a drop target that copies what it receives).
#
# Log in -> Trip -> a computer file dragged onto the vault pane is encrypted
# there and stays on the computer -> dragged on over the Tripdays row (its
# background shows the drop highlight in a screenshot) it moves into that
# folder -> in the search view a folder dragged onto its own subfolder is
# refused with 816 and the view stays; its subfolder dragged onto the
# computer pane is decrypted there -> the peer's files dropped on the vault
# pane are encrypted (dropped again, the exist prompt asks only after the
# drag ended; a drag cancelled with Escape moves nothing), on the computer
# pane copied into its folder; files of that folder itself are refused with
# 5301 -> a vault file dropped on the peer arrives as a readable copy and
# stays in the vault; no row the drag crossed stays highlighted -> quit: no
# decrypted copy is left, and the tool sees the vault as the drags left it.
# Screenshots stay in the output folder.
#
#   journey_drag.sh <corvane-vaultline> <vaultline> <screenshot> <fixtures> <output folder> <desktop-peer>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/journey_lib.sh" drag "$@"
peer=$6

drive=$work/drive
password='correct horse'
printf '%s\n' "$password" >"$work/password"
staging=$XDG_RUNTIME_DIR/corvane-vaultline.staging
vault_cat() { "$tool" cat "$drive" "$1" --password-file "$work/password"; }
vault_has() { vault_cat "$1" >/dev/null 2>&1; }
# A peer window at X,Y (left of the main window, which the display centres);
# its log is $work/NAME.log.
start_peer() { # NAME X,Y MODE ARG...
    local name=$1 at=$2
    shift 2
    "$peer" --at "$at" "$@" >"$work/$name.log" &
    pids+=("$!")
    local i
    for i in $(seq 200); do
        grep -q '^window ' "$work/$name.log" 2>/dev/null && return 0
        sleep 0.05
    done
    fail "desktop-peer $name never showed its window"
}
wait_log() { # NAME COUNT LINE: waits up to 10 s for COUNT such lines in the peer's log
    local i
    for i in $(seq 200); do
        [ "$(grep -cxF -- "$3" "$work/$1.log")" -ge "$2" ] && return 0
        sleep 0.05
    done
    fail "desktop-peer $1 did not log '$3' $2 times: $(cat "$work/$1.log")"
}
# Where a drop lands on a list's empty space: under its rows.
empty_of() { # LIST
    local x y w h
    read -r x y w h < <(probe_control "$1" | cut -f5-8 | tr '\t' ' ')
    echo "$((x + w / 2)) $((y + h - 15))"
}
expect_message() { # TEXT: the message window says TEXT; it is closed
    expect_text txtMsg "$1" || fail "the message is '$(text_of txtMsg)'"
}
close_message() {
    click btnOK
    wait_gone txtMsg || fail "the message window stays"
}
job_ended() { wait_gone pgs || fail "the progress window stays"; }
# The peer's two files dragged onto a pane's empty space (the peer's nth
# drag), shown in the pane once the job ended.
drop_peer_files() { # PANE N SNAPSHOT
    drag_to "160 120" "$(empty_of "$1")"
    wait_log source "$2" "dragend copy"
    row_line "$1" "peer note.txt" >/dev/null
    row_line "$1" "Bild 图.bin" >/dev/null
    job_ended
    snap "$3"
}
# The colour of one pixel of a screenshot, as RRGGBB.
pixel_of() { # PNG X Y
    python3 - "$@" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
x, y = int(sys.argv[2]), int(sys.argv[3])
pos, idat = 8, b""
while pos < len(data):
    size, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + size]
    pos += 12 + size
    if kind == b"IHDR":
        width, height, depth, colour = struct.unpack(">IIBB", body[:10])
    elif kind == b"IDAT":
        idat += body
raw, bpp = zlib.decompress(idat), {2: 3, 6: 4}[colour]
stride, prev = width * bpp, bytearray(width * bpp)
for row in range(y + 1):  # undo the filters of the rows down to y
    kind, line = raw[row * (stride + 1)], bytearray(raw[row * (stride + 1) + 1:(row + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b, c = prev[i], prev[i - bpp] if i >= bpp else 0
        p = a + b - c
        pred = [0, a, b, (a + b) // 2,
                a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else b if abs(p - b) <= abs(p - c) else c][kind]
        line[i] = (line[i] + pred) & 255
    prev = line
print("%02X%02X%02X" % tuple(prev[x * bpp:x * bpp + 3]))
PY
}
# A point of a row right of its texts, where only its background shows.
row_background() { # LIST TEXT
    local line x y w h
    line=$(row_line "$1" "$2") || return 1
    read -r x y w h < <(echo "$line" | cut -f5-8 | tr '\t' ' ')
    echo "$((x + w - 20)) $((y + h / 2))"
}

echo "== a copy of vault-basic with Trip/Tripdays; a computer file; the peer's files"
mkdir -p "$drive"
cp -r "$fixtures/vault-basic/.CorvaneVaultline" "$drive/"
"$tool" mkdir "$drive" Trip/Tripdays -p --password-file "$work/password"
plan="Reiseplan ä.txt"
printf 'day one: the coast\nday two: the hills\n' >"$HOME/$plan"
cp "$HOME/$plan" "$work/$plan"
mkdir -p "$work/peer" "$work/received"
printf 'a note from the file manager\n' >"$work/peer/peer note.txt"
head -c 300000 /dev/urandom >"$work/peer/Bild 图.bin"
docs_before=$("$tool" ls "$drive" Docs -R --json --password-file "$work/password")

echo "== log in; Trip in the vault pane, the home folder in the computer pane"
start
login_to Trip Tripdays
row_line computerList "$plan" >/dev/null
snap 01-trip

echo "== a computer file dragged onto the vault pane is copied into the vault"
from=$(row_centre computerList "$plan") to=$(empty_of vaultList)
drag_to "$from" "$to"
row_line vaultList "$plan" >/dev/null
job_ended
snap 02-computer-to-vault
row_line computerList "$plan" >/dev/null
cmp -s "$HOME/$plan" "$work/$plan" || fail "the computer file changed or went"

echo "== a vault file dragged onto a folder row moves into that folder"
from=$(row_centre vaultList "$plan") to=$(row_centre vaultList "Tripdays")
read -r bg_x bg_y < <(row_background vaultList "Tripdays")
[ "$(pixel_of "$out/02-computer-to-vault.png" "$bg_x" "$bg_y")" = FFFFFF ] ||
    fail "the Tripdays row is tinted before anything is dragged"
press_and_move "$from" "$to"
snap 03-over-folder-row
release_here
[ "$(pixel_of "$out/03-over-folder-row.png" "$bg_x" "$bg_y")" != FFFFFF ] ||
    fail "the folder row under the drag is not highlighted"
wait_row_gone vaultList "$plan"
job_ended
snap 04-moved-into-folder
double_click_row_text vaultList "Tripdays"
row_line vaultList "$plan" >/dev/null
click btnBack
row_line vaultList "Tripdays" >/dev/null

echo "== a folder dragged onto its own subfolder: 816, nothing moves"
click btnBack
row_line vaultList "Docs" >/dev/null
click edtSearch
xdotool type --delay 40 "Trip"
row_line vaultList "Tripdays" >/dev/null
row_line vaultList "Trip" >/dev/null
from=$(row_centre vaultList "Trip") to=$(row_centre vaultList "Tripdays")
drag_to "$from" "$to"
expect_message 'Operation not permitted\nThe destination folder is a subfolder of the source folder.'
snap 05-folder-onto-subfolder
close_message
# Nothing moved: the pane still shows the search's results.
row_line vaultList "Trip" >/dev/null
row_line vaultList "Tripdays" >/dev/null
[ "$(row_texts vaultList | wc -l)" = 2 ] || fail "the vault pane shows: $(row_texts vaultList | tr '\n' '|')"

echo "== a vault folder dragged from the search view onto the computer pane: a decrypted copy"
from=$(row_centre vaultList "Tripdays") to=$(empty_of computerList)
drag_to "$from" "$to"
row_line computerList "Tripdays" >/dev/null
job_ended
snap 06-vault-to-computer
cmp -s "$HOME/Tripdays/$plan" "$work/$plan" || fail "the folder's file was decrypted wrong"
double_click_row_text vaultList "Trip"
row_line vaultList "Tripdays" >/dev/null

echo "== the peer's files dropped on the vault pane are encrypted into its folder"
start_peer source 40,40 source "$work/peer/peer note.txt" "$work/peer/Bild 图.bin"
drop_peer_files vaultList 1 07-peer-to-vault
[ -f "$work/peer/peer note.txt" ] && [ -f "$work/peer/Bild 图.bin" ] ||
    fail "a drop into the vault removed the peer's files"

echo "== dropped again: the drag has ended before the exist prompt asks; Skip for all"
cp "$work/peer/peer note.txt" "$work/note-first.txt"
printf 'changed in the file manager\n' >>"$work/peer/peer note.txt"
drag_to "160 120" "$(empty_of vaultList)"
wait_for txtPrompt || fail "no exist prompt for the names already in Trip"
wait_log source 2 "dragend copy"
snap 08-exist-prompt
click optIgnore
click btnSkip
job_ended

echo "== a drag cancelled with Escape over a folder row moves nothing"
from=$(row_centre vaultList "peer note.txt") to=$(row_centre vaultList "Tripdays")
press_and_move "$from" "$to"
xdotool key Escape
release_here
sleep 0.5
is_shown pgs && fail "a cancelled drag started a job"
row_line vaultList "peer note.txt" >/dev/null
snap 09-cancelled

echo "== dropped on the computer pane they are copied into its folder"
drop_peer_files computerList 3 10-peer-to-computer
cmp -s "$HOME/Bild 图.bin" "$work/peer/Bild 图.bin" || fail "Bild 图.bin arrived changed"
cmp -s "$HOME/peer note.txt" "$work/peer/peer note.txt" || fail "peer note.txt arrived changed"

echo "== files of the folder the computer pane shows, dropped on it: 5301"
home_before=$(ls -A "$HOME")
start_peer same 40,220 source "$HOME/$plan"
to=$(empty_of computerList)
drag_to "160 300" "$to"
expect_message "Operation not permitted\\nDon't allow the same copy path"
snap 11-same-folder
close_message
row_selected computerList "peer note.txt" || fail "the refused drop changed the computer pane's selection"
[ "$(ls -A "$HOME")" = "$home_before" ] || fail "the home folder changed: $(ls -A "$HOME")"
cmp -s "$HOME/$plan" "$work/$plan" || fail "the dropped file changed"

echo "== a vault file dropped on the peer arrives as a readable copy"
start_peer target 40,600 target "$work/received"
from=$(row_centre vaultList "Bild 图.bin")
drag_to "$from" "160 680"
wait_log target 1 "copied Bild 图.bin"
snap 12-vault-to-peer
# The drag left the window over the rows below; none stays drawn as under the pointer.
for name in "peer note.txt" "Tripdays"; do
    read -r bg_x bg_y < <(row_background vaultList "$name")
    [ "$(pixel_of "$out/12-vault-to-peer.png" "$bg_x" "$bg_y")" = FFFFFF ] ||
        fail "the row $name stays highlighted after the drag left the window"
done
cmp -s "$work/received/Bild 图.bin" "$work/peer/Bild 图.bin" ||
    fail "the peer received a file that differs from the original"
received=$(sed -n 's/^received text\/uri-list file:\/\/\([^\\]*\)\\r\\n$/\1/p' "$work/target.log")
case "$received" in "$staging"/*) ;; *) fail "the peer was given $received, outside the staging folder" ;; esac
row_line vaultList "Bild 图.bin" >/dev/null

echo "== quit: nothing decrypted is left"
click btnClose
ended "$pid"
[ "$status" = 0 ] || fail "the program ended with $status"
[ -e "$staging" ] && fail "decrypted copies stay after the end: $(ls -R "$staging")"

echo "== what the vault holds"
vault_cat "Trip/Tripdays/$plan" >"$work/moved.txt" || fail "the moved file is not in Trip/Tripdays"
cmp -s "$work/moved.txt" "$work/$plan" || fail "the moved file reads: $(cat "$work/moved.txt")"
vault_has "Trip/$plan" && fail "the moved file stays in Trip as well"
vault_has "$plan" && fail "the computer file was added to the vault root"
vault_cat "Trip/peer note.txt" >"$work/note.txt" || fail "peer note.txt is not in Trip"
cmp -s "$work/note.txt" "$work/note-first.txt" || fail "peer note.txt in the vault reads: $(cat "$work/note.txt")"
vault_cat "Trip/Bild 图.bin" >"$work/bild.bin" || fail "Bild 图.bin is not in Trip"
cmp -s "$work/bild.bin" "$work/peer/Bild 图.bin" || fail "Bild 图.bin differs in the vault"
"$tool" ls "$drive" Trip -R --password-file "$work/password" >"$work/trip.txt"
[ "$(cat "$work/trip.txt")" = "$(printf '%s\n' "Bild 图.bin" "peer note.txt" "Tripdays/" "Tripdays/$plan")" ] ||
    fail "Trip holds: $(cat "$work/trip.txt")"
[ "$("$tool" ls "$drive" Docs -R --json --password-file "$work/password")" = "$docs_before" ] ||
    fail "Docs changed"
"$tool" check "$drive" --password-file "$work/password" || fail "the vault is not sound"
echo "journey passed; screenshots in $out"
