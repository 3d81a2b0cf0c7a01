# Shared by the tests that drive programs under X (sourced, not run): waiting
# for a log line, pointing at controls, dragging with the mouse. Needs
# `fail=0` in the caller (the checks set it to 1), and `positions` naming the
# file where the window under test wrote its controls' screen centres.

# Waits up to 10 s for a line of $1 (a file) equal to $2.
wait_for() {
    local file=$1 line=$2
    for _ in $(seq 200); do
        grep -qxF -- "$line" "$file" 2>/dev/null && return 0
        sleep 0.05
    done
    echo "not in $(basename "$file") after 10 s: $line" >&2
    fail=1
    return 1
}

# Whether $1 (a file) holds a line equal to $2, now.
has_line() { grep -qxF -- "$2" "$1"; }

# How many lines of $1 equal $2.
count_lines() { grep -cxF -- "$2" "$1" || true; }

expect_line() {
    has_line "$1" "$2" || { echo "missing in $(basename "$1"): $2" >&2; fail=1; }
}

expect_no_line() {
    ! has_line "$1" "$2" || { echo "unexpected in $(basename "$1"): $2" >&2; fail=1; }
}

# The screen centre of a control, as "X Y".
at() { awk -v n="$1" '$1 == n { print $2, $3 }' "$positions"; }

# Clicks a control. (No --sync: it would wait in vain for a pointer already there.)
click() {
    local x y
    read -r x y < <(at "$1")
    xdotool mousemove "$x" "$y" sleep 0.1 click 1
}

# Drags with button 1 through the screen points given as X Y pairs, and
# releases over the last one. GTK needs motion past its drag threshold
# before a drag starts, and the X drag protocol needs the target to see
# motion before the release, so the pointer goes in steps with short pauses
# (all in one xdotool run). After `--`, xdotool commands run before the
# release (`-- key Escape`).
drag() {
    local points=() steps=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do points+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    local x=${points[0]} y=${points[1]}
    steps+=(mousemove "$x" "$y" sleep 0.1 mousedown 1 sleep 0.1)
    for i in 1 2 3; do
        steps+=(mousemove "$((x + 4 * i))" "$((y + 4 * i))" sleep 0.05)
    done
    for ((p = 2; p < ${#points[@]}; p += 2)); do
        local tx=${points[p]} ty=${points[p + 1]}
        for i in $(seq 1 8); do
            steps+=(mousemove "$((x + (tx - x) * i / 8))" "$((y + (ty - y) * i / 8))" sleep 0.05)
        done
        x=$tx y=$ty
    done
    steps+=(mousemove "$((x + 1))" "$y" sleep 0.2)
    [ $# -eq 0 ] || steps+=("$@" sleep 0.2)
    steps+=(mouseup 1 sleep 0.2)
    xdotool "${steps[@]}"
}
