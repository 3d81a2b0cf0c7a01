#!/usr/bin/env bash
# A vault folder of 10,000 files and the menus, under X (xvfb-run), driven
# through the automation probe: the wheel over the vault list scrolls it;
# a click on a row, then End, Home, Down and Shift+Down move the selection
# and keep it in view; the menus: quick clicks across the menu bar leave one
# menu open, Escape and a click elsewhere close it; the same menu in
# Chinese. Then the tool finds the vault sound. Screenshots of the scrolled
# list and of the menu in both languages stay in the output folder.
#
#   journey_wheel.sh <corvane-vaultline> <vaultline> <screenshot> <fixtures> <output folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/journey_lib.sh" wheel "$@"

first_row() { # LIST: the number of its first row in view
    awk -F'\t' -v n="$1" '$1 == "R" && $3 == n { print $4 }' "$PROBE" | sort -n | head -1
}
wait_first_row_beyond() { # LIST N: waits until the first row in view is beyond N
    local i
    for i in $(seq 200); do
        [ "$(first_row "$1")" -gt "$2" ] && return 0
        sleep 0.05
    done
    fail "$1 still shows row $(first_row "$1") first (wanted beyond $2)"
}
# Waits until the first row in view has stayed the same for half a second:
# the wheel's clicks still on their way have all arrived.
wait_first_row_settled() { # LIST
    local i last now same=0
    last=$(first_row "$1")
    for i in $(seq 200); do
        sleep 0.05
        now=$(first_row "$1")
        if [ "$now" = "$last" ]; then
            same=$((same + 1))
            [ "$same" -ge 10 ] && return 0
        else
            same=0
            last=$now
        fi
    done
    fail "$1 keeps scrolling"
}
selected_rows() { # LIST: the numbers of its selected rows in view
    awk -F'\t' -v n="$1" '$1 == "R" && $3 == n && $9 == 1 { print $4 }' "$PROBE"
}
menus() { grep -c $'^W\t[0-9]*\tmenu\t' "$PROBE" || true; }
wait_menus() { # N: waits until N menus are shown
    local i
    for i in $(seq 100); do
        [ "$(menus)" = "$1" ] && return 0
        sleep 0.05
    done
    fail "$(menus) menus are shown, expected $1"
}
wait_selected() { # LIST TEXT: waits until that row is in view and selected
    local i
    for i in $(seq 100); do
        row_selected "$1" "$2" 2>/dev/null && return 0
        sleep 0.05
    done
    fail "$2 is not shown selected in $1"
}

echo "== a copy of vault-basic with a folder of 10,000 files added by the tool"
drive=$work/drive
password='correct horse'
mkdir -p "$drive" "$work/Many"
cp -r "$fixtures/vault-basic/.CorvaneVaultline" "$drive/"
printf '%s\n' "$password" >"$work/password"
for i in $(seq -w 0 9999); do printf '%s\n' "$i" >"$work/Many/f$i.txt"; done
"$tool" add "$drive" "$work/Many" --password-file "$work/password" >/dev/null

echo "== log in and open the folder"
start
login_to Many f0000.txt
[ "$(first_row vaultList)" = 0 ] || fail "the folder opens scrolled"

echo "== the wheel over the rows scrolls the list"
read -r x y < <(row_centre vaultList f0003.txt)
pointer_to "$x" "$y"
xdotool click 5
wait_first_row_beyond vaultList 0
xdotool click --repeat 4 --delay 50 5
wait_first_row_beyond vaultList 5
wait_first_row_settled vaultList
scrolled=$(first_row vaultList)
xdotool click 4
wait_for vaultList
for i in $(seq 100); do [ "$(first_row vaultList)" -lt "$scrolled" ] && break; sleep 0.05; done
[ "$(first_row vaultList)" -lt "$scrolled" ] || fail "the wheel up does not scroll back"
xdotool click --repeat 3 --delay 50 5
sleep 0.3
snap 01-scrolled

echo "== keys: End, Home, Down and Shift+Down move the selection"
top=$(first_row vaultList)
row=f$(printf '%04d' $((top + 2))).txt
click_row_text vaultList "$row"
wait_selected vaultList "$row"
xdotool key End
wait_selected vaultList f9999.txt
snap 02-end
xdotool key Home
wait_selected vaultList f0000.txt
[ "$(first_row vaultList)" = 0 ] || fail "Home does not scroll to the top"
xdotool key Down shift+Down shift+Down
wait_selected vaultList f0003.txt
for name in f0001.txt f0002.txt; do row_selected vaultList "$name" || fail "$name is not selected"; done
row_selected vaultList f0000.txt && fail "f0000.txt stays selected"
xdotool key Next
for i in $(seq 100); do [ "$(first_row vaultList)" -gt 0 ] && break; sleep 0.05; done
[ "$(selected_rows vaultList)" -gt 6 ] || fail "Page Down selects row $(selected_rows vaultList)"
[ "$(first_row vaultList)" -gt 0 ] || fail "Page Down does not scroll to the row it selects"

echo "== menus: quick clicks across the bar leave one open; Escape and a click elsewhere close it"
for name in btnFile btnEdit btnLook; do
    read -r x y < <(centre_of "$(probe_control "$name")")
    xdotool mousemove "$x" "$y" click 1
done
sleep 0.5
wait_menus 1
row_line listMenu "Icons" >/dev/null || fail "the open menu is not the View menu"
xdotool key Escape
wait_menus 0
expect_text btnLock "Lock"
click btnFile
wait_menus 1
row_line listMenu "Lock" >/dev/null
snap 03-menu-english
click edtSearch
wait_menus 0

echo "== the same menu in Chinese"
click btnLock
wait_for edtPwdHint
click cbLanguage
click_row cbLanguage 1
expect_text btnLogin "登录"
click edtPwdHint
xdotool type --delay 20 "$password"
xdotool key Return
wait_for btnLock "锁定"
click btnFile
wait_menus 1
snap 04-menu-chinese
xdotool key Escape
wait_menus 0

echo "== quit; the vault, as the tool sees it"
click btnClose
ended "$pid"
[ "$status" = 0 ] || fail "the program ended with $status"
"$tool" ls "$drive" Many --password-file "$work/password" | grep -c 'f[0-9]*\.txt' >"$work/count"
[ "$(cat "$work/count")" = 10000 ] || fail "the vault's Many holds $(cat "$work/count") files"
"$tool" check "$drive" --password-file "$work/password" || fail "the vault is not sound"
echo "journey passed; screenshots in $out"
