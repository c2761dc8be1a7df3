#!/usr/bin/env bash
# Installs what is missing, builds, and measures testmaker-quiz's window
# (bench/bench_quiz.cpp, offscreen) from the start of main() to the first
# paint of the first question, with the peak memory by then, for a test of
# 20 entries and for the largest test of the same kind of texts that one
# attempt can hold (the first N entries of a 2,000,000-entry test, N as the
# quiz counts it when it refuses that one), in alternating runs on a warm
# cache; the largest once more with --shuffle; and the time to the start page
# that refuses the 2,000,000-entry test (1 GB). Medians, ranges, and the
# ratios to the small test. Then, once for the small and the largest test,
# the time and peak memory to the attempt's first in-progress file in place,
# and that file's size: it lists every question; and the largest test's
# finished attempt with every answer as long and as costly as may be, kept as
# the quiz makes its file (a question at a time) and, side by side, as one
# attempt and its JSON tree (KEPT=0 leaves these out).
set -euo pipefail
. "$(dirname "$0")/common.sh"
cd "$top"
setup build bench
configure bench
build bench --target make_test_file bench_quiz
bench=build-bench/bench/bench_quiz
rounds=${ROUNDS:-7}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
say "writing the test files"
build-bench/bench/make_test_file 20 "$work/small"
build-bench/bench/make_test_file 2000000 "$work/huge"
export QT_QPA_PLATFORM=offscreen
# The quiz's own folders (the copy of a large test, attempts not delivered)
# in the work folder, not the user's.
export XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
# The same generator gives the same first entries: the largest test that may
# be sat is the huge one's first entries up to the last of the N questions
# that the quiz says one attempt holds (its blank entries are no questions).
read -r _ _ fitting < <("$bench" --refused "$work/huge")
largest=$(python3 - "$work/huge" "$fitting" <<'PY'
import sys
blank = set(b"\t\n\v\f\r \xa0")
asked = entries = 0
with open(sys.argv[1], "rb") as test:
    while asked < int(sys.argv[2]):
        record = test.read(512)
        entries += 1
        asked += any(c not in blank for c in record[1:1 + record[0]])
print(entries)
PY
)
build-bench/bench/make_test_file "$largest" "$work/largest"
say "the largest test that may be sat: $largest entries ($fitting questions), $(stat -c %s "$work/largest") bytes"

# Warm the cache, so that every run reads the same.
cat "$work/huge" >/dev/null
"$bench" "$work/small" >/dev/null 2>&1

say "timing $rounds alternating rounds"
run() {
    local runs=$1
    shift
    "$bench" "$@" >>"$runs" 2>"$work/bench.log" || { cat "$work/bench.log" >&2; exit 1; }
}
for _ in $(seq "$rounds"); do
    run "$work/small.runs" "$work/small"
    run "$work/large.runs" "$work/largest"
    run "$work/shuffle.runs" --shuffle "$work/largest"
    run "$work/refused.runs" --refused "$work/huge"
done

column() { awk -v c="$2" '{ print $c }' "$1" | sort -n; }
range() { awk '{ v[NR] = $1 } END { printf "%s-%s", v[1], v[NR] }'; }
for set in small large shuffle refused; do
    column "$work/$set.runs" 1 >"$work/$set.ms"
    column "$work/$set.runs" 2 >"$work/$set.kib"
done
small_ms=$(median "$work/small.ms")
small_kib=$(median "$work/small.kib")

echo "to the first question (the refused test: to its start page), median (range) of $rounds runs:"
printf '  %-40s %8s %12s %10s %14s\n' "" "ms" "range" "peak MiB" "range (KiB)"
for set in small large shuffle refused; do
    case $set in
    small) name="20 entries" ;;
    large) name="$largest entries (the largest)" ;;
    shuffle) name="$largest entries, --shuffle" ;;
    refused) name="2000000 entries, refused" ;;
    esac
    ms=$(median "$work/$set.ms") kib=$(median "$work/$set.kib")
    printf '  %-40s %8s %12s %10.1f %14s' "$name" "$ms" "$(range <"$work/$set.ms")" \
        "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" "$(range <"$work/$set.kib")"
    if [ "$set" != small ]; then
        printf '  time x%s, peak +%.1f MiB' "$(ratio "$ms" "$small_ms")" \
            "$(awk -v a="$kib" -v b="$small_kib" 'BEGIN { print (a - b) / 1024 }')"
    fi
    echo
done

if [ "${KEPT:-1}" != 0 ]; then
    say "keeping the first in-progress file, one run each"
    echo "to the first in-progress file in place, one run:"
    printf '  %-40s %8s %10s %14s\n' "" "ms" "peak MiB" "file bytes"
    for set in small largest; do
        "$bench" --kept "$work/$set" >"$work/$set.kept" 2>"$work/bench.log" || { cat "$work/bench.log" >&2; exit 1; }
        read -r ms kib bytes <"$work/$set.kept"
        case $set in
        small) name="20 entries" ;;
        largest) name="$largest entries (the largest)" ;;
        esac
        printf '  %-40s %8s %10.1f %14s\n' "$name" "$ms" "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" "$bytes"
    done
    say "the finished attempt of the largest test, every answer the longest"
    echo "the finished attempt's file of the largest test, every answer 500 characters that JSON escapes (\\u0001), one run each:"
    printf '  %-40s %8s %10s %14s\n' "" "ms" "peak MiB" "file bytes"
    for how in made tree; do
        case $how in
        made) name="a question at a time (the quiz)"; flag=() ;;
        tree) name="one attempt and its JSON tree"; flag=(--tree) ;;
        esac
        "$bench" --answered "${flag[@]}" "$work/largest" >"$work/$how.answered" 2>"$work/bench.log" \
            || { cat "$work/bench.log" >&2; exit 1; }
        read -r ms kib bytes <"$work/$how.answered"
        printf '  %-40s %8s %10.1f %14s\n' "$name" "$ms" "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" "$bytes"
    done
fi
