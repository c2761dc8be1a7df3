#!/usr/bin/env bash
# Installs what is missing, builds, and times testmaker-export in every
# format against iconv -c -f WINDOWS-1251 -t UTF-8 (-c: a length byte may be
# 0x98, which iconv otherwise stops at) over the same file of
# 200,000 records with texts of every length from 0 to 255, and tsv against
# a table-driven loop that writes the same output (bench/tsv_floor.cpp).
# Runs alternate, so that all see the same load on a shared machine; each
# figure is the median of the runs, with their range. Then the exporter's
# peak memory for 20,000 and 2,000,000 records.
set -euo pipefail
. "$(dirname "$0")/common.sh"
cd "$top"
setup build bench
configure bench
build bench --target make_test_file testmaker-export tsv_floor
exporter=build-bench/export/testmaker-export
floor=build-bench/bench/tsv_floor
rounds=${ROUNDS:-7}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
say "writing the test files"
build-bench/bench/make_test_file 200000 "$work/large"
build-bench/bench/make_test_file 20000 "$work/small"
build-bench/bench/make_test_file 2000000 "$work/huge"

"$exporter" -f tsv "$work/large" >"$work/tsv.out" 2>/dev/null
"$floor" "$work/large" >"$work/floor.out"
cmp -s "$work/tsv.out" "$work/floor.out" || { echo "tsv_floor does not write what the exporter writes" >&2; exit 1; }

formats=(text tsv csv gift jsonl)
say "timing $rounds alternating rounds"
for _ in $(seq "$rounds"); do
    seconds iconv -c -f WINDOWS-1251 -t UTF-8 "$work/large" >>"$work/iconv.times"
    seconds "$floor" "$work/large" >>"$work/floor.times"
    for format in "${formats[@]}"; do
        seconds "$exporter" --format "$format" "$work/large" >>"$work/$format.times"
    done
done

iconv_median=$(median "$work/iconv.times")
floor_median=$(median "$work/floor.times")
echo "200000 records ($(stat -c %s "$work/large") bytes), median (range) of $rounds runs:"
printf '  %-34s %s\n' "iconv -c -f WINDOWS-1251 -t UTF-8" "$(summary "$work/iconv.times")"
printf '  %-34s %s\n' "tsv_floor (table-driven loop)" "$(summary "$work/floor.times")"
for format in "${formats[@]}"; do
    m=$(median "$work/$format.times")
    printf '  %-34s %s  /iconv %s' "testmaker-export --format $format" "$(summary "$work/$format.times")" \
        "$(ratio "$m" "$iconv_median")"
    [ "$format" = tsv ] && printf '  /floor %s' "$(ratio "$m" "$floor_median")"
    echo
done

peak() { /usr/bin/time -f %M "$exporter" --format "$1" "$2" 2>&1 >/dev/null | tail -n 1; }
echo "peak memory of the export (KiB), 20000 and 2000000 records:"
for format in "${formats[@]}"; do
    printf '  %-6s %s  %s\n' "$format" "$(peak "$format" "$work/small")" "$(peak "$format" "$work/huge")"
done
