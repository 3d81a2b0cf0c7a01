#!/usr/bin/env bash
# A user's first start of corvane-usbenc, under X (xvfb-run), driven through
# the probe: an empty drive -> the agreement (Next only once accepted) ->
# the account (a repetition that differs blocks OK; a 33rd character is not
# taken) -> a wrong password, then the hint -> login -> change the password
# -> locked -> the login page's drive check keeps it -> login with the new
# password -> Chinese (the menus change) -> Exit. Then: the tool opens the
# vault with the new password and shows the hint; a second start says the
# program runs; a vault held by another program is refused with its own
# message; the drive moved away ends the program and leaves no temporary
# folder. Screenshots of every window stay in the output folder.
#
#   journey_start.sh <corvane-usbenc> <vaultline> <screenshot> <fixtures> <output folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/journey_lib.sh" start "$@"

drive=$work/drive
mkdir -p "$drive"
first='abcDEF123'
second='Second2nd!'
hint='the first one'
hint2='the second one'

echo "== first start: the agreement"
start
wait_for acceptBox
wait_enabled nextBtn 0
snap 01-agreement
click acceptBox
wait_enabled nextBtn 1
click nextBtn

echo "== the account"
wait_for registOkBtn
type_into passwordField "$first"
type_into repeatField "${first}x"
wait_enabled registOkBtn 0
[ -n "$(text_of ruleTip)" ] || fail "no tip for a repetition that differs"
snap 02-account-mismatch
click repeatField
xdotool key End BackSpace
wait_enabled registOkBtn 1
type_into hintField "$hint"
# A 33rd character is not taken.
type_into hintField "$(printf 'x%.0s' $(seq 40))"
[ "$(text_of hintField | wc -m)" -le 33 ] || fail "the hint holds more than 32 characters"
click hintField
xdotool key ctrl+a
xdotool type --delay 20 "$hint"
snap 03-account
click registOkBtn

echo "== a wrong password, then the hint"
wait_for loginBtn
log_in_fails() {
    type_into passwordField "$1"
    xdotool key Return
    dismiss_reminder >"$work/told"
}
log_in_fails wrongpass
[ -s "$work/told" ] || fail "a wrong password said nothing"
snap 04-wrong-password
click forgetBtn
[ "$(dismiss_reminder)" = "$hint" ] || fail "the hint is not '$hint'"

echo "== login, change the password"
click passwordField
xdotool key ctrl+a BackSpace
log_in "$first"
[ -n "$(text_of usageLabel)" ] || fail "no usage text"
[ -n "$(text_of protectLabel)" ] || fail "no protection label"
snap 05-main
click mainItemSubFour
click changePW
wait_for changeOkBtn
type_into oldPasswordField "$first"
type_into newPasswordField "$second"
type_into repeatField "$second"
type_into hintField "$hint2"
wait_enabled changeOkBtn 1
snap 06-change-password
click changeOkBtn
dismiss_reminder >/dev/null

echo "== locked: the login page stays after its drive check"
wait_for loginBtn
sleep 1.5
is_shown loginBtn || fail "the drive check left the login page"
log_in "$second"

echo "== Chinese"
english=$(text_of mainItemSubOne)
click lockBtn
wait_for languageChooser
click languageChooser
click_row_text languageChooser "简体中文版" 2>/dev/null || xdotool key Up Return
for _ in $(seq 100); do [ "$(text_of mainItemSubOne)" != "$english" ] && break; sleep 0.05; done
[ "$(text_of mainItemSubOne)" != "$english" ] || fail "the menus stayed in English"
snap 07-login-chinese
log_in "$second"
snap 08-main-chinese
click mainItemSubOne
click exist
ended "$pid"
[ "$status" = 0 ] || fail "Exit ended with $status"

echo "== the tool opens the vault with the new password"
printf '%s\n' "$second" >"$work/password"
"$tool" ls "$drive" --password-file "$work/password" >/dev/null || fail "the tool cannot open the vault"
[ "$("$tool" hint "$drive")" = "$hint2" ] || fail "the tool's hint: $("$tool" hint "$drive")"

echo "== a second start"
start
first_pid=$pid
wait_for loginBtn
# The second copy describes its windows in a probe file of its own.
first_probe=$PROBE
export PROBE=$work/probe-second.txt CORVANE_UI_PROBE=$work/probe-second.txt
start
answer_reminder >"$work/second"
ended "$pid"
export PROBE=$first_probe CORVANE_UI_PROBE=$first_probe
[ -s "$work/second" ] || fail "the second start said nothing"
is_shown loginBtn || fail "the first copy went away"
kill -TERM "$first_pid"
ended "$first_pid"
[ "$status" = 0 ] || fail "SIGTERM ended the program with $status"

echo "== a vault held by another program"
# The holder is the process that keeps the lock's descriptor, so killing
# it lets the vault go.
(
    exec 9<"$drive/.CorvaneVaultline"
    flock -x 9
    exec sleep 30
) &
holder=$!
pids+=("$holder")
sleep 0.3
start
wait_for reminderOkBtn
snap 09-in-use
told=$(answer_reminder)
ended "$pid"
kill "$holder"
wait "$holder" 2>/dev/null || true
[ -n "$told" ] || fail "the vault in use said nothing"

echo "== the drive moved away ends the program"
start
log_in_wait() { wait_for loginBtn; }
log_in_wait
log_in "$second"
mv "$drive" "$work/moved"
ended "$pid"
mv "$work/moved" "$drive"
ls "$XDG_RUNTIME_DIR" "$HOME" | grep -qi 'usbenc.*cache\|cacheFolder' &&
    fail "a temporary folder was left behind"
echo "the journey passed"
