# The set-up every journey of a desktop program shares; a program's own
# journey_lib.sh sources it as
#   . "<top>/platform/journey/journey_lib.sh" NAME "$@"
# with the journey's arguments <program> <vaultline> <screenshot>
# <fixtures> <output folder> [...]. It gives the journey a fresh output
# folder, a work folder that is removed at the end (with every program the
# journey started: add their pids to pids), HOME and the XDG folders inside
# it, English texts, the probe (probe_lib.sh), and start, snap, fail and
# ended.
journey_name=$1
app=$2 tool=$3 shot=$4 fixtures=$5 out=$6
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/journey-$journey_name-XXXXXX")
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    mountpoint -q "$work/drive" 2>/dev/null && umount "$work/drive"
    rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset LANGUAGE LC_ALL LC_MESSAGES
export LANG=C.UTF-8
export PROBE=$work/probe.txt CORVANE_UI_PROBE=$work/probe.txt
. "$(dirname "${BASH_SOURCE[0]}")/probe_lib.sh"

# Starts the program on the journey's $drive with a fresh probe; its pid in $pid.
start() {
    rm -f "$PROBE"
    "$app" --drive "$drive" &
    pid=$!
    pids+=("$pid")
}
snap() { sleep 0.3; "$shot" "$out/$1.png"; }
fail() { echo "FAIL: $*" >&2; probe_dump; exit 1; }
ended() { # PID: waits up to 10 s for the process to end; its exit code in $status
    local i
    for i in $(seq 200); do
        if ! kill -0 "$1" 2>/dev/null; then
            status=0
            wait "$1" || status=$?
            return 0
        fi
        sleep 0.05
    done
    fail "the program did not end"
}
