#!/usr/bin/env bash
# A user's first start, under X (xvfb-run), driven through the automation
# probe: agreement -> create the password (too short, not matching) ->
# a wrong password -> login -> change the password (Tools menu) -> login ->
# Esc locks -> login -> lock -> about (Help menu) -> Chinese -> quit ->
# start again in Chinese. Meanwhile the vaultline tool may not change the
# vault; a second start says the program runs; after quitting, the tool
# opens the vault with the same password and sees the hint and the
# language. A drive moved away closes the program; a drive whose root index is
# cut short shows 801, and a vault without a configuration file gets its
# settings written at start. Screenshots of each page stay in the output folder.
#
#   journey_start.sh <corvane-vaultline> <vaultline> <screenshot> <fixtures> <output folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/journey_lib.sh" start "$@"

drive=$work/drive
mkdir -p "$drive"
password='Password Seven 7'
erase() { # NAME COUNT: BackSpace in a field
    click "$1"
    xdotool key --repeat "$2" --delay 10 BackSpace
}

echo "== first start: the agreement page"
start
wait_for opnAccept
is_enabled btnAgreementNext && fail "Next is enabled before the agreement is accepted"
snap 01-agreement
click opnAccept
for _ in $(seq 100); do is_enabled btnAgreementNext && break; sleep 0.05; done
is_enabled btnAgreementNext || fail "Next stays disabled after accepting"
click btnAgreementNext

echo "== create the password"
wait_for edtConfirmPwd
type_into edtPwd abc
type_into edtConfirmPwd abc
expect_text txtPWDNotMatchEnglish "Password too short"
is_enabled btnOK && fail "Confirm is enabled for a short password"
type_into edtPwd def
expect_text txtPWDNotMatchEnglish "Password does not match"
snap 02-create-mismatch
erase edtPwd 10
type_into edtPwd "$password"
erase edtConfirmPwd 10
type_into edtConfirmPwd "$password"
wait_gone txtPWDNotMatchEnglish
is_enabled btnOK || fail "Confirm stays disabled for matching passwords"
type_into edtPwdHint "the usual one"
snap 03-create-ready
click btnOK

