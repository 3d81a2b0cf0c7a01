# Driving a program through its automation probe (CORVANE_UI_PROBE)
# with xdotool. Source it with PROBE set to the probe's file.
#
# The probe's lines (tab-separated):
#   W <window> <title> <x> <y> <w> <h>
#   C <window> <name> <kind> <x> <y> <w> <h> <visible> <enabled> <selected> <text>
#   R <window> <list> <row> <x> <y> <w> <h> <selected> <text>
# A name is looked up in the newest window that shows it (a modal window
# over the main window comes after it).

probe_control() { # NAME: the newest visible C line of NAME
    awk -F'\t' -v n="$1" '$1 == "C" && $3 == n && $9 == 1 { line = $0 } END { print line }' "$PROBE" 2>/dev/null
}

probe_field() { # NAME FIELD
    probe_control "$1" | cut -f"$2"
}

text_of() { probe_field "$1" 12; }
is_enabled() { [ "$(probe_field "$1" 10)" = 1 ]; }
is_shown() { [ -n "$(probe_control "$1")" ]; }
window_count() { grep -c '^W' "$PROBE" 2>/dev/null || true; }

probe_dump() {
    echo "--- probe:" >&2
    cut -c1-160 "$PROBE" >&2 2>/dev/null || true
}

# Waits until NAME is shown (with TEXT, when given).
wait_for() { # NAME [TEXT]
    local i
    for i in $(seq 400); do
        if is_shown "$1" && { [ $# -lt 2 ] || [ "$(text_of "$1")" = "$2" ]; }; then
            return 0
        fi
        sleep 0.05
    done
    echo "timed out waiting for $1${2:+ showing '$2'} (now: '$(text_of "$1")')" >&2
    probe_dump
    return 1
}

wait_gone() { # NAME
    local i
    for i in $(seq 400); do
        is_shown "$1" || return 0
        sleep 0.05
    done
    echo "timed out waiting for $1 to go" >&2
    probe_dump
    return 1
}

click() { # NAME
    wait_for "$1" || return 1
    # The probe is rewritten within 100 ms of a change: wait that long, so
    # a layout that just moved (a row shown or hidden) is where we click.
    sleep 0.15
    wait_for "$1" || return 1
    click_line "$(probe_control "$1")"
}

# Moves the pointer to X Y and waits until it is there. (xdotool's --sync
# waits for a motion, which never comes when the pointer is there already.)
pointer_to() { # X Y
    local at
    at=$(xdotool getmouselocation --shell | sed -n 's/^[XY]=//p' | tr '\n' ' ')
    [ "$at" = "$1 $2 " ] || xdotool mousemove --sync "$1" "$2"
}

click_line() { # LINE: clicks the middle of a C or R line's rectangle
    local x y w h
    read -r x y w h < <(echo "$1" | cut -f5-8 | tr '\t' ' ')
    pointer_to $((x + w / 2)) $((y + h / 2))
    xdotool click 1
}

# Clicks the row of LIST whose field FIELD (4: row number, 10: text) is VALUE.
click_row_where() { # LIST FIELD VALUE
    local i line
    for i in $(seq 400); do
        line=$(awk -F'\t' -v n="$1" -v f="$2" -v v="$3" '$1 == "R" && $3 == n && $f == v { l = $0 } END { print l }' "$PROBE")
        [ -n "$line" ] && break
        sleep 0.05
    done
    [ -n "$line" ] || { echo "no row with '$3' in $1" >&2; probe_dump; return 1; }
    click_line "$line"
}

click_row() { click_row_where "$1" 4 "$2"; }      # LIST ROW
click_row_text() { click_row_where "$1" 10 "$2"; } # LIST TEXT

type_into() { # NAME TEXT: clicks the field and types
    click "$1"
    xdotool type --delay 20 "$2"
}

expect_text() { # NAME TEXT
    wait_for "$1" "$2" || { echo "FAIL: $1 shows '$(text_of "$1")', expected '$2'" >&2; return 1; }
}

double_click_line() { # LINE: double-clicks the middle of a C or R line's rectangle
    local x y w h
    read -r x y w h < <(echo "$1" | cut -f5-8 | tr '\t' ' ')
    pointer_to $((x + w / 2)) $((y + h / 2))
    xdotool click --repeat 2 --delay 80 1
}

double_click() { # NAME
    wait_for "$1" || return 1
    sleep 0.15
    double_click_line "$(probe_control "$1")"
}

# Waits for the row of LIST showing TEXT; prints its line.
row_line() { # LIST TEXT
    local i line
    for i in $(seq 400); do
        line=$(awk -F'\t' -v n="$1" -v v="$2" '$1 == "R" && $3 == n && $10 == v { l = $0 } END { print l }' "$PROBE")
        [ -n "$line" ] && { echo "$line"; return 0; }
        sleep 0.05
    done
    echo "no row with '$2' in $1" >&2
    probe_dump
    return 1
}

double_click_row_text() { # LIST TEXT
    local line
    line=$(row_line "$1" "$2") || return 1
    sleep 0.15
    double_click_line "$line"
}

row_texts() { # LIST: the texts of its rows in view, one a line
    awk -F'\t' -v n="$1" '$1 == "R" && $3 == n { print $10 }' "$PROBE"
}

row_selected() { # LIST TEXT: true when that row is selected
    [ "$(row_line "$1" "$2" | cut -f9)" = 1 ]
}

wait_row_gone() { # LIST TEXT
    local i
    for i in $(seq 400); do
        row_texts "$1" | grep -qxF "$2" || return 0
        sleep 0.05
    done
    echo "the row '$2' stays in $1" >&2
    probe_dump
    return 1
}

centre_of() { # LINE: the middle of a C or R line's rectangle, as "X Y"
    local x y w h
    read -r x y w h < <(echo "$1" | cut -f5-8 | tr '\t' ' ')
    echo "$((x + w / 2)) $((y + h / 2))"
}

row_centre() { # LIST TEXT: the middle of that row, as "X Y"
    local line
    line=$(row_line "$1" "$2") || return 1
    centre_of "$line"
}

# Drags with the mouse between points given as "X Y" (row_centre prints
# them): press_and_move presses button 1 at FROM and moves to TO with the
# button held; release_here lets it go. The toolkit and GTK
# start a drag only after motion with the button held (past GTK's threshold,
# and out of the pressed row), and the drop protocol over X needs the target
# to see motion before the release: so the pointer goes in steps with short
# pauses, all in one xdotool run. Between the two a journey may look (a
# screenshot of the drop highlight) or press keys (Escape).
press_and_move() { # FROM TO
    local x y tx ty i steps=()
    read -r x y <<<"$1"
    read -r tx ty <<<"$2"
    # The probe is rewritten within 100 ms of a change: the row is where we press.
    sleep 0.15
    steps+=(mousemove "$x" "$y" sleep 0.1 mousedown 1 sleep 0.1)
    for i in 1 2 3; do
        steps+=(mousemove "$((x + 4 * i))" "$((y + 4 * i))" sleep 0.05)
    done
    for i in $(seq 1 8); do
        steps+=(mousemove "$((x + (tx - x) * i / 8))" "$((y + (ty - y) * i / 8))" sleep 0.05)
    done
    steps+=(mousemove "$((tx + 1))" "$ty" sleep 0.2)
    xdotool "${steps[@]}"
}
release_here() {
    xdotool mousemove_relative -- -1 0 sleep 0.2 mouseup 1 sleep 0.2
}
drag_to() { # FROM TO: a whole drag, released over TO
    press_and_move "$@"
    release_here
}
