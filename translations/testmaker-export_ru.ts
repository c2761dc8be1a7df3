<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>ExportCommand</name>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>Вывод справки по параметрам командной строки.</translation>
    </message>
    <message>
        <source>format</source>
        <comment>the value of --format</comment>
        <translation>формат</translation>
    </message>
    <message>
        <source>Write to &lt;file&gt; instead of standard output.</source>
        <translation>Записать в &lt;файл&gt; вместо стандартного вывода.</translation>
    </message>
    <message>
        <source>file</source>
        <comment>the value of --output</comment>
        <translation>файл</translation>
    </message>
    <message>
        <source>The test file to read: &quot;%1&quot; if none is given, &quot;-&quot; for standard input.</source>
        <translation>Файл теста для чтения: «%1», если не указан; «-» — стандартный ввод.</translation>
    </message>
    <message>
        <source>unknown format &quot;%1&quot;; use one of %2</source>
        <translation>неизвестный формат «%1»; допустимы: %2</translation>
    </message>
    <message>
        <source>one test file at most</source>
        <translation>можно указать не более одного файла теста</translation>
    </message>
    <message>
        <source>standard input</source>
        <translation>стандартный ввод</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>standard output</source>
        <translation>стандартный вывод</translation>
    </message>
    <message>
        <source>%1: is the input file %2; the export would overwrite it</source>
        <translation>%1: это входной файл %2; экспорт перезаписал бы его</translation>
    </message>
    <message>
        <source>%1: entry %2 has no question and was left out: %3 cannot carry it</source>
        <translation>%1: запись %2 без вопроса пропущена: %3 не может её передать</translation>
    </message>
    <message>
        <source>%1: entries %2 have no question and were left out: %3 cannot carry them</source>
        <translation>%1: записи %2 без вопроса пропущены: %3 не может их передать</translation>
    </message>
    <message>
        <source>%1: the last byte is not a whole record and was left out</source>
        <translation>%1: последний байт не составляет целой записи и пропущен</translation>
    </message>
    <message numerus="yes">
        <source>%1: the last %n bytes are not a whole record and were left out</source>
        <translation>
            <numerusform>%1: последний %n байт не составляет целой записи и пропущен</numerusform>
            <numerusform>%1: последние %n байта не составляют целой записи и пропущены</numerusform>
            <numerusform>%1: последние %n байт не составляют целой записи и пропущены</numerusform>
        </translation>
    </message>
    <message>
        <source>Output format: text (the default), tsv, csv, gift or jsonl; with --results csv (the default) or xlsx.</source>
        <translation>Формат вывода: text (по умолчанию), tsv, csv, gift или jsonl; с --results csv (по умолчанию) или xlsx.</translation>
    </message>
    <message>
        <source>Write the class table of the attempts in the results folder &lt;folder&gt;, as csv or xlsx.</source>
        <translation>Записать сводную таблицу класса по попыткам в папке результатов &lt;folder&gt;, в csv или xlsx.</translation>
    </message>
    <message>
        <source>folder</source>
        <comment>the value of --results</comment>
        <translation>папка</translation>
    </message>
    <message>
        <source>With --results: the attempts at the test file &lt;file&gt;, known by its contents.</source>
        <translation>С --results: попытки теста из файла &lt;file&gt;, узнаваемого по содержимому.</translation>
    </message>
    <message>
        <source>file</source>
        <comment>the value of --test</comment>
        <translation>файл</translation>
    </message>
    <message>
        <source>--results writes csv or xlsx, not &quot;%1&quot;</source>
        <translation>--results записывает csv или xlsx, а не «%1»</translation>
    </message>
    <message>
        <source>--results reads a folder, not a test file</source>
        <translation>--results читает папку, а не файл теста</translation>
    </message>
    <message>
        <source>--test goes with --results</source>
        <translation>--test указывается вместе с --results</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>файл пуст</translation>
    </message>
    <message>
        <source>not a whole attempt file (%1 at byte %2)</source>
        <translation>не целый файл попытки (%1 в байте %2)</translation>
    </message>
    <message>
        <source>not an attempt file</source>
        <translation>не файл попытки</translation>
    </message>
    <message>
        <source>an attempt file of format version %1; this program reads version %2</source>
        <translation>файл попытки формата версии %1; эта программа читает версию %2</translation>
    </message>
    <message>
        <source>not a whole attempt file (%1 is missing)</source>
        <translation>не целый файл попытки (нет %1)</translation>
    </message>
    <message>
        <source>not an attempt file as the quiz writes it (%1 is out of place)</source>
        <translation>не такой файл попытки, какой пишет тест-опрос (неверное значение %1)</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>не обычный файл</translation>
    </message>
    <message>
        <source>larger than any attempt file</source>
        <translation>больше любого файла попытки</translation>
    </message>
    <message>
        <source>%1: %2; skipped</source>
        <translation>%1: %2; пропущен</translation>
    </message>
    <message>
        <source>%1: an attempt at another test (%2); left out</source>
        <translation>%1: попытка другого теста (%2); пропущена</translation>
    </message>
    <message>
        <source>%1: the attempt of %2 is not finished; left out</source>
        <translation>%1: попытка ученика %2 не завершена; пропущена</translation>
    </message>
    <message>
        <source>%1: is in the results folder %2, which the export does not change</source>
        <translation>%1: находится в папке результатов %2, которую экспорт не меняет</translation>
    </message>
    <message>
        <source>the class table has more columns or rows than a sheet holds (%1 columns, %2 rows)</source>
        <translation>в сводной таблице больше столбцов или строк, чем вмещает лист (%1 столбцов, %2 строк)</translation>
    </message>
    <message>
        <source>the workbook cannot be started</source>
        <translation>не удаётся создать книгу</translation>
    </message>
    <message>
        <source>%1: the teacher&apos;s decisions cannot be read (%2); no table is written, for its marks would not be the journal&apos;s</source>
        <translation>%1: не удаётся прочитать решения учителя (%2); таблица не записана: её оценки расходились бы с журналом</translation>
    </message>
    <message>
        <source>Writes the question-and-answer pairs of a testmaker test file as text.

