#!/usr/bin/env bash
# Drag and drop across processes under X, with the mouse driven by xdotool:
# between two desktop peers (the file manager of the tests), from a peer onto
# a real window of the toolkit (taken, refused over its OK button, passed
# over, cancelled with Escape), from the toolkit's window onto a peer, which
# receives a readable file, and within the toolkit's window (that drag
# started from a posted message, not the move's handler). After its drags
# the window still clicks normally: no press stays held. Run inside an X
# server of its own (xvfb-run).
#
#   gtk_drag_test.sh <platform_ui_gtk_exchange> <desktop-peer> <output folder>
set -euo pipefail
exchange=$1
peer=$2
out=$3
. "$(dirname "$0")/x_test_lib.sh"
fail=0
rm -rf "$out"
mkdir -p "$out/files" "$out/vault" "$out/received"
log=$out/exchange.log positions=$out/positions.txt commands=$out/commands
sources=$out/source.log targets=$out/target.log
printf 'notes of the peer\n' >"$out/files/notes.txt"
head -c 65536 /dev/urandom >"$out/files/photo.jpg"
printf 'a report from the vault\n' >"$out/vault/report.txt"
notes="file://$out/files/notes.txt" photo="file://$out/files/photo.jpg"
report="file://$out/vault/report.txt"

# The toolkit's window spans (20, 20)-(500, 380); the peers sit to its right.
mkfifo "$commands"
"$exchange" "$positions" "$log" "$out/vault/report.txt" <"$commands" &
pids=($!)
exec 3>"$commands"
"$peer" --at 600,40 source "$out/files/notes.txt" "$out/files/photo.jpg" >"$sources" &
pids+=($!)
"$peer" --at 600,400 target "$out/received" >"$targets" &
pids+=($!)
trap 'exec 3>&-; kill "${pids[@]}" 2>/dev/null || true' EXIT
for name in "Vaultline exchange test" "desktop-peer source" "desktop-peer target"; do
    xdotool search --sync --name "$name" >/dev/null
done
for _ in $(seq 200); do [ -s "$positions" ] && break; sleep 0.05; done
wait_for "$sources" "$(head -n1 "$sources")" # the peers log their window once it is shown
source_at=(700 100) target_at=(700 460) nowhere=(900 700)
read -r list_x list_y < <(at listFiles)
read -r ok_x ok_y < <(at btnOK)
read -r edit_x edit_y < <(at edtName)

# 1. Peer to peer: the target copies both files.
drag "${source_at[@]}" "${target_at[@]}"
wait_for "$targets" "copied notes.txt" || true
wait_for "$targets" "copied photo.jpg" || true
expect_line "$targets" "received text/uri-list $notes\\r\\n$photo\\r\\n"
cmp -s "$out/files/photo.jpg" "$out/received/photo.jpg" || { echo "photo.jpg arrived changed" >&2; fail=1; }
wait_for "$sources" "dragend copy" || true

# 2. Peer onto the toolkit's window: its drop carries the addresses, as a copy.
drag "${source_at[@]}" "$list_x" "$list_y"
wait_for "$log" "drop text/uri-list action=1 from=0 data=$notes\\r\\n$photo\\r\\n" || true
expect_line "$log" "dragover actions=3 from=0 answer=1"
[ "$(count_lines "$sources" "dragend copy")" -eq 2 ] || { echo "the peer's second drag did not end as a copy" >&2; fail=1; }

# 3. Onto the OK button, which refuses: nothing is taken, the peer hears of no drop.
send() { echo "$*" >&3; }
send mark refused
drag "${source_at[@]}" "$ok_x" "$ok_y"
wait_for "$sources" "dragend none" || true
since() { sed -n "/^mark $1\$/,\$p" "$log" | tail -n +2; }
since refused | grep -qx "dragover actions=3 from=0 answer=0" || { echo "the OK button did not refuse" >&2; fail=1; }
! since refused | grep -q "^drop " || { echo "a refused drop was taken" >&2; fail=1; }
[ "$(since refused | grep -c '^dragleave$')" -eq 1 ] || { echo "the refused drop did not end the hover" >&2; fail=1; }

# 4. Over the window and on to where nothing takes drops; then cancelled with Escape over it.
send mark passing
drag "${source_at[@]}" "$list_x" "$list_y" "${nowhere[@]}"
sleep 0.3
send mark cancelled
drag "${source_at[@]}" "$list_x" "$list_y" -- key Escape
for _ in $(seq 100); do [ "$(count_lines "$sources" "dragend none")" -ge 3 ] && break; sleep 0.05; done
[ "$(since passing | sed '/^mark cancelled$/q' | grep -c '^dragleave$')" -eq 1 ] ||
    { echo "no leave when the drag moved on: $(since passing | tr '\n' '|')" >&2; fail=1; }
[ "$(since cancelled | grep -c '^dragleave$')" -eq 1 ] ||
    { echo "no leave when the drag was cancelled: $(since cancelled | tr '\n' '|')" >&2; fail=1; }
! since passing | grep -q "^drop " || { echo "a drag that did not end on the window dropped on it" >&2; fail=1; }
[ "$(count_lines "$sources" "dragend none")" -eq 3 ] || { echo "the passing and cancelled drags did not end with nothing done" >&2; fail=1; }

# 5. The toolkit's window onto the peer: a readable file arrives, the window hears a copy.
drag "$list_x" "$list_y" "${target_at[@]}"
wait_for "$targets" "copied report.txt" || true
expect_line "$targets" "received text/uri-list $report\\r\\n"
cmp -s "$out/vault/report.txt" "$out/received/report.txt" || { echo "report.txt arrived changed" >&2; fail=1; }
wait_for "$log" "dragend 1 capture=none held=0" || true
[ -f "$out/vault/report.txt" ] || { echo "the source file is gone" >&2; fail=1; }

# 6. Within the toolkit's window, the drag started from a posted message
# rather than the move's handler: its own drop, marked as coming from this process.
send postdrags
wait_for "$log" "drags start from a posted message" || true
drag "$list_x" "$list_y" "$edit_x" "$edit_y"
wait_for "$log" "drop text/uri-list action=1 from=1 data=$report\\r\\n" || true
[ "$(count_lines "$log" "dragend 1 capture=none held=0")" -eq 2 ] || { echo "the drag within the window did not end as a copy" >&2; fail=1; }

# 7. The window still clicks as before: one press, one click.
click btnOK
wait_for "$log" "click btnOK" || true
[ "$(count_lines "$log" "click btnOK")" -eq 1 ] || { echo "expected exactly one click of btnOK" >&2; fail=1; }

send quit
exec 3>&-
wait "${pids[0]}"
trap - EXIT
kill "${pids[@]:1}" 2>/dev/null || true
if [ $fail -ne 0 ]; then
    for f in "$log" "$sources" "$targets"; do echo "--- $(basename "$f"):" >&2; cat "$f" >&2; done
fi
exit $fail
