#!/usr/bin/env bash
# Installs what is missing, builds, and times testmaker-export --results
# (the class table, csv and xlsx) over a results folder of 10,000 finished
# attempts at a test of 20 questions, against cat of the same files: the
# least a reader of every file does. Runs alternate, so that all see the
# same load on a shared machine, on a warm cache; each figure is the median
# of the runs, with their range.
set -euo pipefail
. "$(dirname "$0")/common.sh"
cd "$top"
setup build bench
configure bench
build bench --target make_attempts testmaker-export
exporter=build-bench/export/testmaker-export
rounds=${ROUNDS:-7}
attempts=${ATTEMPTS:-10000}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
say "writing $attempts attempt files"
build-bench/bench/make_attempts "$attempts" 20 "$work/test.results"

rows=$("$exporter" --results "$work/test.results" | wc -l)
[ "$rows" -eq $((attempts + 1)) ] || { echo "the class table has $rows lines, not $((attempts + 1))" >&2; exit 1; }


cat_all "$work/test.results" >/dev/null
say "timing $rounds alternating rounds"
for _ in $(seq "$rounds"); do
    seconds cat_all "$work/test.results" >>"$work/cat.times"
    seconds "$exporter" --results "$work/test.results" >>"$work/csv.times"
    seconds "$exporter" --results "$work/test.results" --format xlsx -o "$work/class.xlsx" >>"$work/xlsx.times"
done

cat_median=$(median "$work/cat.times")
bytes=$(du -sb "$work/test.results" | cut -f1)
echo "$attempts attempts of 20 questions ($bytes bytes), median (range) of $rounds runs:"
printf '  %-44s %s\n' "cat of every file" "$(summary "$work/cat.times")"
for format in csv xlsx; do
    printf '  %-44s %s  /cat %s\n' "testmaker-export --results --format $format" \
        "$(summary "$work/$format.times")" "$(ratio "$(median "$work/$format.times")" "$cat_median")"
done
