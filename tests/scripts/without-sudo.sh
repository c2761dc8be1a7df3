#!/usr/bin/env bash
# Run by a user who is not root, on a machine without sudo, setup.sh,
# run.sh and test.sh each say in one line which packages are missing and
# that installing them needs root or sudo, and end with status 1. Standard
# error is a file that only root may open, as a terminal is after su: the
# scripts write to the descriptor they were given, never open /dev/stderr.
#   without-sudo.sh SOURCE_FOLDER
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
fail() { echo "FAIL: $*"; exit 1; }

# Every program of this machine but sudo, and a dpkg-query that reports
# help2man as not installed.
mkdir "$work/bin"
for program in /usr/bin/* /usr/sbin/*; do
    name=$(basename "$program")
    [ "$name" = sudo ] || [ -e "$work/bin/$name" ] || ln -s "$program" "$work/bin/$name"
done
rm "$work/bin/dpkg-query"
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/bin/bash
[ "${!#}" = help2man ] && { echo "dpkg-query: no packages found matching help2man" >&2; exit 1; }
exec /usr/bin/dpkg-query "$@"
FAKE
chmod 755 "$work/bin/dpkg-query"

passed=0
for script in setup.sh run.sh test.sh; do
    arguments=()
    [ "$script" = setup.sh ] && arguments=(build)
    install -m 600 /dev/null "$work/err"
    status=0
    (cd "$work" && runuser -u nobody -- env -i PATH="$work/bin" DISPLAY=:4711 \
        bash "$source/scripts/$script" "${arguments[@]}") >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 1 ] || { cat "$work/out" "$work/err"; fail "$script ended with $status, not 1"; }
    [ "$(wc -l <"$work/err")" = 1 ] || { cat "$work/err"; fail "$script did not say it in one line"; }
    grep -q 'missing packages:.*help2man' "$work/err" || { cat "$work/err"; fail "$script did not name help2man"; }
    grep -q 'needs root or sudo' "$work/err" || { cat "$work/err"; fail "$script did not say that it needs root or sudo"; }
    [ ! -s "$work/out" ] || { cat "$work/out"; fail "$script wrote to standard output"; }
    passed=$((passed + 1))
done
echo "PASS: $passed scripts as nobody without sudo: one line naming the missing package, status 1"