Formats:
  text   a numbered list to read
  tsv    Anki&apos;s text import: tab-separated, question then answer, with
         Anki&apos;s header lines
  csv    RFC 4180, a header line question,answer and CRLF line ends
  gift   Moodle&apos;s GIFT: one short-answer question per entry, named with
         its number and the start of its text, an essay question for an
         entry without an answer
  jsonl  one JSON object {&quot;question&quot;: ..., &quot;answer&quot;: ...} per line

With --results FOLDER it writes instead the class table of a results
folder, where the quiz keeps one file per attempt: one row per finished
attempt, as csv (the default) or xlsx. Attempts at another test than the
one most attempts were at (or the one --test names), attempts not
finished, and files that are not whole attempts are named on standard
error and left out; nothing in the folder is changed. The marks are the
journal&apos;s: the teacher&apos;s decisions in the folder&apos;s journal.decisions
(answers accepted, open questions graded) are applied.

Entries without a question, or with one of only white space, are left out
of tsv and gift, which cannot carry them, and a line on standard error
names them; text, csv and jsonl keep every entry.

Texts are read as Windows-1251 and written as UTF-8. The byte 0x98, which
Windows-1251 leaves undefined, is written as U+FFFD REPLACEMENT CHARACTER;
so are, in tsv and gift, the control characters other than tab and the
line breaks.

A regular output file is written beside its place and renamed into it when
complete, with the owner, group and permissions of the file it replaces
where they may be given; a FIFO or a device is written into as it is. An
output that is the input file itself is refused.

Exit status: 0 when every record was exported (entries that the format
cannot carry aside); 1 when the input cannot be read or the output written
(no output file is then left behind), or when the input ends in part of a
record (the whole records are exported), or when a file of a results
folder is skipped (the others are in the table), or when its decisions
cannot be read (no table is then written); 2 for a command line that
is not understood, or an output that is the input or in the results folder.</source>
        <translation>Записывает пары «вопрос — ответ» файла теста testmaker в виде текста.

Форматы:
  text   нумерованный список для чтения
  tsv    текстовый импорт Anki: через табуляцию, вопрос, затем ответ,
         со строками заголовка Anki
  csv    RFC 4180, строка заголовка question,answer и концы строк CRLF
  gift   GIFT для Moodle: по вопросу с коротким ответом на каждую запись,
         названному её номером и началом её текста; вопрос-эссе для записи
         без ответа
  jsonl  по одному объекту JSON {&quot;question&quot;: ..., &quot;answer&quot;: ...} в строке

С --results ПАПКА программа записывает вместо этого сводную таблицу класса
по папке результатов, где тест-опрос хранит по файлу на попытку: по строке
на каждую завершённую попытку, в csv (по умолчанию) или xlsx. Попытки
другого теста, чем тот, который проходило больше всего учеников (или тот,
который назван в --test), незавершённые попытки и файлы, не являющиеся
целыми попытками, называются в стандартном потоке ошибок и пропускаются;
в папке ничего не меняется. Оценки те же, что в журнале: решения учителя
из файла journal.decisions в папке (принятые ответы, оценённые открытые
вопросы) применяются.

Записи без вопроса или с вопросом из одних пробельных символов не попадают
в tsv и gift, которые не могут их передать, и строка в стандартном потоке
ошибок называет их номера; text, csv и jsonl сохраняют все записи.

Тексты читаются в Windows-1251 и записываются в UTF-8. Байт 0x98, который
в Windows-1251 не определён, записывается как U+FFFD REPLACEMENT CHARACTER;
так же в tsv и gift записываются управляющие символы, кроме табуляции и
переводов строки.

Обычный выходной файл записывается рядом со своим местом и, когда готов,
переименовывается в него, с владельцем, группой и правами файла, который он
заменяет, где их можно задать; в FIFO или устройство запись идёт как есть.
Вывод в сам входной файл отклоняется.

Код возврата: 0, если экспортированы все записи (кроме тех, которые формат
не может передать); 1, если вход не читается или вывод не записывается
(выходной файл тогда не остаётся), или если вход кончается частью записи
(целые записи экспортируются), или если файл папки результатов пропущен
(остальные попадают в таблицу), или если не читаются решения учителя в ней
(таблица тогда не записывается); 2 при непонятой командной строке, при
выводе в сам входной файл или в папку результатов.</translation>
    </message>
</context>
</TS>
