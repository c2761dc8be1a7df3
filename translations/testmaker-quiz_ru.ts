<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>QuizOptions</name>
    <message>
        <location filename="../quiz/QuizOptions.cpp" line="42"/>
        <source>Show this help and end.</source>
        <translation>Показать эту справку и завершить работу.</translation>
    </message>
    <message>
        <location filename="../quiz/QuizOptions.cpp" line="44"/>
        <source>Show the version and end.</source>
        <translation>Показать версию и завершить работу.</translation>
    </message>
    <message>
        <location filename="../quiz/QuizOptions.cpp" line="47"/>
        <source>Ask the questions in a fresh order for each pupil.</source>
        <translation>Задавать вопросы каждому ученику в новом порядке.</translation>
    </message>
    <message>
        <location filename="../quiz/QuizOptions.cpp" line="50"/>
        <source>Give each pupil N minutes; then the attempt ends with what was typed.</source>
        <translation>Дать каждому ученику N минут; затем попытка завершается с тем, что введено.</translation>
    </message>
    <message>
        <location filename="../quiz/QuizOptions.cpp" line="56"/>
        <source>Show only the score, not the answers, on the result page.</source>
        <translation>Показывать на странице результата только оценку, без ответов.</translation>
    </message>
    <message>
        <location filename="../quiz/QuizOptions.cpp" line="38"/>
        <source>Pupils take a testmaker test at the computer; each attempt is kept as a file of its own in the results folder for the teacher.</source>
        <translation>Ученики проходят тест testmaker за компьютером; каждая попытка сохраняется отдельным файлом в папке результатов для учителя.</translation>
    </message>
    <message>
        <location filename="../quiz/QuizOptions.cpp" line="41"/>
        <source>An attempt&apos;s file holds at most 64 MiB, the most the journal and testmaker-export read: a test too large for that (about 16,000 to 21,000 questions) is refused, and its start page says why. An answer takes at most 500 characters.</source>
        <translation>Файл попытки занимает не больше 64 МиБ — столько читают журнал и testmaker-export: слишком большой для этого тест (примерно от 16 000 до 21 000 вопросов) не принимается, и его начальная страница объясняет почему. Ответ — не длиннее 500 знаков.</translation>
    </message>
    <message>
        <location filename="../quiz/QuizOptions.cpp" line="60"/>
        <source>Write each attempt as a file of its own into the folder DIR (default: TEST.results beside the test).</source>
        <translation>Записывать каждую попытку отдельным файлом в папку DIR (по умолчанию: ТЕСТ.results рядом с тестом).</translation>
    </message>
    <message>
        <location filename="../quiz/QuizOptions.cpp" line="66"/>
        <source>The per cent from which marks 5, 4 and 3 are given, falling (default: 90,75,50).</source>
        <translation>Проценты, начиная с которых ставятся оценки 5, 4 и 3, по убыванию (по умолчанию: 90,75,50).</translation>
    </message>
    <message>
        <location filename="../quiz/QuizOptions.cpp" line="72"/>
        <source>Show TEXT on the start page as the test&apos;s heading (default: the heading given to it for printing, else its file&apos;s name).</source>
        <translation>Показать TEXT на первой странице как заголовок теста (по умолчанию: заголовок, заданный для печати, иначе имя файла).</translation>
    </message>
    <message>
        <location filename="../quiz/QuizOptions.cpp" line="78"/>
        <source>Show the quiz maximised, as the editor starts a lesson.</source>
        <translation>Показать тестирование развёрнутым на весь экран, как его запускает редактор для урока.</translation>
    </message>
    <message>
        <location filename="../quiz/QuizOptions.cpp" line="83"/>
        <source>The test file (default: the last one chosen, else &quot;test&quot; in the current folder).</source>
        <translation>Файл теста (по умолчанию: последний выбранный, иначе «test» в текущей папке).</translation>
    </message>
    <message>
        <location filename="../quiz/QuizOptions.cpp" line="91"/>
        <source>Try &quot;testmaker-quiz --help&quot;.</source>
        <translation>Справка: «testmaker-quiz --help».</translation>
    </message>
    <message>
        <location filename="../quiz/QuizOptions.cpp" line="109"/>
        <source>Only one test file can be given.</source>
        <translation>Можно указать только один файл теста.</translation>
    </message>
    <message>
        <location filename="../quiz/QuizOptions.cpp" line="119"/>
        <source>--results needs a folder name.</source>
        <translation>Для --results нужно имя папки.</translation>
    </message>
    <message>
        <location filename="../quiz/QuizOptions.cpp" line="121"/>
        <source>--marks takes three whole numbers from 100 down to 0, each lower than the one before, such as 90,75,50; not &quot;%1&quot;.</source>
        <translation>--marks принимает три целых числа от 100 до 0, каждое меньше предыдущего, например 90,75,50; а не «%1».</translation>
    </message>
    <message>
        <location filename="../quiz/QuizOptions.cpp" line="131"/>
        <source>--minutes takes a whole number of minutes from 1 to %1; not &quot;%2&quot;.</source>
        <translation>--minutes принимает целое число минут от 1 до %1; а не «%2».</translation>
    </message>
    <message>
        <location filename="../quiz/QuizOptions.cpp" line="142"/>
        <source>testmaker-quiz: no display could be opened (neither DISPLAY nor WAYLAND_DISPLAY names one that answers); the quiz is a desktop program: start it from a graphical session</source>
        <translation>testmaker-quiz: не удалось открыть дисплей (ни DISPLAY, ни WAYLAND_DISPLAY не указывают на отвечающий); тестирование — программа для рабочего стола: запустите её из графического сеанса</translation>
    </message>
