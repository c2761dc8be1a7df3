#!/usr/bin/env bash
# Installs what is missing, builds, and measures testmaker-editor side by
# side with a bare QTableView over a model of as many rows that reads
# nothing (bench/bench_editor_baseline.cpp), under Xvfb, for tests of 20 and
# 2,000,000 entries (1 GB):
#  - the time from the program's start to the first paint of the table,
#    in alternating runs; medians and ranges;
#  - the peak memory (VmHWM) once the table is scrolled to its end;
#  - the time of a save after one edit against
#    cp FILE FILE.copy && sync FILE.copy in the same folder, warm cache.
# Set ROUNDS (default 7) and BENCH_DIR (a folder with 2 GB free; default a
# fresh one under /var/tmp, since /tmp may be a small tmpfs).
set -euo pipefail
. "$(dirname "$0")/common.sh"
cd "$top"
setup build bench test
configure bench
build bench --target make_test_file testmaker-editor bench_editor_baseline bench_editor_save
editor=$top/build-bench/editor/testmaker-editor
baseline=$top/build-bench/bench/bench_editor_baseline
saver=$top/build-bench/bench/bench_editor_save
rounds=${ROUNDS:-7}

work=$(mktemp -d "${BENCH_DIR:-/var/tmp}/bench-editor.XXXXXX")
trap bench_cleanup EXIT

say "writing the test files (20 and 2000000 entries)"
"$top/build-bench/bench/make_test_file" 20 "$work/small"
"$top/build-bench/bench/make_test_file" 2000000 "$work/huge"

bench_xvfb "$work"
export QT_LOGGING_RULES="testmaker.editor.timing.info=true"
# The editor's recent files go into a settings folder of the run's own.
export XDG_CONFIG_HOME=$work/config

# run NAME PROGRAM FILE: the seconds from the start to the first paint go
# to NAME.times, and the peak memory (KiB) once scrolled to the end to
# NAME.peak.
run() {
    local name=$1 binary=$2 file=$3 start painted window
    : >"$work/log"
    start=$(date +%s%6N)
    "$binary" "$file" 2>"$work/log" &
    program=$!
    for _ in $(seq 1500); do
        grep -q 'first paint' "$work/log" && break
        sleep 0.01
    done
    painted=$(sed -n 's/.*first paint \([0-9]*\).*/\1/p' "$work/log" | head -n 1)
    [ -n "$painted" ] || { echo "$name: no first paint" >&2; cat "$work/log" >&2; exit 1; }
    awk -v a="$start" -v b="$painted" 'BEGIN { printf "%.4f\n", (b - a) / 1e6 }' >>"$work/$name.times"
    window=$(xdotool search --sync --onlyvisible --pid "$program" 2>/dev/null | head -n 1)
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    xdotool key ctrl+End
    sleep 1
    awk '/^VmHWM/ { print $2 }' "/proc/$program/status" >>"$work/$name.peak"
    kill "$program"
    wait "$program" 2>/dev/null || true
    program=
}


# Both files in the page cache before the first timed run.
cat "$work/small" "$work/huge" >/dev/null
say "timing $rounds alternating rounds to the first paint"
for _ in $(seq "$rounds"); do
    for size in small huge; do
        run "baseline-$size" "$baseline" "$work/$size"
        run "editor-$size" "$editor" "$work/$size"
    done
done

for size in small huge; do
    entries=$(($(stat -c %s "$work/$size") / 512))
    b=$(median "$work/baseline-$size.times")
    e=$(median "$work/editor-$size.times")
    echo "$entries entries, start to first paint, median (range) of $rounds runs:"
    printf '  %-26s %s\n' "bare QTableView" "$(summary "$work/baseline-$size.times")"
    printf '  %-26s %s  ratio %s (limit 1.20)\n' "testmaker-editor" "$(summary "$work/editor-$size.times")" "$(ratio "$e" "$b")"
    bp=$(median "$work/baseline-$size.peak")
    ep=$(median "$work/editor-$size.peak")
    printf '  peak memory scrolled to the end, median: bare %s KiB, editor %s KiB, editor - bare %s KiB (limit 5120)\n' \
        "$bp" "$ep" "$((ep - bp))"
done

say "timing $rounds alternating saves of the 1 GB test after one edit"
for _ in $(seq "$rounds"); do
    start=$EPOCHREALTIME
    cp "$work/huge" "$work/huge.copy" && sync "$work/huge.copy"
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f\n", b - a }' >>"$work/cp.times"
    rm -f "$work/huge.copy"
    "$saver" "$work/huge" >>"$work/save.times"
    rm -f "$work/huge~"
done
c=$(median "$work/cp.times")
s=$(median "$work/save.times")
echo "save of $(stat -c %s "$work/huge") bytes after one edit, median (range) of $rounds runs:"
printf '  %-34s %s\n' "cp FILE FILE.copy && sync FILE.copy" "$(summary "$work/cp.times")"
printf '  %-34s %s  ratio %s (limit 1.50)\n' "testmaker-editor's save" "$(summary "$work/save.times")" "$(ratio "$s" "$c")"
