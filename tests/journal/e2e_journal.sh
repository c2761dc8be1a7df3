#!/usr/bin/env bash
# Drives the journal of the real testmaker-editor in a real X server from
# the keyboard alone, over a class whose attempts the quiz's own flow made
# and wrote: opens it with Ctrl+R, finds a pupil by the filter, marks his
# open answer right on the Attempt page, counts an answer the key did not
# foresee as right on the Questions page, and exports the class table, whose
# figures must follow both decisions; leaves the README's picture,
# journal.png.
#   e2e_journal.sh TESTMAKER_EDITOR JOURNAL_CLASS OUTPUT_FOLDER
set -euo pipefail
[ -n "${E2E_TRACE:-}" ] && set -x

binary=$(realpath "$1")
class=$(realpath "$2")
output=$(realpath "$3")
. "$(dirname "$0")/../support/x11.sh"
# The editor speaks Russian and writes dates as on a Russian teacher's
# desktop; xdotool keeps x11.sh's locale.
export LANGUAGE=ru
start_xvfb
export XDG_CONFIG_HOME=$work/config

key() { xdotool key --delay 60 "$@"; sleep 0.3; }
# wait_for_file NAME: until NAME exists and is not empty, up to 5 s.
wait_for_file() {
    for _ in $(seq 50); do [ -s "$1" ] && return 0; sleep 0.1; done
    return 1
}
# row CSV PUPIL: the pupil's row of the class table (CRLF lines) as "right marked
# percent mark", then right or wrong per question (1, 0, or - for none).
row() {
    awk -F, -v pupil="$2" '{ sub(/\r$/, "") } $3 == pupil {
        line = $5 " " $6 " " $7 " " $8
        for (i = 11; i <= NF; i += 2) line = line " " ($i == "" ? "-" : $i)
        print line
    }' "$1"
}

# Four questions with a key and an open one (a blank answer), which the
# computer does not mark.
{
    record "Автор «Войны и мира»?" "Лев Толстой"
    record "Столица Франции?" "Париж"
    record "Сколько будет 7 · 8?" "56"
    record "Самая длинная река Европы?" "Волга"
    record "Почему осенью листья желтеют?" ""
} >"$work/test"
# The class: pupil, minutes taken, an answer per question. «Толстой» in
# any case is what the key did not foresee, and the most given answer to
# the first question.
t=$'\t'
"$class" "$work/test" "$work/test.results" >"$work/class.log" <<EOF || fail "journal_class failed: $(cat "$work/class.log")"
Иванова Анна${t}9${t}Лев Толстой${t}Париж${t}56${t}Волга${t}В листьях разрушается хлорофилл
Петров Дмитрий${t}12${t}Толстой${t}Париж${t}56${t}Волга${t}Из-за холода
Смирнова Мария${t}11${t}Лев Толстой${t}Париж${t}56${t}Волга${t}Становится меньше света
Кузнецов Артём${t}15${t}толстой${t}Париж${t}54${t}Дунай${t}Не знаю
Попова Екатерина${t}10${t}Лев Толстой${t}Париж${t}56${t}Волга${t}Хлорофилл разрушается
Соколов Максим${t}14${t}Пушкин${t}Лион${t}56${t}Волга${t}
Лебедева Софья${t}13${t}Толстой${t}Париж${t}56${t}Волга${t}Мало солнца
Козлов Иван${t}16${t}Толстой Л. Н.${t}Париж${t}48${t}Волга${t}Так бывает осенью
Новикова Дарья${t}12${t}Лев Толстой${t}Париж${t}56${t}Волга${t}Хлорофилл распадается
Морозов Кирилл${t}15${t}ТОЛСТОЙ${t}Париж${t}56${t}Дунай${t}Холодно
Волкова Полина${t}11${t}Толстой${t}Париж${t}56${t}Волга${t}Меньше света и тепла
Фёдоров Никита${t}14${t}Толстой${t}Париж${t}65${t}Волга${t}Не знаю
EOF
grep -qx '12 attempts' "$work/class.log" || fail "the class is not 12 attempts: $(cat "$work/class.log")"

# A locale Qt reads from the environment, also where glibc has no such
# locale installed.
(cd "$work" && exec env LC_ALL=ru_RU.UTF-8 "$binary" test) >"$work/program.log" 2>&1 &
program=$!
wait_for_window '^test( |$)'
editor=$window
xdotool windowfocus --sync "$editor"
sleep 0.5

# Test > Results… (Ctrl+R): the journal of test.results beside the test.
key ctrl+r
# «Результаты: FOLDER».
wait_for_window '\.results$'
xdotool windowfocus --sync "$window"
sleep 0.5

# The filter, the class table (Tab gives it its first row) and Enter: the
# pupil's attempt on the Attempt page, the focus in its questions. Ctrl+End
# is the open question, the last; Tab the first button, «Mark right».
key Tab
type_text "Петров"
key Tab Return
key ctrl+End Tab space
wait_for_file "$work/test.results/journal.decisions" || fail "marking the open answer kept no journal.decisions"
echo "PASS: an open answer marked right from the keyboard; journal.decisions kept"

# The Questions page (Ctrl+Tab), its first question, Tab to the answers
# given to it, the first of which is the most given, «Толстой»; Tab to
# «Count as right». The picture is of the page just before it is pressed,
# the question pointed out as most of the class got it wrong.
key ctrl+Tab ctrl+Home Tab ctrl+Home Tab
sleep 0.5
import -window "$window" "$output/journal.png"
key space

# File > Export Class Table (Ctrl+E): the proposed name's field takes the
# whole path.
key ctrl+e
sleep 1
type_text "$work/class.csv"
key Return
wait_for_file "$work/class.csv" || fail "the export wrote no class.csv"
[ "$(wc -l <"$work/class.csv")" = 13 ] || fail "class.csv does not have a header and 12 rows: $(cat "$work/class.csv")"
check_row() {
    local seen
    seen=$(row "$work/class.csv" "$1")
    [ "$seen" = "$2" ] || fail "class.csv gives $1 '$seen', not '$2'"
}
# Both decisions: his open answer and his «Толстой» now right.
check_row "Петров Дмитрий" "5 5 100 5 1 1 1 1 1"
# «толстой» is the same answer by the quiz's rule: right for her too; her
# open answer is not marked.
check_row "Кузнецов Артём" "2 4 50 3 1 1 0 0 -"
check_row "Морозов Кирилл" "3 4 75 4 1 1 1 0 -"
# Not the same answer, and the key's own: as the quiz marked them.
check_row "Козлов Иван" "2 4 50 3 0 1 0 1 -"
check_row "Иванова Анна" "4 4 100 5 1 1 1 1 -"
echo "PASS: the exported class table carries the decision on one attempt and the one on an answer"

# Ctrl+W closes the journal, Ctrl+Q the editor. Without a window manager
# the focus does not come back by itself after a dialog.
xdotool windowfocus --sync "$window"
key ctrl+w
sleep 0.5
xdotool search --onlyvisible --name '\.results$' >/dev/null 2>&1 && fail "Ctrl+W left the journal open"
xdotool windowfocus --sync "$editor"
key ctrl+q
expect_exit "Ctrl+Q"
echo "PASS: Ctrl+W closes the journal, Ctrl+Q the editor with 0; screenshot in $output/journal.png"
echo "3 passed, 0 failed"
