/*
 * Runs the exporter as a separate process over a results folder and compares its output, error
 * lines and exit status with exact expected text; only the quoting of a single CSV field is tested
 * by a direct call. The init slot gives each run a new temporary folder and makes it current, then
 * a test fills the results folder through writeAttempt and the helpers that use it. Tests that
 * check the exporter leaves the folder alone take a snapshot after filling it and compare it once
 * the exporter has ended. The last tests add a journal's decisions and expect the exporter to
 * follow them or to write no table.
 */
#include "AttemptFolder.h"
#include "Journal.h"
#include "JournalDecisions.h"
#include "OfficeReadBack.h"
#include "ResultsTable.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The two tests' bytes matter only through their SHA-256. Attempts at either carry the same
// testName, so the hash is what tells them apart.
const QByteArray TestA = "the test the class sat";
const QByteArray TestB = "last year's test";

QByteArray sha(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// One question of an attempt as finished() takes it. The initializer lists in the tests rely on
// this order of fields.
struct Answer
{
    // The question's number, which reappears in the table's headings: record 3 gives the columns
    // "answer 3" and "right 3".
    std::int64_t record;
    QString answer;
    Decision decision;
};

// A finished attempt at test, minutes after 09:00 Moscow time.
Attempt finished(const QString &pupil, const QString &computer, int minutes, const QByteArray &test,
                 const QList<Answer> &answers)
{
    Attempt a;
    a.id = newAttemptId(computer);
    a.testName = u"/srv/класс/test"_s;
    a.testSha256 = sha(test);
    a.pupil = pupil;
    a.computer = computer;
    // A fixed offset of three hours needs no time zone database and gives the +03:00 the expected
    // tables spell out.
    a.started = QDateTime({2026, 12, 25}, {9, 0, 0}, QTimeZone(3 * 3600));
    // Both the finishing time and the seconds come from minutes, so 12 gives 09:12:00 and 720.
    a.finished = a.started.addSecs(minutes * 60);
    a.seconds = minutes * 60;
    a.state = Attempt::State::Finished;
    // A question handed in as NotMarked is an open one and gets a null string where the marked
    // ones get "ответ".
    for (const Answer &answer : answers)
        a.questions.push_back({answer.record, u"вопрос %1"_s.arg(answer.record),
                               answer.decision == Decision::NotMarked ? QString() : u"ответ"_s, answer.answer,
                               answer.decision});
    a.thresholds = {90, 75, 50};
    // Tallied last, when the answers and the thresholds are in place. A caller that changes either
    // afterwards has to tally again, as writeGradedClass does.
    a.tally();
    return a;
}

struct Run
{
    // Stays -1 when the exporter could not be copied, crashed or ran out of time, so a comparison
    // with an expected status fails.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the real exporter; as nobody, where root runs the test, from a copy
// that nobody may run wherever the build folder is.
Run runExporter(const QStringList &arguments, bool asNobody = false)
{
    QProcess process;
    process.setWorkingDirectory(QDir::currentPath());
    QString exporter = QStringLiteral(EXPORTER);
    if (asNobody) {
        exporter = QDir::current().filePath(u"testmaker-export"_s);
        // QFile::copy does not overwrite, so a second run in the same test uses the copy made by
        // the first.
        if (!QFile::exists(exporter) && !QFile::copy(QStringLiteral(EXPORTER), exporter))
            return {};
        // Runs in the child between fork and exec, so it keeps to plain system calls. The group is
        // changed before the user, because a process that has given up root may no longer change
        // its group. Where the test is not run by root nothing changes, and the exporter runs as
        // the same user.
        process.setChildProcessModifier([] {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(99);
        });
    }
    process.start(exporter, arguments);
    // The limit of 30 seconds turns a hang, such as opening a FIFO that has no writer, into a
    // failed run.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// Gives one line per entry with its name, mode in octal, size and modification time to the
// nanosecond. Two equal lists mean that nothing was added, removed, resized, rewritten or given
// other permissions in between. The contents are not read, which also keeps the FIFO from blocking
// the test.
QStringList snapshot(const QString &folder)
{
    QStringList lines;
    // System is needed for the FIFO to be listed, and Hidden shows a dot file the exporter might
    // leave behind. Sorting by name makes two lists comparable.
    for (const QFileInfo &info : QDir(folder).entryInfoList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        // Zeroed first, so a failed lstat gives zeros and not whatever was in memory. As lstat
        // does not follow links, a link would be described itself.
        struct stat s
        {
        };
        ::lstat(QFile::encodeName(info.filePath()).constData(), &s);
        lines << u"%1 %2 %3 %4.%5"_s.arg(info.fileName())
                     .arg(s.st_mode, 0, 8)
                     .arg(s.st_size)
                     .arg(s.st_mtim.tv_sec)
                     .arg(s.st_mtim.tv_nsec);
    }
    return lines;
}

// A CSV of fields without quotes, commas or line breaks, as lines of cells.
QList<QByteArrayList> cells(const QByteArray &csv)
{
    // Works for rows ending in \r\n as well as \n, and drops the empty piece after the last line
    // break. Empty cells are kept: "a,,1" gives three, so the column positions hold.
    QList<QByteArrayList> table;
    for (const QByteArray &line : csv.split('\n')) {
        if (!line.isEmpty())
            table << QByteArray(line).chopped(line.endsWith('\r') ? 1 : 0).split(',');
    }
    return table;
}

// What the teacher does in the journal: decide on a question's answer for
// everyone who gave it, or on one pupil's question, or undo the last.
struct Step
{
    // Undo uses none of the other fields; its row fills them with blanks.
    enum class Kind { Answer, Attempt, Undo };
    Kind kind = Kind::Undo;
    std::int64_t record = 0;
    // The answer, or the pupil whose attempt it is.
    QString text;
    Decision decision = Decision::NotMarked;
};

// Makes messages comparable whatever order the exporter met the files in. Repeated lines are kept,
// so a message printed twice still shows as a difference.
QByteArrayList sortedLines(const QByteArray &text)
{
    QByteArrayList lines = text.split('\n');
    lines.removeAll(QByteArray());
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

// Lets a QTest data column hold a list of steps. The macro has to stand outside any namespace,
// after Step is complete.
Q_DECLARE_METATYPE(QList<Step>)

class TestResults : public QObject
{
    Q_OBJECT

private slots:
    void init();

    // QTest pairs the slots by name: the one ending in _data fills the rows, and its partner runs
    // once for each row, with init() before each run.
    void csvFieldNeverStartsAFormula_data();
    void csvFieldNeverStartsAFormula();
    void classTableLeavesOutAndNamesWhatIsNotTheClasss();
    void theTestOfTheTable_data();
    void theTestOfTheTable();
    void commandLine_data();
    void commandLine();
    void xlsxReadsBackInLibreOfficeAsWritten();
    void marksAreTheJournals_data();
    void marksAreTheJournals();
    void decisionsThatCannotBeReadGiveNoTable_data();
    void decisionsThatCannotBeReadGiveNoTable();

private:
    void writeClass();
    std::map<QString, QString> writeGradedClass();

    // Owns the temporary folder; replacing it in init() deletes the previous one with all its
    // files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Lies inside m_dir. init() only sets the name, and the folder comes into being with the first
    // attempt written.
    QString m_folder;
    // The same path in the file system's encoding, for writeAttempt, the system calls and the
    // expected error lines.
    QByteArray m_folderBytes;
};

void TestResults::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // runExporter starts the exporter in the current folder, so the relative names in the tests,
    // such as "test.results" and "named", resolve here.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_folder = m_dir->filePath(u"test.results"_s);
    m_folderBytes = QFile::encodeName(m_folder);
}

// Two pupils of the class, one of last year's test, one still at it, and
// what a share can leave in a folder: a torn file, a folder and a FIFO
// under attempt names.
void TestResults::writeClass()
{
    // One right and one wrong of two marked questions make 50 percent, which is a 3 by the
    // thresholds 90, 75 and 50. The answers cover a formula behind a space, and a comma, quotes
    // and a line break in one cell.
    const Attempt anna = finished(u"Иванова Анна"_s, u"pc-01"_s, 12, TestA,
                                  {{1, u"Париж"_s, Decision::Right},
                                   {3, u" =C2"_s, Decision::Wrong},
                                   {4, u"Опыт, \"в кавычках\"\nи вторая строка"_s, Decision::NotMarked}});
    const Attempt petr = finished(
        u"Petrov, Petr"_s, u"pc-02"_s, 10, TestA,
        {{1, u"-5"_s, Decision::Wrong}, {3, u"=1+3"_s, Decision::Right}, {4, u"4"_s, Decision::NotMarked}});
    // The only attempt with question 2. As it is left out, the table must have no columns for that
    // question.
    const Attempt old = finished(u"Сидоров"_s, u"pc-03"_s, 11, TestB, {{2, u"x"_s, Decision::Right}});
    // Built as a finished attempt and then turned back into one in progress. It is at the class's
    // test, so its state alone keeps it out.
    Attempt going = finished(u"Кузнецов"_s, u"pc-04"_s, 13, TestA, {{1, u"Па"_s, Decision::Wrong}});
    going.state = Attempt::State::InProgress;
    going.finished = {};
    going.current = 1;
    // Comes before the odd entries below, since the folder must exist for them to be made in it.
    for (const Attempt &a : {anna, petr, old, going})
        QCOMPARE(writeAttempt(m_folderBytes, a).error, 0);
    const QByteArray whole = anna.toJson();
    // Cut after 300 bytes, so the JSON breaks off in the middle.
    QVERIFY(TestSupport::writeFile(m_folder + u"/20261225T060000Z-pc-05-torn.json"_s, whole.left(300)));
    QVERIFY(QDir().mkdir(m_folder + u"/20261225T060000Z-pc-06-folder.json"_s));
    QCOMPARE(::mkfifo((m_folderBytes + "/20261225T060000Z-pc-07-fifo.json").constData(), 0666), 0);
    const QString unreadable = m_folder + u"/20261225T060000Z-pc-08-unreadable.json"_s;
    // The contents are a whole attempt, so the permissions are the only reason to skip it. An
    // exporter able to read it would print a second row for Анна.
    QVERIFY(TestSupport::writeFile(unreadable, whole));
    QVERIFY(QFile::setPermissions(unreadable, QFileDevice::Permissions()));
    // The others may pass through the test's folder to the results.
    QVERIFY(QFile::setPermissions(m_dir->path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ExeGroup | QFileDevice::ExeOther));
}

void TestResults::csvFieldNeverStartsAFormula_data()
{
    // The rows fix two steps and their order. An apostrophe goes before a field that starts with a
    // tab or carriage return, or whose first character after spaces and tabs is =, +, - or @. Only
    // then is a field with a comma, quote or line break put in quotes, so +7,8 becomes "'+7,8"
    // with the apostrophe inside.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QByteArray>("csv");
    QTest::newRow("a formula") << u"=1+1"_s << QByteArray("'=1+1");
    QTest::newRow("a formula behind a space, which a trimming import takes away")
        << u" =C2"_s << QByteArray("' =C2");
    QTest::newRow("behind spaces and tabs") << u" \t @SUM(A1)"_s << QByteArray("' \t @SUM(A1)");
    QTest::newRow("a tab first") << u"\tx"_s << QByteArray("'\tx");
    QTest::newRow("a carriage return first") << u"\rx"_s << QByteArray("\"'\rx\"");
    QTest::newRow("a minus: a number that is text") << u"-5"_s << QByteArray("'-5");
    QTest::newRow("a plus and a comma, quoted after the prefix") << u"+7,8"_s << QByteArray("\"'+7,8\"");
    QTest::newRow("an equals sign inside") << u"a=b"_s << QByteArray("a=b");
    // Nothing follows the spaces that could begin a formula, so the field stays as it is.
    QTest::newRow("only spaces") << u"   "_s << QByteArray("   ");
    QTest::newRow("quotes doubled") << u"say \"hi\""_s << QByteArray("\"say \"\"hi\"\"\"");
    QTest::newRow("a line break") << u"one\ntwo"_s << QByteArray("\"one\ntwo\"");
    QTest::newRow("Cyrillic as UTF-8") << u"Ёж"_s << QByteArray("\xd0\x81\xd0\xb6");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestResults::csvFieldNeverStartsAFormula()
{
    QFETCH(QString, field);
    QFETCH(QByteArray, csv);
    QCOMPARE(csvField(field), csv);
}

void TestResults::classTableLeavesOutAndNamesWhatIsNotTheClasss()
{
    writeClass();
    const QStringList before = snapshot(m_folder);
    // Root reads whatever the permissions say: nobody reads the folder.
    const Run run = runExporter({u"--results"_s, m_folder}, true);
    QCOMPARE(run.status, 1); // files were skipped
    // Questions 1, 3 and 4 are those of the two attempts in the table. An open question has its
    // answer but an empty "right" cell, and counts neither as right nor as marked: three answers,
    // yet 2 marked.
    const QByteArray expected
        = "finished at,seconds,pupil,test,right,marked,percent,mark,computer,"
          "answer 1,right 1,answer 3,right 3,answer 4,right 4\r\n"
          // By the time they finished: Petr at 09:10, Anna at 09:12.
          "2026-12-25T09:10:00+03:00,600,\"Petrov, Petr\",/srv/класс/test,1,2,50,3,pc-02,'-5,0,'=1+3,1,4,\r\n"
          "2026-12-25T09:12:00+03:00,720,Иванова Анна,/srv/класс/test,1,2,50,3,pc-01,Париж,1,' =C2,0,"
          "\"Опыт, \"\"в кавычках\"\"\nи вторая строка\",\r\n";
    QCOMPARE(run.out, expected);
    QByteArrayList messages = sortedLines(run.err);
    // One line for each entry without a row: another test's, the unfinished one, the torn file,
    // the folder, the FIFO and the unreadable file.
    QCOMPARE(messages.size(), 6);
    const QByteArray at = "testmaker-export: " + m_folderBytes + '/';
    // The torn file's line ends in the JSON parser's own reason.
    const qsizetype tornAt = std::find_if(messages.begin(), messages.end(),
                                          [](const QByteArray &line) { return line.contains("torn"); })
        - messages.begin();
    // takeAt needs a valid index, so a missing line has to end the test here.
    QVERIFY(tornAt < messages.size());
    const QByteArray torn = messages.takeAt(tornAt);
    QVERIFY2(torn.startsWith(at + "20261225T060000Z-pc-05-torn.json: not a whole attempt file ("), torn);
    QVERIFY2(torn.endsWith("); skipped"), torn);
    QCOMPARE(messages.size(), 5);
    // The name of a written attempt's file comes from a generated id, so it is looked up by the
    // computer's name within it. With no match it gives only the folder's path, and the comparison
    // fails.
    const auto ofPupil = [&](const QString &computer) {
        return at + QDir(m_folder).entryList({u"*-%1-*"_s.arg(computer)}).value(0).toUtf8();
    };
    QCOMPARE(messages,
             sortedLines(ofPupil(u"pc-03"_s) + ": an attempt at another test (/srv/класс/test); left out\n"
                         + ofPupil(u"pc-04"_s) + ": the attempt of Кузнецов is not finished; left out\n" + at
                         + "20261225T060000Z-pc-06-folder.json: not a regular file; skipped\n" + at
                         + "20261225T060000Z-pc-07-fifo.json: not a regular file; skipped\n" + at
                         + "20261225T060000Z-pc-08-unreadable.json: Permission denied; skipped\n"));
    QCOMPARE(snapshot(m_folder), before);
}

void TestResults::theTestOfTheTable_data()
{
    // Which test the table is of: the one named by --test, else the one with the most attempts,
    // else, when the counts are equal, the one of the attempt finished last.
    QTest::addColumn<int>("ofA");
    QTest::addColumn<int>("ofB");
    QTest::addColumn<bool>("bLast"); // the attempt finished last is at B
    QTest::addColumn<QString>("named"); // --test: "A", "B" or none
    QTest::addColumn<QString>("rowsOf");
    QTest::newRow("the test most attempts were at") << 3 << 2 << true << QString() << u"A"_s;
    QTest::newRow("as many of each: the test of the one finished last")
        << 2 << 2 << true << QString() << u"B"_s;
    QTest::newRow("as many of each, the other one last") << 2 << 2 << false << QString() << u"A"_s;
    QTest::newRow("--test names the one fewer were at") << 3 << 1 << false << u"B"_s << u"B"_s;
    // An empty rowsOf means a table with its header and no rows, which is still a success with
    // status 0.
    QTest::newRow("--test names one no attempt was at") << 3 << 1 << false << u"C"_s << QString();
}

void TestResults::theTestOfTheTable()
{
    QFETCH(int, ofA);
    QFETCH(int, ofB);
    QFETCH(bool, bLast);
    QFETCH(QString, named);
    QFETCH(QString, rowsOf);
    // Shared by both calls of write, so the test written second has the later attempts. With 2 and
    // 2 and bLast, A finishes at minutes 1 and 2, and B at 3 and 4.
    int minute = 0;
    const auto write = [&](const QByteArray &test, const QString &name, int count) {
        for (int i = 0; i < count; ++i)
            QCOMPARE(writeAttempt(m_folderBytes,
                                  finished(u"%1%2"_s.arg(name).arg(i), u"pc"_s, ++minute, test,
                                           {{1, u"x"_s, Decision::Right}}))
                         .error,
                     0);
    };
    if (bLast) {
        write(TestA, u"A"_s, ofA);
        write(TestB, u"B"_s, ofB);
    } else {
        write(TestB, u"B"_s, ofB);
        write(TestA, u"A"_s, ofA);
    }
    QStringList arguments {u"--results"_s, m_folder};
    if (!named.isEmpty()) {
        // The option takes a file, whose bytes here are those an attempt's hash was made from; "C"
        // matches no attempt.
        QVERIFY(TestSupport::writeFile(u"named"_s, named == u"A" ? TestA : named == u"B" ? TestB : "C"));
        arguments << u"--test"_s << u"named"_s;
    }
    const Run run = runExporter(arguments);
    // Leaving out another test's attempts is not a failure, unlike the skipped files in the class
    // table, which give status 1.
    QCOMPARE(run.status, 0);
    QByteArrayList lines = run.out.split('\n');
    lines.removeAll(QByteArray());
    lines.removeFirst();
    QStringList pupils;
    // Pupils are called A0, A1, B0 and so on, so the first letter of the third column tells which
    // test a row is of.
    for (const QByteArray &line : lines)
        pupils << QString::fromUtf8(line.split(',').at(2)).left(1);
    const int expected = rowsOf == u"A" ? ofA : rowsOf == u"B" ? ofB : 0;
    QCOMPARE(pupils, QStringList(expected, rowsOf));
    // Every attempt left out is named.
    QCOMPARE(run.err.count("another test"), ofA + ofB - expected);
}

void TestResults::commandLine_data()
{
    // Status 2 stands for arguments that do not go together or are not allowed, and 1 for a file
    // or folder that is not there.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("a test's format") << QStringList {u"--results"_s, u"test.results"_s, u"-f"_s, u"gift"_s}
                                     << 2 << QByteArray("--results writes csv or xlsx, not \"gift\"");
    QTest::newRow("a test file too") << QStringList {u"--results"_s, u"test.results"_s, u"test"_s} << 2
                                     << QByteArray("--results reads a folder, not a test file");
    QTest::newRow("--test alone") << QStringList {u"--test"_s, u"test"_s} << 2
                                  << QByteArray("--test goes with --results");
    // The folder is given with a slash at the end and the output without one before the file's
    // name, so the check cannot be a plain comparison of the arguments; the message names the
    // folder without the slash.
    QTest::newRow("the table into the folder it is made of")
        << QStringList {u"--results"_s, u"test.results/"_s, u"-o"_s, u"test.results/class.csv"_s} << 2
        << QByteArray("test.results/class.csv: is in the results folder test.results, which the export does "
                      "not change");
    QTest::newRow("no such folder") << QStringList {u"--results"_s, u"none"_s} << 1
                                    << QByteArray("none: No such file or directory");
    QTest::newRow("no such test") << QStringList {u"--results"_s, u"test.results"_s, u"--test"_s, u"none"_s}
                                  << 1 << QByteArray("none: No such file or directory");
}

void TestResults::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, message);
    // Makes test.results exist, so the rows that name it fail for their own reason and not for a
    // missing folder.
    QCOMPARE(writeAttempt(m_folderBytes, finished(u"A"_s, u"pc"_s, 1, TestA, {{1, u"x"_s, Decision::Right}}))
                 .error,
             0);
    const QStringList before = snapshot(m_folder);
    const Run run = runExporter(arguments);
    QCOMPARE(run.status, status);
    // The whole error output is compared, so one line and nothing more may be printed.
    QCOMPARE(run.err, "testmaker-export: " + message + '\n');
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(snapshot(m_folder), before);
}

void TestResults::xlsxReadsBackInLibreOfficeAsWritten()
{
    REQUIRE_TOOL("soffice");
    writeClass();
    const QStringList before = snapshot(m_folder);
    const Run run = runExporter({u"--results"_s, m_folder, u"--format"_s, u"xlsx"_s}, true);
    QCOMPARE(run.status, 1);
    QCOMPARE(snapshot(m_folder), before);
    // A workbook is a zip archive.
    QVERIFY(run.out.startsWith("PK\x03\x04"));
    QVERIFY(TestSupport::writeFile(u"class.xlsx"_s, run.out));

    QString why;
    const QByteArray back = TestSupport::officeCsv(u"class.xlsx"_s, m_dir->path(), why);
    QVERIFY2(!back.isEmpty(), qPrintable(why));
    // Text comes back in quotes and numbers bare, which shows the type each cell was stored with.
    // "-5" and "=1+3" are text without the CSV's apostrophe, and =1+3 was not calculated to 4.
    const QByteArray expected
        = "\"finished "
          "at\",\"seconds\",\"pupil\",\"test\",\"right\",\"marked\",\"percent\",\"mark\",\"computer\","
          "\"answer 1\",\"right 1\",\"answer 3\",\"right 3\",\"answer 4\",\"right 4\"\n"
          "\"2026-12-25T09:10:00+03:00\",600,\"Petrov, "
          "Petr\",\"/srv/класс/test\",1,2,50,3,\"pc-02\",\"-5\",0,"
          "\"=1+3\",1,\"4\",\n"
          "\"2026-12-25T09:12:00+03:00\",720,\"Иванова "
          "Анна\",\"/srv/класс/test\",1,2,50,3,\"pc-01\",\"Париж\",1,"
          "\" =C2\",0,\"Опыт, \"\"в кавычках\"\"\nи вторая строка\",\n";
    QCOMPARE(back, expected);
}

// Three pupils at a test whose key says «Лев Толстой» and «7 Б» and whose
// third question is open; Борис sat it with lower thresholds. The attempts'
// ids by pupil.
std::map<QString, QString> TestResults::writeGradedClass()
{
    // The minutes give both the order of finishing and the computer's name, so 10 makes "pc-010".
    const auto sat = [](const QString &pupil, int minutes, const QList<Answer> &answers,
                        std::array<int, 3> thresholds = {90, 75, 50}) {
        Attempt a = finished(pupil, u"pc-0%1"_s.arg(minutes), minutes, TestA, answers);
        a.thresholds = thresholds;
        // finished() has already tallied by the default thresholds, so the attempt is tallied
        // again with the pupil's own.
        a.tally();
        return a;
    };
    const Attempt attempts[] {
        sat(u"Анна"_s, 10,
            {{1, u"Толстой"_s, Decision::Wrong},
             {2, u"7 б"_s, Decision::Right},
             {3, u"Потому что"_s, Decision::NotMarked}}),
        sat(u"Борис"_s, 11,
            {{1, u"толстой "_s, Decision::Wrong},
             {2, u"7Б"_s, Decision::Wrong},
             {3, u"Не знаю"_s, Decision::NotMarked}},
            {60, 50, 40}),
        sat(u"Вера"_s, 12,
            {{1, u"Лев Толстой"_s, Decision::Right},
             {2, u"7 Б"_s, Decision::Right},
             {3, u"Потому что"_s, Decision::NotMarked}}),
    };
    std::map<QString, QString> ids;
    for (const Attempt &a : attempts) {
        // QCOMPARE cannot be used in a function that returns a value. An empty map reports the
        // failure instead, and the callers check for three ids.
        if (writeAttempt(m_folderBytes, a).error != 0)
            return {};
        ids[a.pupil] = a.id;
    }
    return ids;
}

void TestResults::marksAreTheJournals_data()
{
    using Kind = Step::Kind;
    QTest::addColumn<QList<Step>>("steps");
    // Per pupil, in the order they finished (Анна, Борис, Вера): right,
    // marked, percent, mark, and right 1 to right 3.
    QTest::addColumn<QList<QByteArray>>("expected");
    // The third question is open, so its last cell is empty and it is not among the marked: Анна
    // has 1 of 2, 50 percent and a 3.
    QTest::newRow("no decisions: the quiz's own marks")
        << QList<Step> {} << QList<QByteArray> {"1,2,50,3,0,1,", "0,2,0,2,0,0,", "2,2,100,5,1,1,"};
    // Graded open questions join the marked ones, so each pupil now has 3. Борис has 1 of 3, which
    // is 33 percent and under his lowest threshold of 40, so his mark is 2.
    QTest::newRow("an answer accepted and an open question graded")
        << QList<Step> {{Kind::Answer, 1, u"Толстой"_s, Decision::Right},
                        {Kind::Answer, 3, u"Потому что"_s, Decision::Right},
                        {Kind::Answer, 3, u"не знаю"_s, Decision::Wrong}}
        // Борис's «толстой » is Анна's «Толстой» by the quiz's rule.
        << QList<QByteArray> {"3,3,100,5,1,1,1", "1,3,33,2,1,0,0", "3,3,100,5,1,1,1"};
    // The undo takes back only the step before it, the one on «7Б», and «Толстой» stays accepted.
    // NotMarked removes the decision on «7 Б», so the quiz's own mark counts again for Анна's «7
    // б» and Вера's «7 Б».
    QTest::newRow("decisions taken back, by undo and by the quiz's own marks")
        << QList<Step> {{Kind::Answer, 1, u"Толстой"_s, Decision::Right},
                        {Kind::Answer, 2, u"7Б"_s, Decision::Right},
                        {Kind::Undo, 0, {}, Decision::NotMarked},
                        {Kind::Answer, 2, u"7 Б"_s, Decision::Wrong},
                        {Kind::Answer, 2, u"7 Б"_s, Decision::NotMarked}}
        // Half right is a 4 by the thresholds Борис sat with.
        << QList<QByteArray> {"2,2,100,5,1,1,", "1,2,50,4,1,0,", "2,2,100,5,1,1,"};
    // Борис stays wrong on question 1 though his answer was accepted for everyone, and Вера is
    // right on question 3 though hers was refused. Анна has no decision of her own and follows the
    // answers: 2 of 3 is 66 percent, cut down and not rounded, which is a 3.
    QTest::newRow("a pupil's own decision over the one on the answer")
        << QList<Step> {{Kind::Answer, 1, u"Толстой"_s, Decision::Right},
                        {Kind::Attempt, 1, u"Борис"_s, Decision::Wrong},
                        {Kind::Answer, 3, u"Потому что"_s, Decision::Wrong},
                        {Kind::Attempt, 3, u"Вера"_s, Decision::Right}}
        << QList<QByteArray> {"2,3,66,3,1,1,0", "0,2,0,2,0,0,", "3,3,100,5,1,1,1"};
}

// The exporter's table of a folder the teacher graded is the journal's own
// export of it, cell by cell, and its figures are the ones decided.
void TestResults::marksAreTheJournals()
{
    QFETCH(QList<Step>, steps);
    QFETCH(QList<QByteArray>, expected);
    const std::map<QString, QString> ids = writeGradedClass();
    QCOMPARE(ids.size(), std::size_t(3));
    {
        // Lives in its own block, so it is gone before the snapshot is taken and the exporter
        // reads the folder.
        Journal journal(m_folder, sha(TestA), false);
        for (const Step &step : steps) {
            if (step.kind == Step::Kind::Answer)
                journal.decideAnswer(step.record, step.text, step.decision);
            else if (step.kind == Step::Kind::Attempt)
                journal.decideAttempt(ids.at(step.text), step.record, step.decision);
            else
                journal.undoStack()->undo();
        }
        // Written beside the results folder and not into it, so it does not show in the snapshots.
        // An empty string means the export succeeded.
        QCOMPARE(journal.exportClassTable(m_dir->filePath(u"journal.csv"_s), false), QString());
    }
    const QStringList before = snapshot(m_folder);
    const Run run = runExporter({u"--results"_s, m_folder});
    // Compared before the status, so a failing run shows its message first.
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.status, 0);
    QCOMPARE(snapshot(m_folder), before);

    const QList<QByteArrayList> exported = cells(run.out);
    const QList<QByteArrayList> journals
        = cells(TestSupport::fileContents(m_dir->filePath(u"journal.csv"_s)));
    // Equal sizes keep the index into journals in range in the loop below.
    QCOMPARE(exported.size(), journals.size());
    for (qsizetype row = 0; row < exported.size(); ++row)
        QCOMPARE(exported[row], journals[row]);

    // Nine fixed columns come first, then an answer and a right column for each question. So
    // "right 1" to "right 3" are at 10, 12 and 14, and the four figures start at 4.
    const QByteArrayList header = exported.value(0);
    QCOMPARE(header.mid(4, 4), (QByteArrayList {"right", "marked", "percent", "mark"}));
    QCOMPARE((QByteArrayList {header.value(10), header.value(12), header.value(14)}),
             (QByteArrayList {"right 1", "right 2", "right 3"}));
    QList<QByteArray> figures;
    for (const QByteArrayList &row : exported.mid(1))
        figures << (row.mid(4, 4) + QByteArrayList {row.value(10), row.value(12), row.value(14)}).join(',');
    QCOMPARE(figures, expected);
}

void TestResults::decisionsThatCannotBeReadGiveNoTable_data()
{
    QTest::addColumn<QByteArray>("contents"); // "fifo", "folder" or the file's bytes
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<QByteArray>("reason");
    const QByteArray torn = R"({"format": "testmaker-journal", "version": 1, "answers": [)";
    // The expected reason is taken from Qt's own parser on the same bytes, so the test does not
    // depend on its wording.
    QJsonParseError parse;
    (void)QJsonDocument::fromJson(torn, &parse);
    QTest::newRow("torn") << torn << false << parse.errorString().toUtf8();
    QTest::newRow("another program's")
        << QByteArray(R"({"format": "other"})") << false << QByteArray("not a journal's file");
    QTest::newRow("a later version") << QByteArray(R"({"format": "testmaker-journal", "version": 2})")
                                     << false << QByteArray("version 2");
    QTest::newRow("a decision of no known kind") << QByteArray(
        R"({"format": "testmaker-journal", "version": 1, "answers": [)"
        R"({"record": 1, "answer": "x", "decision": "maybe", "at": "2026-12-25T10:00:00.000Z"}]})")
                                                 << false << QByteArray("answers[0]");
    // The contents are a valid journal without decisions, so only the missing permission can stop
    // the exporter.
    QTest::newRow("not allowed to read") << QByteArray(R"({"format": "testmaker-journal", "version": 1})")
                                         << true << QByteArray("Permission denied");
    QTest::newRow("a FIFO, which nothing writes")
        << QByteArray("fifo") << false << QByteArray("not a regular file");
    QTest::newRow("a folder") << QByteArray("folder") << false << QByteArray("not a regular file");
}

// A table with the quiz's marks where the teacher decided otherwise would
// differ from the journal unseen: none is written, and the file is named.
void TestResults::decisionsThatCannotBeReadGiveNoTable()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, unreadable);
    QFETCH(QByteArray, reason);
    QCOMPARE(writeGradedClass().size(), std::size_t(3));
    const QByteArray path = m_folderBytes + '/' + JournalDecisions::FileName;
    // The two words stand for kinds of entry to create; other contents are written to the file as
    // they are.
    if (contents == "fifo") {
        QCOMPARE(::mkfifo(path.constData(), 0666), 0);
    } else if (contents == "folder") {
        QCOMPARE(::mkdir(path.constData(), 0777), 0);
    } else {
        QVERIFY(TestSupport::writeFile(QFile::decodeName(path), contents));
        if (unreadable)
            QVERIFY(QFile::setPermissions(QFile::decodeName(path), QFileDevice::Permissions()));
    }
    // Others may also write here, so that the exporter running as nobody could create class.csv.
    // Its absence then shows that the exporter held back and was not merely refused by the system.
    QVERIFY(QFile::setPermissions(m_dir->path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ExeGroup | QFileDevice::ExeOther
                                      | QFileDevice::WriteOther));
    const QStringList before = snapshot(m_folder);
    const QString output = m_dir->filePath(u"class.csv"_s);
    // Once to standard output and once to a file, as neither may receive part of a table.
    for (const QStringList &to : {QStringList(), QStringList {u"-o"_s, output}}) {
        // Another user is needed only for the unreadable file, which root could read despite its
        // permissions.
        const Run run = runExporter(QStringList {u"--results"_s, m_folder} + to, unreadable);
        QCOMPARE(run.status, 1);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err,
                 "testmaker-export: " + path + ": the teacher's decisions cannot be read (" + reason
                     + "); no table is written, for its marks would not be the journal's\n");
        QVERIFY(!QFile::exists(output));
    }
    QCOMPARE(snapshot(m_folder), before);
}

// Gives a main with a QCoreApplication, so the tests need no display. The moc file is included
// after it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestResults)
#include "tst_results.moc"
