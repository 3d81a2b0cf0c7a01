#!/usr/bin/env bash
# corvane-usbenc in Chinese from its start (the system's language), under X
# (xvfb-run), through the probe: the agreement and the account window of an
# empty drive; then a vault without a configuration file, whose hint dialog
# says there is none; after login the main page, About, the agreement's
# text, the update window and the time-out dialog (whose buttons change
# nothing), and change password. A screenshot of every window stays in the
# output folder.
#
#   journey_windows.sh <corvane-usbenc> <vaultline> <screenshot> <fixtures> <output folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/journey_lib.sh" windows "$@"
export LANGUAGE=zh_CN

echo "== an empty drive in Chinese: the agreement and the account"
drive=$work/empty
mkdir -p "$drive"
start
wait_for acceptBox
[ "$(text_of nextBtn)" != "Next" ] || fail "the agreement is not in Chinese"
snap 01-agreement-zh
click acceptBox
wait_enabled nextBtn 1
click nextBtn
wait_for registOkBtn
type_into passwordField abc
type_into repeatField abc
snap 02-account-zh
kill -TERM "$pid"
ended "$pid"

echo "== a vault without a configuration file: no hint"
drive=$work/drive
cp -r "$fixtures/vault-quirks" "$drive"
start
wait_for forgetBtn
click forgetBtn
told=$(dismiss_reminder)
[ -n "$told" ] || fail "the hint dialog is empty"
[ "$told" = "$(grep '^String_167	' "$here/../../core/strings/zh-Hans.strings" | cut -f2)" ] ||
    fail "the hint dialog says '$told'"
snap 03-login-zh

echo "== the windows of the main page"
log_in 'Another-Pass-2'
snap 04-main-zh
click mainItemSubFive
click about
wait_for protocalBtn
snap 05-about-zh
click protocalBtn
wait_for agreementText
snap 06-agreement-text-zh
click mainItemSubFive
click updata
wait_for versionText
snap 07-update-zh
click mainItemSubFour
click timeout
wait_for timeoutUp
before=$(text_of timeoutValue)
click timeoutUp
click timeoutDown
click secondTimeoutUp
[ "$(text_of timeoutValue)" = "$before" ] || fail "the time-out buttons changed a value"
snap 08-timeout-zh
click timeoutOkBtn
wait_gone timeoutOkBtn
click mainItemSubFour
click changePW
wait_for changeOkBtn
type_into newPasswordField short
snap 09-change-password-zh
[ -n "$(text_of ruleTip)" ] || fail "no rule tip for a short new password"
kill -TERM "$pid"
ended "$pid"
[ "$status" = 0 ] || fail "SIGTERM ended the program with $status"
echo "the journey passed"