echo "== log in: a wrong password first"
wait_for edtPwdHint "Please Enter Password"
snap 04-login
click edtPwdHint
xdotool type --delay 20 "wrong password"
click btnLogin
expect_text txtMsg "Login failed: Password incorrect"
snap 05-login-refused
click btnOK
wait_gone txtMsg
erase edtPwd 20
xdotool type --delay 20 "$password"
xdotool key Return
wait_for btnLock "Lock"
snap 06-operate
echo "== change the password from the Tools menu (40 characters typed: the fields keep 32)"
new_password='Another One 8, and then some more words!'
[ ${#new_password} = 40 ] || fail "the test's long password is not 40 characters"
click btnTool
click_row_text listMenu "Change Password"
wait_for edtOldPwd
snap 06b-change-password
type_into edtOldPwd "$password"
type_into edtNewPwd "$new_password"
type_into edtNewPwdAgain "$new_password"
type_into edtPwdHint "the new one"
for _ in $(seq 100); do is_enabled btnOK && break; sleep 0.05; done
click btnOK
expect_text txtMsg "Password change successful!"
click btnOK
wait_for edtPwdHint "Please Enter Password"
password=$new_password
click edtPwdHint
xdotool type --delay 20 "$password"
click btnLogin
wait_for btnLock "Lock"

echo "== Esc locks; log in again; the lock button locks"
xdotool key Escape
wait_for edtPwdHint
is_shown btnLock && fail "the lock button stays after locking"
click edtPwdHint
xdotool type --delay 20 "$password"
click btnLogin
wait_for btnLock
click btnLock
wait_for edtPwdHint

echo "== the about window, from the Help menu of the login page"
click btnHelp
click_row_text listMenu "About"
expect_text txtTitle "Corvane Vaultline-v2.0.5"
snap 07a-about
click btnClose
wait_gone txtCopyright

echo "== switch to Chinese, quit, start again"
click cbLanguage
click_row cbLanguage 1
expect_text btnLogin "登录"
snap 07-login-chinese
first=$pid
click btnClose
ended "$first"
[ "$status" = 0 ] || fail "the program ended with $status"
ls "$XDG_RUNTIME_DIR" | grep -q 'corvane-vaultline.d' && fail "the private folder was left behind"
start
expect_text btnLogin "登录"
expect_text edtPwdHint "请输入密码"
snap 08-restart-chinese

echo "== at the login page the tool may read the vault, not change it"
printf '%s\n' "${password:0:32}" >"$work/password"
if "$tool" mkdir "$drive" intruder --password-file "$work/password" 2>"$work/refused"; then
    fail "the tool changed the vault while the program ran"
fi
grep -q "in use by another program" "$work/refused" || fail "refused without saying why: $(cat "$work/refused")"
"$tool" ls "$drive" --password-file "$work/password" >/dev/null 2>"$work/read" ||
    fail "a reader was refused while the program waits at the login page: $(cat "$work/read")"

echo "== a second start"
second_probe=$work/probe2.txt
CORVANE_UI_PROBE=$second_probe "$app" --drive "$drive" &
second=$!
pids+=("$second")
PROBE=$second_probe expect_text txtMsg "Corvane Vaultline is already running"
snap 09-second-start
PROBE=$second_probe click btnOK
ended "$second"
[ "$status" = 0 ] || fail "the second start ended with $status"
kill -0 "$pid" || fail "the first program ended"
expect_text btnLogin "登录"

echo "== quit; the vault, as the tool sees it"
click btnClose
ended "$pid"
"$tool" ls "$drive" --password-file "$work/password" >/dev/null || fail "the tool cannot open the vault"
[ "$("$tool" hint "$drive")" = "the new one" ] || fail "hint: $("$tool" hint "$drive")"
[ "$("$tool" config "$drive" get language.type --password-file "$work/password")" = chinese ] ||
    fail "language.type is not chinese"

echo "== a logout's SIGTERM ends the program as its close button does"
start
expect_text btnLogin "登录"
kill -TERM "$pid"
ended "$pid"
[ "$status" = 0 ] || fail "the program ended with $status after SIGTERM"
ls "$XDG_RUNTIME_DIR" | grep -q 'corvane-vaultline.d' && fail "SIGTERM left the private folder behind"

echo "== the drive goes away"
start
expect_text btnLogin "登录"
mv "$drive" "$work/moved"
expect_text txtMsg 'U盘已被拔出。\n请单击“确定”退出 Corvane Vaultline。'
snap 10-drive-removed
click btnOK
ended "$pid"
mv "$work/moved" "$drive"

echo "== a root index cut short"
index=$drive/.CorvaneVaultline/index
head -c 37 "$index" >"$index.cut" && mv "$index.cut" "$index"
start
wait_for txtMsg
case "$(text_of txtMsg)" in
    "初始化失败，程序即将关闭！" | "Initialization has failed. The program will now close!") ;;
    *) fail "expected 801, saw: $(text_of txtMsg)" ;;
esac
snap 11-damaged
click btnOK
ended "$pid"
echo "== a vault without a configuration file gets its settings at start"
rm -rf "$drive"
mkdir -p "$drive"
cp -r "$fixtures/vault-quirks/.CorvaneVaultline" "$drive/"
start
wait_for btnLogin
click btnClose
ended "$pid"
printf '%s\n' 'Another-Pass-2' >"$work/quirks-password"
[ "$("$tool" config "$drive" get back.number --password-file "$work/quirks-password")" = 5 ] ||
    fail "back.number was not written"
[ "$("$tool" config "$drive" get language.type --password-file "$work/quirks-password")" = english ] ||
    fail "language.type was not written"

echo "== a read-only drive: creating the vault fails with a message"
rm -rf "$drive"
mkdir -p "$drive"
if [ "$(id -u)" = 0 ]; then # root writes through permission bits: mount the drive read-only
    mount -t tmpfs -o ro,size=1m vaultline-ro "$drive" || fail "cannot mount a read-only drive"
else
    chmod 555 "$drive"
fi
start
wait_for opnAccept
click opnAccept
for _ in $(seq 100); do is_enabled btnAgreementNext && break; sleep 0.05; done
click btnAgreementNext
wait_for edtConfirmPwd
type_into edtPwd "$password"
type_into edtConfirmPwd "$password"
for _ in $(seq 100); do is_enabled btnOK && break; sleep 0.05; done
click btnOK
expect_text txtMsg "Operation Failed"
snap 12-read-only-drive
click btnOK
wait_gone txtMsg
click btnClose
ended "$pid"
if [ "$(id -u)" = 0 ]; then umount "$drive"; else chmod 755 "$drive"; fi
[ -e "$drive/.CorvaneVaultline" ] && fail "a vault folder appeared on the read-only drive"
echo "journey passed; screenshots in $out"