</context>
<context>
    <name>QuizWindow</name>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="65"/>
        <source>it is not a folder (a file, FIFO, socket or device is there)</source>
        <translation>это не папка (на её месте файл, FIFO, сокет или устройство)</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="67"/>
        <source>it is another user&apos;s symbolic link, or not to be written (%1)</source>
        <translation>это символическая ссылка другого пользователя, или в неё нельзя писать (%1)</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="158"/>
        <source>&amp;Choose Another Test…</source>
        <translation>&amp;Выбрать другой тест…</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="159"/>
        <source>Your &amp;name:</source>
        <translation>Ваше &amp;имя:</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="162"/>
        <source>Your name</source>
        <translation>Ваше имя</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="164"/>
        <source>&amp;Start</source>
        <translation>&amp;Начать</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="201"/>
        <source>Question</source>
        <translation>Вопрос</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="214"/>
        <source>Your &amp;answer:</source>
        <translation>Ваш &amp;ответ:</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="217"/>
        <source>Your answer</source>
        <translation>Ваш ответ</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="219"/>
        <source>&amp;Back</source>
        <translation>&amp;Назад</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="220"/>
        <source>&amp;Next</source>
        <translation>&amp;Далее</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="221"/>
        <source>&amp;Finish</source>
        <translation>&amp;Завершить</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="261"/>
        <source>Answers</source>
        <translation>Ответы</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="276"/>
        <source>Next &amp;Pupil</source>
        <translation>Следующий &amp;ученик</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="277"/>
        <source>&amp;Deliver to the Teacher</source>
        <translation>&amp;Передать учителю</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="358"/>
        <source>Quiz: %1</source>
        <translation>Тестирование: %1</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="368"/>
        <source>The test %1 cannot be opened: %2.</source>
        <translation>Тест %1 нельзя открыть: %2.</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="370"/>
        <source>This test has no question to ask, so it cannot be started.</source>
        <translation>В этом тесте нет ни одного вопроса, поэтому его нельзя начать.</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="377"/>
        <source>This test has %1 entries: too many for one attempt, which can hold at most about %2 of them (the teacher&apos;s journal and the class table read no larger attempt). Split the test into smaller ones in the editor.</source>
        <translation>В этом тесте %1 записей — слишком много для одной попытки: в неё помещается не больше примерно %2 из них (журнал учителя и сводная таблица не читают попытки большего размера). Разделите тест на несколько меньших в редакторе.</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="372"/>
        <source>Questions: %1</source>
        <translation>Вопросов: %1</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="374"/>
        <source>Time: %1 min</source>
        <translation>Время: %1 мин</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="377"/>
        <source>The file ends in %1 bytes that are not a whole entry; they are left out.</source>
        <translation>Файл заканчивается неполной записью (байт: %1); она не используется.</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="392"/>
        <source>Results go to: %1</source>
        <translation>Результаты сохраняются в: %1</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="399"/>
        <source>Choose a Test</source>
        <translation>Выбор теста</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="399"/>
        <source>All files (*)</source>
        <translation>Все файлы (*)</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="446"/>
        <source>%1 has an attempt at this test in progress, begun %2 on %3, with %4 of %5 questions answered. Go on with it?</source>
        <translation>У ученика %1 есть незаконченная попытка этого теста, начатая %2 на компьютере %3; отвечено вопросов: %4 из %5. Продолжить её?</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="454"/>
        <source>No starts a new attempt; the one in progress stays as it is.</source>
        <translation>«Нет» начинает новую попытку; незаконченная остаётся как есть.</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="494"/>
        <source>The attempt is being kept… The results folder %1 does not answer; meanwhile the attempt is kept on this computer.</source>
        <translation>Попытка сохраняется… Папка результатов %1 не отвечает; пока попытка сохранена на этом компьютере.</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="498"/>
        <source>The attempt is being kept…</source>
        <translation>Попытка сохраняется…</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="500"/>
        <source>The attempt is kept in %1.</source>
        <translation>Попытка сохранена в %1.</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="502"/>
        <source>The attempt is not yet with the teacher: the results folder %1 cannot take it (%2). It is kept on this computer and delivered as soon as the folder can take it.</source>
        <translation>Попытка ещё не у учителя: папка результатов %1 не может её принять (%2). Она сохранена на этом компьютере и будет передана, как только папка сможет её принять.</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="506"/>
        <source>The attempt could not be kept: the results folder %1 cannot take it (%2), nor this computer&apos;s own folder.</source>
        <translation>Попытку не удалось сохранить: её не может принять ни папка результатов %1 (%2), ни собственная папка этого компьютера.</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="510"/>
        <source>Attempts waiting on this computer for the results folder: %1</source>
        <translation>Попыток на этом компьютере, ждущих папку результатов: %1</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="541"/>
        <source>Question %1 of %2</source>
        <translation>Вопрос %1 из %2</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="602"/>
        <source>Questions without an answer: %1. Finish all the same?</source>
        <translation>Вопросов без ответа: %1. Всё равно завершить?</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="626"/>
        <source>Time left: %1:%2</source>
        <translation>Осталось: %1:%2</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="656"/>
        <source>Right: %1 of %2 (%3 %). Mark: %4</source>
        <translation>Верно: %1 из %2 (%3 %). Оценка: %4</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="662"/>
        <source>No answer here is marked by the computer; the teacher marks them.</source>
        <translation>Ни один ответ здесь не проверяется компьютером; их оценивает учитель.</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="665"/>
        <source>Pupil: %1</source>
        <translation>Ученик: %1</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="667"/>
        <source>The time ran out; the answers typed by then were marked.</source>
        <translation>Время вышло; проверены ответы, введённые к этому моменту.</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="669"/>
        <source>Not marked by the computer (open questions): %1</source>
        <translation>Не проверено компьютером (открытые вопросы): %1</translation>
    </message>
    <message>
        <location filename="../quiz/QuizWindow.cpp" line="701"/>
        <source>A pupil is answering. Close the quiz? The answers so far are kept, and the attempt can be gone on with later.</source>
        <translation>Ученик отвечает. Закрыть тест? Данные ответы сохранены, и попытку можно будет продолжить позже.</translation>
    </message>
