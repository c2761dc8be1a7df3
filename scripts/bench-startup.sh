#!/usr/bin/env bash
# Installs what is missing, builds testmaker and a bare Qt window with the
# same look (bench/bare_window.cpp), and starts them by turns in one Xvfb:
# each run waits until its window is mapped, settles, and is measured for
# its CPU time and peak memory, then ended. Prints testmaker's ratios to the
# bare window's: the median and the range over the pairs.
#   bench-startup.sh [PAIRS]     (21 by default)
set -euo pipefail
. "$(dirname "$0")/common.sh"
pairs=${1:-21}
[[ "$pairs" =~ ^[1-9][0-9]*$ ]] || { echo "bench-startup.sh: PAIRS must be a positive number" >&2; exit 2; }
setup build bench
configure bench
build bench --target testmaker bare_window

work=$(mktemp -d)
xvfb=
program=
cleanup() {
    [ -z "$program" ] || kill -9 "$program" 2>/dev/null || true
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

bench_xvfb "$work"

# CPU time in ms: the scheduler's own account of each thread
# (se.sum_exec_runtime, in ms to the nanosecond) where the kernel shows it;
# else utime + stime from /proc/PID/stat, whole clock ticks of 10 ms, which
# is coarse beside a start of some 50 ms.
ticks=$(getconf CLK_TCK)
if [ -r /proc/self/sched ] && grep -q sum_exec_runtime /proc/self/sched; then
    clock="the scheduler's run time of each thread"
    cpu_ms() { awk '/^se.sum_exec_runtime/ { sum += $3 } END { print sum }' /proc/"$1"/task/*/sched; }
else
    clock="utime + stime in clock ticks"
    # Fields 14 and 15, counted after the parenthesised name.
    cpu_ms() { sed 's/^.*) //' "/proc/$1/stat" | awk -v hz="$ticks" '{ print ($12 + $13) * 1000 / hz }'; }
fi

# measure BINARY: prints "CPU_MS PEAK_KIB" of one start of BINARY.
measure() {
    mkdir -p "$work/run"
    (cd "$work/run" && exec "$1") >"$work/program.log" 2>&1 &
    program=$!
    if ! timeout 20 xdotool search --sync --onlyvisible --pid "$program" >/dev/null; then
        cat "$work/program.log" >&2
        echo "testmaker: the window of $1 did not appear" >&2
        exit 1
    fi
    # Settle: the first paint follows the map.
    sleep 0.3
    local cpu peak
    cpu=$(cpu_ms "$program")
    peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$program/status")
    kill "$program"
    wait "$program" 2>/dev/null || true
    program=
    rm -rf "$work/run"
    echo "$cpu $peak"
}

testmaker="$top/build-bench/app/testmaker"
bare="$top/build-bench/bench/bare_window"
say "starting testmaker and the bare window $pairs times each, by turns, in Xvfb $DISPLAY; CPU time is $clock"
# One start of each first, unmeasured, so that both find the same files cached.
measure "$testmaker" >/dev/null
measure "$bare" >/dev/null
for i in $(seq "$pairs"); do
    # Which goes first alternates, so that neither always follows the other.
    if ((i % 2)); then
        t=$(measure "$testmaker") b=$(measure "$bare")
    else
        b=$(measure "$bare") t=$(measure "$testmaker")
    fi
    echo "$t $b"
done >"$work/pairs"

awk '
    { cpu[NR] = $3 > 0 ? $1 / $3 : 0; mem[NR] = $2 / $4; tc += $1; bc += $3; tm += $2; bm += $4 }
    function sort(a, n,   i, j, x) { for (i = 2; i <= n; i++) { x = a[i]; for (j = i - 1; j > 0 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x } }
    function median(a, n) { return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
    END {
        n = NR; sort(cpu, n); sort(mem, n)
        printf "testmaker: CPU time     %.0f ms against %.0f ms (means)\n", tc / n, bc / n
        printf "testmaker: peak memory  %.0f KiB against %.0f KiB (means)\n", tm / n, bm / n
        printf "testmaker: CPU ratio    %.3f (median), %.3f to %.3f over %d pairs, %.3f of the sums; goal at most 1.03\n", median(cpu, n), cpu[1], cpu[n], n, tc / bc
        printf "testmaker: memory ratio %.4f (median), %.4f to %.4f over %d pairs; goal at most 1.015\n", median(mem, n), mem[1], mem[n], n
    }' "$work/pairs"
