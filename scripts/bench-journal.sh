#!/usr/bin/env bash
# Installs what is missing, builds, and measures the journal's window
# (bench/bench_journal.cpp, the window as File › Open Results… opens it)
# under Xvfb on a results folder of 10,000 finished attempts at a test of 40
# questions:
#  - the time from the program's start to the first painted row of the
#    class table, against cat of the same files (the least a reader of every
#    file does), in alternating runs on a warm cache;
#  - the peak memory (VmHWM) a second after that paint, against the same
#    window on an empty results folder in the same round.
# Each pupil gives one of two answers to each question; the same is measured
# once more with every answer a pupil's own, which the Questions page lists
# each apart. Each figure is the median of the runs, with their range. Set
# ROUNDS (default 7) and ATTEMPTS (default 10000).
set -euo pipefail
. "$(dirname "$0")/common.sh"
cd "$top"
setup build bench test
configure bench
build bench --target make_attempts bench_journal
journal=$top/build-bench/bench/bench_journal
rounds=${ROUNDS:-7}
attempts=${ATTEMPTS:-10000}

work=$(mktemp -d)
trap bench_cleanup EXIT

say "writing $attempts attempt files of 40 questions"
"$top/build-bench/bench/make_attempts" "$attempts" 40 "$work/test.results"
"$top/build-bench/bench/make_attempts" "$attempts" 40 "$work/distinct.results" distinct
mkdir "$work/empty.results"

bench_xvfb "$work"
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# run NAME FOLDER: the seconds from the start to the first painted row go
# to NAME.times, the peak memory (KiB) to NAME.peak.
run() {
    local name=$1 folder=$2 start painted
    start=$(date +%s%6N)
    "$journal" "$folder" 2>"$work/log" &
    program=$!
    wait "$program" || { echo "$name: bench_journal failed" >&2; cat "$work/log" >&2; exit 1; }
    program=
    painted=$(sed -n 's/^first row \([0-9]*\)$/\1/p' "$work/log")
    [ -n "$painted" ] || { echo "$name: no first row" >&2; cat "$work/log" >&2; exit 1; }
    awk -v a="$start" -v b="$painted" 'BEGIN { printf "%.4f\n", (b - a) / 1e6 }' >>"$work/$name.times"
    sed -n 's/^peak \([0-9]*\)$/\1/p' "$work/log" >>"$work/$name.peak"
}

cat_all "$work/test.results" >/dev/null
say "timing $rounds alternating rounds"
for _ in $(seq "$rounds"); do
    seconds cat_all "$work/test.results" >>"$work/cat.times"
    run journal "$work/test.results"
    run empty "$work/empty.results"
    run distinct "$work/distinct.results"
done

bytes=$(du -sb "$work/test.results" | cut -f1)
echo "$attempts attempts of 40 questions ($bytes bytes), median (range) of $rounds runs:"
printf '  %-48s %s\n' "cat of every file" "$(summary "$work/cat.times")"
printf '  %-48s %s  /cat %s (goal 3)\n' "the journal, start to first painted row" \
    "$(summary "$work/journal.times")" "$(ratio "$(median "$work/journal.times")" "$(median "$work/cat.times")")"
printf '  %-48s %s\n' "the same, every answer a pupil's own" "$(summary "$work/distinct.times")"
printf '  %-48s %s\n' "the journal on an empty folder, to first paint" "$(summary "$work/empty.times")"
# Each round's full journal against the empty one of the same round.
above() {
    paste "$work/$1.peak" "$work/empty.peak" | awk '{ print ($1 - $2) / 1024 }' >"$work/$1.above"
    printf '%s KiB; above empty %s MiB (%s-%s)' "$(median "$work/$1.peak")" \
        "$(median "$work/$1.above" | xargs printf '%.1f')" \
        "$(sort -n "$work/$1.above" | head -n 1 | xargs printf '%.1f')" \
        "$(sort -n "$work/$1.above" | tail -n 1 | xargs printf '%.1f')"
}
echo "  peak memory, medians: empty $(median "$work/empty.peak") KiB"
echo "    $attempts attempts $(above journal) (goal 50)"
echo "    every answer a pupil's own $(above distinct)"