</context>
<context>
    <name>ReviewModel</name>
    <message>
        <location filename="../quiz/ReviewModel.cpp" line="37"/>
        <source>✓ right</source>
        <translation>✓ верно</translation>
    </message>
    <message>
        <location filename="../quiz/ReviewModel.cpp" line="39"/>
        <source>✗ wrong</source>
        <translation>✗ неверно</translation>
    </message>
    <message>
        <location filename="../quiz/ReviewModel.cpp" line="43"/>
        <source>not marked</source>
        <translation>не проверяется</translation>
    </message>
    <message>
        <location filename="../quiz/ReviewModel.cpp" line="81"/>
        <source>No.</source>
        <translation>№</translation>
    </message>
    <message>
        <location filename="../quiz/ReviewModel.cpp" line="83"/>
        <source>Question</source>
        <translation>Вопрос</translation>
    </message>
    <message>
        <location filename="../quiz/ReviewModel.cpp" line="85"/>
        <source>Answer given</source>
        <translation>Ответ ученика</translation>
    </message>
    <message>
        <location filename="../quiz/ReviewModel.cpp" line="87"/>
        <source>Correct answer</source>
        <translation>Правильный ответ</translation>
    </message>
    <message>
        <location filename="../quiz/ReviewModel.cpp" line="89"/>
        <source>Result</source>
        <translation>Результат</translation>
    </message>
</context>
</TS>
