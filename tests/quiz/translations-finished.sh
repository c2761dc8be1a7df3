#!/usr/bin/env bash
# No message of the quiz lacks its translation: lupdate over the sources into
# a copy of each committed catalogue, then no entry may be unfinished.
#   translations-finished.sh LUPDATE QUIZ_SOURCE_FOLDER TRANSLATIONS_FOLDER
set -euo pipefail
lupdate=$1 quiz=$2 translations=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for ts in "$translations"/testmaker-quiz_*.ts; do
    cp "$ts" "$work/"
    copy="$work/$(basename "$ts")"
    "$lupdate" -silent -locations none "$quiz"/*.cpp -ts "$copy" >"$work/lupdate.log" 2>&1 ||
        { cat "$work/lupdate.log"; exit 1; }
    unfinished=$(grep -c 'type="unfinished"' "$copy" || true)
    if [ "$unfinished" != 0 ]; then
        echo "FAIL: $(basename "$ts"): $unfinished messages without a finished translation:"
        grep -B2 'type="unfinished"' "$copy" | sed -n 's/.*<source>\(.*\)<\/source>.*/  \1/p'
        status=1
    fi
    messages=$(grep -c '<message' "$copy")
    [ "$messages" -gt 0 ] || { echo "FAIL: $(basename "$ts") holds no message"; status=1; }
    [ "$status" = 0 ] && echo "PASS: $(basename "$ts"): all $messages messages translated"
done
exit "$status"
