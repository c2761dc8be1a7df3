# Sourced by the other scripts: the project's folder and the steps they
# share. Each step says in one line what it does, is silent when there is
# nothing to do, and shows a failing tool's own output.

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Set once a step has said something, so that a script can stay quiet on a
# warm run, when there was nothing to do.
said=
say() {
    echo "testmaker: $*"
    said=1
}

# Runs a command with its output held back, and shows that output if the
# command fails.
quietly() {
    local log status=0
    log=$(mktemp)
    "$@" >"$log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || cat "$log" >&2
    rm -f "$log"
    return "$status"
}

# setup NEED...: installs the Debian packages that are missing for them.
# Its lines go to standard error as they come, through the descriptor this
# script has: /dev/stderr may not be opened again under su.
setup() {
    local line status=0
    while IFS= read -r line; do
        echo "$line" >&2
        said=1
    done < <("$top/scripts/setup.sh" "$@" 2>&1)
    wait $! || status=$?
    return "$status"
}

# The benchmarks' figures: a file of one number a line, as a median with its
# range in seconds, or as the median alone; and a ratio of two numbers.
summary() { sort -n "$1" | awk '{ v[NR] = $1 } END { printf "%.3f s (%.3f-%.3f)", v[int((NR + 1) / 2)], v[1], v[NR] }'; }
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# seconds COMMAND...: the wall time the command took, its output dropped.
seconds() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || true
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f\n", b - a }'
}
# cat_all FOLDER: every attempt file of a results folder, the least a reader
# of every file does.
cat_all() { find "$1" -name '*.json' -exec cat {} +; }

# What a benchmark under X leaves at its exit: the program it measures
# ("program"), its X server ("xvfb") and its folder ("work").
program=
xvfb=
bench_cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}

# bench_xvfb FOLDER: an X server of the benchmark's own on a free display,
# its pid in "xvfb" for the caller's cleanup; sets DISPLAY.
bench_xvfb() {
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$1/display" 2>"$1/xvfb.log" &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$1/display" ] && break; sleep 0.1; done
    [ -s "$1/display" ] || { cat "$1/xvfb.log" >&2; echo "testmaker: Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$(cat "$1/display")"
    unset QT_QPA_PLATFORM
}

# configure PRESET
configure() { (cd "$top" && quietly cmake --preset "$1"); }

# build PRESET [--target T...]: builds, saying so when there is work to do.
build() {
    local preset=$1
    shift
    if ! (cd "$top" && cmake --build --preset "$preset" "$@" -- -n 2>/dev/null | grep -q 'no work to do'); then
        say "building ($preset)"
    fi
    (cd "$top" && quietly cmake --build --preset "$preset" "$@")
}
