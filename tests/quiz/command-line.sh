#!/usr/bin/env bash
# The quiz's command line without a display: --help ends with 0, a mistake
# with status 2 and a line that says what is wrong.
#   command-line.sh TESTMAKER_QUIZ
set -uo pipefail
quiz=$1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export LANGUAGE= LC_ALL=C
fail() { echo "FAIL: $*"; exit 1; }

out=$("$quiz" --help 2>&1) || fail "--help ended with $?"
grep -q -- '--marks' <<<"$out" || fail "--help does not name --marks"

expect2() {
    local pattern=$1 err status
    shift
    err=$("$quiz" "$@" 2>&1 >/dev/null)
    status=$?
    [ "$status" = 2 ] || fail "$* ended with $status, not 2"
    grep -q -- "$pattern" <<<"$err" || fail "$* says '$err', not '$pattern'"
}
expect2 'not "90,90,50"' --marks 90,90,50
expect2 'not "50,75,90"' --marks 50,75,90
expect2 'not "90,75"' --marks 90,75
expect2 'not "0"' --minutes 0
expect2 'Unknown option' --loud
echo "PASS: --help ends with 0; wrong marks, minutes and options end with 2 and say why"
