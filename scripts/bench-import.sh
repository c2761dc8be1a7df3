#!/usr/bin/env bash
# Installs what is missing, builds, and times testmaker-import reading a
# CSV table of 100,000 rows (bench/make_import_table.py) against Python's
# csv module reading the same rows (bench/csv_rows.py), which writes
# nothing. The importer writes its test to a file on tmpfs (/dev/shm), where
# the wait for the disk costs nothing, and to /dev/null, where it reads the
# input through twice: once to check it before the first record goes out.
# Runs alternate, so that all see the same load on a shared machine; each
# figure is the median of the runs, with their range. Then the peak memory
# of each.
set -euo pipefail
. "$(dirname "$0")/common.sh"
cd "$top"
setup build bench
configure bench
build bench --target testmaker-import
importer=build-bench/import/testmaker-import
python=/usr/bin/python3
rounds=${ROUNDS:-7}
rows=${ROWS:-100000}

work=$(mktemp -d)
shm=$(mktemp -d /dev/shm/testmaker-bench.XXXXXX)
trap 'rm -rf "$work" "$shm"' EXIT
say "writing a table of $rows rows"
"$python" bench/make_import_table.py "$rows" "$work/table.csv"

# Both read the same rows: the importer's count of entries and Python's of
# rows, its header included.
entries=$("$importer" "$work/table.csv" -o "$shm/test" 2>&1 | sed -n 's/.*: \([0-9]*\) entries written/\1/p')
python_rows=$("$python" bench/csv_rows.py "$work/table.csv")
[ "$entries" -eq "$rows" ] && [ "$python_rows" -eq $((rows + 1)) ] ||
    { echo "the importer read $entries entries and Python $python_rows rows of $rows" >&2; exit 1; }

say "timing $rounds alternating rounds"
for _ in $(seq "$rounds"); do
    seconds "$python" bench/csv_rows.py "$work/table.csv" >>"$work/python.times"
    seconds "$importer" "$work/table.csv" -o "$shm/test" >>"$work/file.times"
    seconds "$importer" "$work/table.csv" -o /dev/null >>"$work/null.times"
done

python_median=$(median "$work/python.times")
echo "$rows rows ($(stat -c %s "$work/table.csv") bytes), median (range) of $rounds runs:"
printf '  %-44s %s\n' "python3 csv.reader" "$(summary "$work/python.times")"
printf '  %-44s %s  /python %s\n' "testmaker-import -o FILE (tmpfs)" "$(summary "$work/file.times")" \
    "$(ratio "$(median "$work/file.times")" "$python_median")"
printf '  %-44s %s  /python %s\n' "testmaker-import -o /dev/null" "$(summary "$work/null.times")" \
    "$(ratio "$(median "$work/null.times")" "$python_median")"

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
echo "peak memory (KiB):"
printf '  %-44s %s\n' "python3 csv.reader" "$(peak "$python" bench/csv_rows.py "$work/table.csv")"
printf '  %-44s %s\n' "testmaker-import -o FILE (tmpfs)" "$(peak "$importer" "$work/table.csv" -o "$shm/test")"
