#!/usr/bin/env bash
# Installs what is missing, builds, and times testmaker-export --format tsv
# against iconv over the same file of 200,000 records, run side by side;
# then compares the exporter's peak memory for 20,000 and 200,000 records.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/setup.sh build bench
cmake --preset bench >/dev/null
cmake --build --preset bench --target make_test_file testmaker-export >/dev/null
exporter=build-bench/export/testmaker-export

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build-bench/bench/make_test_file 200000 "$work/large"
build-bench/bench/make_test_file 20000 "$work/small"

seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -n 1; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Alternating runs, so that both see the same load on a shared machine.
: >"$work/export.times"
: >"$work/iconv.times"
for _ in 1 2 3 4 5 6 7; do
    seconds "$exporter" --format tsv "$work/large" >>"$work/export.times"
    seconds iconv -f WINDOWS-1251 -t UTF-8 "$work/large" >>"$work/iconv.times"
done
export_time=$(median <"$work/export.times")
iconv_time=$(median <"$work/iconv.times")
echo "200000 records ($(stat -c %s "$work/large") bytes), median of 7 runs:"
echo "  testmaker-export --format tsv  ${export_time} s"
echo "  iconv -f WINDOWS-1251 -t UTF-8  ${iconv_time} s"
awk -v e="$export_time" -v i="$iconv_time" 'BEGIN { printf "  ratio export/iconv            %.3f\n", (i > 0 ? e / i : 0) }'

peak() { /usr/bin/time -f %M "$exporter" --format tsv "$1" 2>&1 >/dev/null | tail -n 1; }
echo "peak memory of the export (KiB): 20000 records $(peak "$work/small"), 200000 records $(peak "$work/large")"
