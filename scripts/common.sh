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
