# The set-up every journey of corvane-usbenc shares; sourced by each
# journey_*.sh as
#   . "$here/journey_lib.sh" NAME "$@"
# with the journey's arguments <corvane-usbenc> <vaultline> <screenshot>
# <fixtures> <output folder> [...]. Beside what every program's journey
# gets (platform/journey/journey_lib.sh), it gives log_in, wait_enabled,
# rows and wait_rows, and tool_listing, expect_listed and expect_sound.
. "$(dirname "${BASH_SOURCE[0]}")/../../../platform/journey/journey_lib.sh" "$@"

# The texts of LIST's rows in view, each followed by "|".
rows() { awk -F'\t' -v n="$1" '$1 == "R" && $3 == n { print $10 }' "$PROBE" | tr '\n' '|'; }
# Waits until LIST shows exactly the rows EXPECTED ("a|b|").
wait_rows() { # LIST EXPECTED
    local i
    for i in $(seq 100); do [ "$(rows "$1")" = "$2" ] && return 0; sleep 0.05; done
    fail "$1 shows '$(rows "$1")', expected '$2'"
}
# After the program ended: the tool's -R listing of $drive (ARGS added),
# whose password is $vault_password (the fixtures' by default).
vault_password=${vault_password:-correct horse}
tool_listing() { # [ARGS]
    printf '%s\n' "$vault_password" >"$work/password"
    "$tool" ls "$drive" -R "$@" --password-file "$work/password"
}
# Fails unless each PATH is a line of LISTING.
expect_listed() { # LISTING PATH...
    local listing=$1 path
    shift
    for path in "$@"; do
        grep -qxF "$path" <<<"$listing" || fail "$path is not in the vault: $listing"
    done
}
# Fails unless the tool finds the vault sound (after tool_listing).
expect_sound() {
    "$tool" check "$drive" --password-file "$work/password" >/dev/null || fail "the vault is not sound"
}
# Waits until NAME is enabled (1) or disabled (0).
wait_enabled() { # NAME 1|0
    local i
    for i in $(seq 100); do
        [ "$(probe_field "$1" 10)" = "$2" ] && return 0
        sleep 0.05
    done
    fail "$1 is not $([ "$2" = 1 ] && echo enabled || echo disabled)"
}
# Types PASSWORD on the login page and waits for the main page.
log_in() { # PASSWORD
    type_into passwordField "$1"
    xdotool key Return
    wait_for lockBtn
}
# Answers the message shown with its OK button; prints its text.
dismiss_reminder() {
    answer_reminder
    wait_gone reminderOkBtn
}
# The same for a message whose OK ends the program (its probe then keeps
# the message: the process is gone before it could write again).
answer_reminder() {
    wait_for reminderOkBtn
    text_of reminderText
    click reminderOkBtn
}
