# The set-up every journey of corvane-vaultline shares; sourced by each
# journey_*.sh as
#   . "$here/journey_lib.sh" NAME "$@"
# with the journey's arguments <corvane-vaultline> <vaultline> <screenshot>
# <fixtures> <output folder> [...]. Beside what every program's journey
# gets (platform/journey/journey_lib.sh: the folders, the probe, start,
# snap, fail, ended), it gives log_in, login_to and wait_paste.
. "$(dirname "${BASH_SOURCE[0]}")/../../../platform/journey/journey_lib.sh" "$@"

# Logs in with the journey's $password.
log_in() {
    wait_for edtPwdHint
    click edtPwdHint
    xdotool type --delay 20 "$password"
    xdotool key Return
    wait_for btnLock "Lock"
}
# Logs in and opens FOLDER of the vault, once ROW shows in it.
login_to() { # FOLDER ROW
    log_in
    double_click vaultDrive
    double_click_row_text vaultList "$1"
    row_line vaultList "$2" >/dev/null
}
# Waits until the Paste button is enabled or disabled.
wait_paste() { # enabled|disabled
    local i want=1
    [ "$1" = disabled ] && want=0
    for i in $(seq 100); do
        [ "$(probe_field btnPaste 10)" = "$want" ] && return 0
        sleep 0.05
    done
    fail "Paste is not $1"
}
