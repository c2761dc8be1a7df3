#include "JournalFixture.h"

#include "ComparableAnswer.h"
#include "Journal.h"
#include "JournalDecisions.h"
#include "JournalModels.h"
#include "OfficeReadBack.h"
#include "QuestionFigures.h"
#include "TestSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

using namespace JournalFixture;
using namespace Qt::StringLiterals;

namespace {

// The row of a pupil in the class table, or -1.
int rowOfPupil(const JournalModel &model, const QString &pupil)
{
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.attempt(row).pupil == pupil)
            return row;
    return -1;
}

QString cell(const JournalModel &model, const QString &pupil, int column)
{
    const int row = rowOfPupil(model, pupil);
    return row < 0 ? QStringLiteral("<no row>") : model.index(row, column).data().toString();
}

// "right of marked | per cent | mark" of a pupil, as the row shows them.
QString figures(const JournalModel &model, const QString &pupil)
{
    return cell(model, pupil, JournalModel::Right) + u" | "_s + cell(model, pupil, JournalModel::Percent)
        + u" | "_s + cell(model, pupil, JournalModel::Mark);
}

const QuestionFigure *figureOf(const std::vector<QuestionFigure> &all, std::int64_t record)
{
    for (const QuestionFigure &f : all)
        if (f.record == record)
            return &f;
    return nullptr;
}

} // namespace

class TestJournal : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void classFigures_data();
    void classFigures();
    void otherVersionApart_data();
    void otherVersionApart();
    void firstAttemptsInAnEmptyFolderAreCounted();
    void tornFileIsNamedAndSkipped();
    void everyFileOfALargeClassIsItsOwnRow();
    void attemptArrivingIsSeenByThePoll();
    void decisionRecomputesTheMark_data();
    void decisionRecomputesTheMark();
    void acceptedAnswerCountsForAttemptsInAndToCome();
    void decisionsOutliveTheJournal();
    void twoJournalsMergeTheirDecisions();
    void laterDecisionWinsTheMerge();
    void decisionSavedWithinOneTickIsSeen();
    void decisionsWithinOneMillisecondKeepTheirOrder();
    void unreadableDecisionsFileIsNotWrittenOver();
    void classTableExportAppliesTheDecisions();
    void classTableXlsxReadsBackInLibreOfficeAsWritten();
    void figuresOfQuestions_data();
    void figuresOfQuestions();
    void distinctAnswersFollowTheQuizRule();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString folder() const { return m_dir->filePath(QStringLiteral("test.results")); }
};

void TestJournal::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    writeLesson(folder());
}

void TestJournal::classFigures_data()
{
    QTest::addColumn<QString>("pupil");
    QTest::addColumn<QString>("finished");
    QTest::addColumn<QString>("expected");
    QTest::newRow("every marked answer right") << u"Анна"_qs << QString() << u"3 of 3 | 100% | 5"_qs;
    QTest::newRow("«7Б» for «7 Б» is wrong by the quiz's rule")
        << u"Борис"_qs << QString() << u"2 of 3 | 66% | 3"_qs;
    QTest::newRow("nothing right") << u"Вера"_qs << QString() << u"0 of 3 | 0% | 2"_qs;
    QTest::newRow("the thresholds she sat with") << u"Дина"_qs << QString() << u"2 of 3 | 66% | 5"_qs;
    QTest::newRow("in progress") << u"Глеб"_qs << u"in progress: question 2 of 4"_qs
                                 << u"1 of 3 | 33% | 2"_qs;
}

void TestJournal::classFigures()
{
    QFETCH(QString, pupil);
    QFETCH(QString, finished);
    QFETCH(QString, expected);
    Journal journal(folder(), version("first"), false);
    QAbstractItemModelTester tester(journal.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(figures(*journal.model(), pupil), expected);
    if (!finished.isEmpty())
        QCOMPARE(cell(*journal.model(), pupil, JournalModel::Finished), finished);
    else
        QVERIFY(!cell(*journal.model(), pupil, JournalModel::Finished).startsWith(u"in progress"));
    QCOMPARE(cell(*journal.model(), pupil, JournalModel::Computer).left(9), u"room12-pc"_qs);
}

void TestJournal::otherVersionApart_data()
{
    QTest::addColumn<QByteArray>("testSha256");
    QTest::addColumn<QStringList>("apart");
    QTest::addColumn<int>("finishedCounted");
    QTest::newRow("opened with the test") << version("first") << QStringList {u"Егор"_qs} << 4;
    QTest::newRow("opened without it: the version most sat") << QByteArray() << QStringList {u"Егор"_qs} << 4;
    QTest::newRow("opened with the changed test")
        << version("second") << QStringList {u"Анна"_qs, u"Борис"_qs, u"Вера"_qs, u"Глеб"_qs, u"Дина"_qs}
        << 1;
}

void TestJournal::otherVersionApart()
{
    QFETCH(QByteArray, testSha256);
    QFETCH(QStringList, apart);
    QFETCH(int, finishedCounted);
    Journal journal(folder(), testSha256, false);
    VersionProxy counted(false), others(true);
    counted.setSourceModel(journal.model());
    others.setSourceModel(journal.model());
    QAbstractItemModelTester t1(&counted, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester t2(&others, QAbstractItemModelTester::FailureReportingMode::QtTest);
    others.sort(JournalModel::Pupil);
    QStringList shown;
    for (int row = 0; row < others.rowCount(); ++row)
        shown << others.index(row, JournalModel::Pupil).data().toString();
    QCOMPARE(shown, apart);
    QCOMPARE(counted.rowCount(), journal.model()->rowCount() - int(apart.size()));
    for (const Attempt &a : journal.model()->countedAttempts())
        QVERIFY2(!apart.contains(a.pupil), qPrintable(a.pupil));
    // The question figures come from the counted side alone.
    const auto all = questionFigures(journal.model()->countedAttempts());
    QCOMPARE(figureOf(all, 1)->asked, finishedCounted);
}

void TestJournal::firstAttemptsInAnEmptyFolderAreCounted()
{
    // Opened without the test on a folder the quiz has not made yet: the
    // version counted is found as the attempts come.
    const QString empty = m_dir->filePath(u"later.results"_s);
    Journal journal(empty, {}, false);
    journal.setPollInterval(50);
    VersionProxy counted(false), others(true);
    counted.setSourceModel(journal.model());
    others.setSourceModel(journal.model());
    QAbstractItemModelTester tester(&counted, QAbstractItemModelTester::FailureReportingMode::QtTest);
    write(empty, attempt(u"pc1-a"_s, u"A"_s, {{1, u"x"_s, u"x"_s}}, version("second")));
    QTRY_COMPARE(counted.rowCount(), 1);
    QCOMPARE(others.rowCount(), 0);
    // Two attempts at another version outnumber it: the sides change.
    write(empty, attempt(u"pc2-b"_s, u"B"_s, {{1, u"x"_s, u"x"_s}}));
    write(empty, attempt(u"pc3-c"_s, u"C"_s, {{1, u"x"_s, u"x"_s}}));
    QTRY_COMPARE(counted.rowCount(), 2);
    QCOMPARE(others.rowCount(), 1);
    QCOMPARE(others.index(0, JournalModel::Pupil).data().toString(), u"A"_s);
}

void TestJournal::tornFileIsNamedAndSkipped()
{
    const QString torn = writeTorn(folder());
    QVERIFY(!torn.isEmpty());
    Journal journal(folder(), version("first"), false);
    const auto problems = journal.watch()->problems();
    QCOMPARE(problems.size(), std::size_t(1));
    QCOMPARE(problems.front().name, torn);
    QVERIFY2(problems.front().reason.startsWith(u"not whole"), qPrintable(problems.front().reason));
    QCOMPARE(journal.model()->rowCount(), int(lesson().size()));
}

void TestJournal::everyFileOfALargeClassIsItsOwnRow()
{
    // Enough files for the folder to be read by several threads at once,
    // a torn one among them; the same answers given by many pupils.
    constexpr int Pupils = 300;
    for (int i = 0; i < Pupils; ++i) {
        write(folder(),
              attempt(u"pc%1-large"_s.arg(i), u"Ученик %1"_s.arg(i),
                      {{1, u"Толстой"_s, i % 2 ? u"Толстой"_s : u"Пушкин"_s},
                       {2, u"Париж"_s, i % 3 ? u"Париж"_s : u"Рим %1"_s.arg(i)}}));
        if (QTest::currentTestFailed())
            return;
    }
    const QString torn = writeTorn(folder());
    QVERIFY(!torn.isEmpty());
    Journal journal(folder(), version("first"), false);
    const JournalModel &model = *journal.model();
    QCOMPARE(model.rowCount(), int(lesson().size()) + Pupils);
    for (int i = 0; i < Pupils; ++i) {
        const int row = rowOfPupil(model, u"Ученик %1"_s.arg(i));
        QVERIFY2(row >= 0, qPrintable(u"Ученик %1"_s.arg(i)));
        const Attempt &a = model.attempt(row);
        QCOMPARE(a.id, u"pc%1-large"_s.arg(i));
        QCOMPARE(a.right, std::int64_t((i % 2 ? 1 : 0) + (i % 3 ? 1 : 0)));
        QCOMPARE(a.questions.at(1).answer, i % 3 ? u"Париж"_s : u"Рим %1"_s.arg(i));
    }
    const auto problems = journal.watch()->problems();
    QCOMPARE(problems.size(), std::size_t(1));
    QCOMPARE(problems.front().name, torn);
}

void TestJournal::attemptArrivingIsSeenByThePoll()
{
    // No change notifications, as on a network share: the poll alone.
    Journal journal(folder(), version("first"), false);
    journal.setPollInterval(50);
    QAbstractItemModelTester tester(journal.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const int before = journal.model()->rowCount();
    write(folder(), attempt(u"pc6-zhenya"_qs, u"Женя"_qs, {{1, u"Толстой"_qs, u"толстой"_qs}}));
    QTRY_COMPARE(journal.model()->rowCount(), before + 1);
    QCOMPARE(figures(*journal.model(), u"Женя"_qs), u"1 of 1 | 100% | 5"_qs);

    // The pupil in progress finishes: the same row, now finished.
    Attempt gleb = lesson()[4];
    gleb.questions[1].answer = u"7 Б"_qs;
    gleb.questions[1].decision = Decision::Right;
    gleb.state = Attempt::State::Finished;
    gleb.finished = gleb.started.addSecs(400);
    gleb.tally();
    write(folder(), gleb);
    QTRY_COMPARE(figures(*journal.model(), u"Глеб"_qs), u"2 of 3 | 66% | 3"_qs);
    QCOMPARE(journal.model()->rowCount(), before + 1);
    QVERIFY(!cell(*journal.model(), u"Глеб"_qs, JournalModel::Finished).startsWith(u"in progress"));
}

void TestJournal::decisionRecomputesTheMark_data()
{
    QTest::addColumn<QString>("pupil");
    QTest::addColumn<qint64>("record");
    QTest::addColumn<int>("decision");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a wrong answer made right")
        << u"Борис"_qs << qint64(2) << int(Decision::Right) << u"3 of 3 | 100% | 5"_qs;
    QTest::newRow("a right answer made wrong")
        << u"Анна"_qs << qint64(1) << int(Decision::Wrong) << u"2 of 3 | 66% | 3"_qs;
    QTest::newRow("an open answer marked right")
        << u"Вера"_qs << qint64(4) << int(Decision::Right) << u"1 of 4 | 25% | 2"_qs;
    QTest::newRow("an open answer marked wrong, her thresholds")
        << u"Дина"_qs << qint64(4) << int(Decision::Wrong) << u"2 of 4 | 50% | 4"_qs;
}

void TestJournal::decisionRecomputesTheMark()
{
    QFETCH(QString, pupil);
    QFETCH(qint64, record);
    QFETCH(int, decision);
    QFETCH(QString, expected);
    Journal journal(folder(), version("first"), false);
    QAbstractItemModelTester tester(journal.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QString before = figures(*journal.model(), pupil);
    const QString id = journal.model()->attempt(rowOfPupil(*journal.model(), pupil)).id;
    journal.decideAttempt(id, record, Decision(decision));
    QCOMPARE(figures(*journal.model(), pupil), expected);
    journal.undoStack()->undo();
    QCOMPARE(figures(*journal.model(), pupil), before);
    journal.undoStack()->redo();
    QCOMPARE(figures(*journal.model(), pupil), expected);
}

void TestJournal::acceptedAnswerCountsForAttemptsInAndToCome()
{
    Journal journal(folder(), version("first"), false);
    journal.setPollInterval(50);
    journal.decideAnswer(2, u"7Б"_qs, Decision::Right);
    QCOMPARE(figures(*journal.model(), u"Борис"_qs), u"3 of 3 | 100% | 5"_qs);
    QCOMPARE(figures(*journal.model(), u"Вера"_qs), u"1 of 3 | 33% | 2"_qs);
    // Another question's same answer is not touched.
    QCOMPARE(figures(*journal.model(), u"Анна"_qs), u"3 of 3 | 100% | 5"_qs);

    // A pupil who gives it later, in another spelling the quiz takes as the same.
    write(folder(),
          attempt(u"pc6-zhenya"_qs, u"Женя"_qs, {{2, u"7 Б"_qs, u" 7б "_qs}, {3, u"Париж"_qs, u"Рим"_qs}}));
    QTRY_COMPARE(figures(*journal.model(), u"Женя"_qs), u"1 of 2 | 50% | 3"_qs);

    // One attempt's own decision goes before the one on its answer.
    journal.decideAttempt(journal.model()->attempt(rowOfPupil(*journal.model(), u"Вера"_qs)).id, 2,
                          Decision::Wrong);
    QCOMPARE(figures(*journal.model(), u"Вера"_qs), u"0 of 3 | 0% | 2"_qs);
    QCOMPARE(figures(*journal.model(), u"Борис"_qs), u"3 of 3 | 100% | 5"_qs);

    journal.undoStack()->undo();
    journal.undoStack()->undo();
    QCOMPARE(figures(*journal.model(), u"Борис"_qs), u"2 of 3 | 66% | 3"_qs);
    QCOMPARE(figures(*journal.model(), u"Вера"_qs), u"0 of 3 | 0% | 2"_qs);
    QCOMPARE(figures(*journal.model(), u"Женя"_qs), u"0 of 2 | 0% | 2"_qs);
}

void TestJournal::decisionsOutliveTheJournal()
{
    const QStringList files = QDir(folder()).entryList(QDir::Files, QDir::Name);
    QByteArray attemptBytes;
    for (const QString &name : files)
        attemptBytes += TestSupport::fileContents(QDir(folder()).filePath(name));
    {
        Journal journal(folder(), version("first"), false);
        journal.decideAnswer(2, u"7б"_qs, Decision::Right);
        journal.decideAttempt(journal.model()->attempt(rowOfPupil(*journal.model(), u"Анна"_qs)).id, 4,
                              Decision::Wrong);
    }
    Journal again(folder(), version("first"), false);
    QCOMPARE(figures(*again.model(), u"Борис"_qs), u"3 of 3 | 100% | 5"_qs);
    QCOMPARE(figures(*again.model(), u"Анна"_qs), u"3 of 4 | 75% | 4"_qs);
    // The attempt files are as the quiz wrote them; one file beside them.
    QByteArray after;
    for (const QString &name : files)
        after += TestSupport::fileContents(QDir(folder()).filePath(name));
    QCOMPARE(after, attemptBytes);
    QCOMPARE(QDir(folder()).entryList(QDir::Files).size(), files.size() + 1);
    QVERIFY(QFileInfo::exists(QDir(folder()).filePath(QString::fromLatin1(JournalDecisions::FileName))));
}

void TestJournal::twoJournalsMergeTheirDecisions()
{
    Journal first(folder(), version("first"), false);
    Journal second(folder(), version("first"), false);
    QSignalSpy told(&second, &Journal::message);
    const QString vera = first.model()->attempt(rowOfPupil(*first.model(), u"Вера"_qs)).id;
    first.decideAttempt(vera, 1, Decision::Right);
    // The second has not looked at the file since: its save takes the first's in.
    second.decideAttempt(vera, 3, Decision::Right);
    QCOMPARE(figures(*second.model(), u"Вера"_qs), u"2 of 3 | 66% | 3"_qs);
    QCOMPARE(told.count(), 1);
    QVERIFY2(told.at(0).at(0).toString().contains(u"another journal"),
             qPrintable(told.at(0).at(0).toString()));
    first.reloadDecisions();
    QCOMPARE(figures(*first.model(), u"Вера"_qs), u"2 of 3 | 66% | 3"_qs);
    Journal third(folder(), version("first"), false);
    QCOMPARE(figures(*third.model(), u"Вера"_qs), u"2 of 3 | 66% | 3"_qs);
}

void TestJournal::laterDecisionWinsTheMerge()
{
    Journal first(folder(), version("first"), false);
    Journal second(folder(), version("first"), false);
    first.decideAnswer(2, u"7Б"_qs, Decision::Right);
    // Made later, on the same answer.
    QTest::qWait(5);
    second.decideAnswer(2, u"7б"_qs, Decision::Wrong);
    first.reloadDecisions();
    QCOMPARE(figures(*first.model(), u"Борис"_qs), u"2 of 3 | 66% | 3"_qs);
    // An undo is a decision of its own, later than what it undoes.
    QTest::qWait(5);
    first.undoStack()->undo();
    second.reloadDecisions();
    QCOMPARE(figures(*second.model(), u"Борис"_qs), u"2 of 3 | 66% | 3"_qs);
    first.undoStack()->redo();
    second.reloadDecisions();
    QCOMPARE(figures(*second.model(), u"Борис"_qs), u"3 of 3 | 100% | 5"_qs);
}

// Two saves of the same size within one tick of the file system's clock
// leave the file's size and time as they were: the second must be seen.
void TestJournal::decisionSavedWithinOneTickIsSeen()
{
    const QString path = QDir(folder()).filePath(QString::fromLatin1(JournalDecisions::FileName));
    Journal first(folder(), version("first"), false);
    Journal second(folder(), version("first"), false);
    first.decideAnswer(2, u"7Б"_qs, Decision::Wrong);
    second.reloadDecisions();
    QCOMPARE(figures(*second.model(), u"Борис"_qs), u"2 of 3 | 66% | 3"_qs);
    const QFileInfo before(path);
    const qint64 size = before.size();
    const QDateTime modified = before.lastModified();
    first.undoStack()->undo();
    first.undoStack()->redo();
    first.decideAnswer(2, u"7Б"_qs, Decision::Right);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QCOMPARE(file.size(), size);
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();
    second.reloadDecisions();
    QCOMPARE(figures(*second.model(), u"Борис"_qs), u"3 of 3 | 100% | 5"_qs);
}

// An undo and a redo in the same millisecond: the other journal must take
// the redo, the later of the two.
void TestJournal::decisionsWithinOneMillisecondKeepTheirOrder()
{
    Journal first(folder(), version("first"), false);
    Journal second(folder(), version("first"), false);
    const DecisionKey key {DecisionKey::Kind::Answer, 2, comparableAnswer(u"7Б"_qs)};
    const QDateTime at = QDateTime::currentDateTimeUtc();
    first.apply(key, {Decision::Wrong, at});
    second.reloadDecisions();
    QCOMPARE(figures(*second.model(), u"Борис"_qs), u"2 of 3 | 66% | 3"_qs);
    first.apply(key, {Decision::Right, at});
    second.reloadDecisions();
    QCOMPARE(figures(*second.model(), u"Борис"_qs), u"3 of 3 | 100% | 5"_qs);
}

void TestJournal::unreadableDecisionsFileIsNotWrittenOver()
{
    const QString path = QDir(folder()).filePath(QString::fromLatin1(JournalDecisions::FileName));
    const QByteArray torn = "{\"format\": \"testmaker-journal\", \"version\": 1, \"answers\": [";
    QVERIFY(TestSupport::writeFile(path, torn));
    Journal journal(folder(), version("first"), false);
    QSignalSpy told(&journal, &Journal::message);
    journal.decideAnswer(2, u"7Б"_qs, Decision::Right);
    QCOMPARE(TestSupport::fileContents(path), torn);
    QVERIFY(!told.isEmpty());
    QVERIFY2(told.last().at(0).toString().contains(u"not written"), qPrintable(told.last().at(0).toString()));
    // Nor is a class table without the decisions in it, as the exporter refuses.
    const QString csv = m_dir->filePath(u"class.csv"_s);
    const QString refused = journal.exportClassTable(csv, false);
    QVERIFY2(refused.contains(QString::fromLatin1(JournalDecisions::FileName)), qPrintable(refused));
    QVERIFY(!QFileInfo::exists(csv));
    // Once the file reads again, the table is written.
    QVERIFY(QFile::remove(path));
    journal.reloadDecisions();
    QCOMPARE(journal.exportClassTable(csv, false), QString());
}

void TestJournal::classTableExportAppliesTheDecisions()
{
    Journal journal(folder(), version("first"), false);
    journal.decideAnswer(2, u"7Б"_s, Decision::Right);
    const QString csv = m_dir->filePath(u"class.csv"_s);
    QCOMPARE(journal.exportClassTable(csv, false), QString());
    const QStringList lines
        = QString::fromUtf8(TestSupport::fileContents(csv)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    const QStringList header = lines.value(0).split(u',');
    const qsizetype pupil = header.indexOf(u"pupil"_s), mark = header.indexOf(u"mark"_s),
                    right = header.indexOf(u"right"_s);
    QVERIFY2(pupil >= 0 && mark >= 0 && right >= 0, qPrintable(lines.value(0)));
    QMap<QString, QString> shown;
    for (const QString &line : lines.mid(1)) {
        const QStringList fields = line.split(u',');
        shown[fields.value(pupil)] = fields.value(right) + u' ' + fields.value(mark);
    }
    // The finished attempts at this version only; Борис and Вера as decided,
    // Дина by her own thresholds.
    const QMap<QString, QString> expected {
        {u"Анна"_s, u"3 5"_s}, {u"Борис"_s, u"3 5"_s}, {u"Вера"_s, u"1 2"_s}, {u"Дина"_s, u"2 5"_s}};
    QCOMPARE(shown, expected);

    const QString xlsx = m_dir->filePath(u"class.xlsx"_s);
    QCOMPARE(journal.exportClassTable(xlsx, true), QString());
    QVERIFY(TestSupport::fileContents(xlsx).startsWith("PK\x03\x04"));
    QCOMPARE(journal.exportClassTable(m_dir->filePath(u"missing/class.csv"_s), false).isEmpty(), false);
}

// The journal's workbook as a spreadsheet reads it: every value as the
// table has it with the decisions applied, texts that look like formulas
// or numbers kept as texts, and Cyrillic whole.
void TestJournal::classTableXlsxReadsBackInLibreOfficeAsWritten()
{
    REQUIRE_TOOL("soffice");
    const QString graded = m_dir->filePath(u"graded.results"_s);
    const auto sat
        = [&](const QString &id, const QString &pupil, int minute, const std::vector<Asked> &asked) {
              Attempt a = attempt(id, pupil, asked);
              a.computer = id.left(4);
              a.started = QDateTime(QDate(2026, 12, 25), QTime(9, minute), Qt::UTC);
              a.finished = a.started.addSecs(a.seconds);
              write(graded, a);
          };
    sat(u"pc-1-anna"_s, u"Анна"_s, 0,
        {{1, u"Лев Толстой"_s, u"Толстой"_s}, {2, u"7 Б"_s, u"7Б"_s}, {3, QString(), u"=1+3"_s}});
    sat(u"pc-2-petr"_s, u"Пётр Ёлкин"_s, 1,
        {{1, u"Лев Толстой"_s, u"-5"_s}, {2, u"7 Б"_s, u"7 б"_s}, {3, QString(), u"Не знаю"_s}});
    Journal journal(graded, version("first"), false);
    journal.decideAnswer(1, u"Толстой"_s, Decision::Right);
    journal.decideAnswer(3, u"=1+3"_s, Decision::Right);
    QCOMPARE(journal.exportClassTable(m_dir->filePath(u"class.xlsx"_s), true), QString());

    QString why;
    const QByteArray back = TestSupport::officeCsv(m_dir->filePath(u"class.xlsx"_s), m_dir->path(), why);
    QVERIFY2(!back.isEmpty(), qPrintable(why));
    // Анна: «Толстой» accepted and her open answer graded right, 2 of 3;
    // Пётр: 1 of 2, his open answer not marked.
    const QByteArray expected
        = "\"finished at\",\"seconds\",\"pupil\",\"test\",\"right\",\"marked\",\"percent\",\"mark\","
          "\"computer\",\"answer 1\",\"right 1\",\"answer 2\",\"right 2\",\"answer 3\",\"right 3\"\n"
          "\"2026-12-25T09:05:00Z\",300,\"Анна\",\"test\",2,3,66,3,\"pc-1\",\"Толстой\",1,\"7Б\",0,\"=1+3\","
          "1\n"
          "\"2026-12-25T09:06:00Z\",300,\"Пётр Ёлкин\",\"test\",1,2,50,3,\"pc-2\",\"-5\",0,\"7 б\",1,"
          "\"Не знаю\",\n";
    QCOMPARE(back, expected);
}

void TestJournal::figuresOfQuestions_data()
{
    // Each question's 1 and 0 over the attempts, one character per attempt;
    // the expected values worked out by hand.
    QTest::addColumn<QStringList>("scores");
    QTest::addColumn<QList<double>>("facility");
    QTest::addColumn<QList<double>>("discrimination"); // NaN: not given
    QTest::addColumn<QList<bool>>("doubtful");
    const double none = std::nan("");
    // Two questions: the rest of the attempt is the other question, so the
    // correlation is the phi coefficient (4·4 − 1·1) / √(5·5·5·5) = 0.6.
    QTest::newRow("two questions that agree")
        << QStringList {u"1111100000"_qs, u"1111000001"_qs} << QList<double> {0.5, 0.5}
        << QList<double> {0.6, 0.6} << QList<bool> {false, false};
    QTest::newRow("the better pupils got the second wrong")
        << QStringList {u"1111100000"_qs, u"0000011111"_qs} << QList<double> {0.5, 0.5}
        << QList<double> {-1.0, -1.0} << QList<bool> {true, true};
    // The first against (q2 + q3) / 2 = 1 1 .5 .5 0 .5 0 0 0 .5: Σdxdy = 1,
    // Σdx² = 2.5, Σdy² = 1.4, r = 1 / √3.5. The second against
    // 1 1 .5 1 .5 0 0 0 0 .5: Σdxdy = .7, Σdx² = 2.4, Σdy² = 1.725; the
    // third against 1 1 1 .5 .5 .5 0 0 0 0: .7, 2.4, 1.725 as well.
    QTest::newRow("three questions, the rest as a share")
        << QStringList {u"1111100000"_qs, u"1110010000"_qs, u"1101000001"_qs} << QList<double> {0.5, 0.4, 0.4}
        << QList<double> {1 / std::sqrt(3.5), 0.7 / std::sqrt(2.4 * 1.725), 0.7 / std::sqrt(2.4 * 1.725)}
        << QList<bool> {false, true, true};
    QTest::newRow("nine attempts are too few for discrimination")
        << QStringList {u"111110000"_qs, u"111100001"_qs} << QList<double> {5 / 9.0, 5 / 9.0}
        << QList<double> {none, none} << QList<bool> {false, false};
    QTest::newRow("a question all got right has no spread")
        << QStringList {u"1111111111"_qs, u"1111000001"_qs} << QList<double> {1.0, 0.5}
        << QList<double> {none, none} << QList<bool> {false, false};
}

void TestJournal::figuresOfQuestions()
{
    QFETCH(QStringList, scores);
    QFETCH(QList<double>, facility);
    QFETCH(QList<double>, discrimination);
    QFETCH(QList<bool>, doubtful);
    std::vector<Attempt> attempts;
    for (qsizetype pupil = 0; pupil < scores.front().size(); ++pupil) {
        std::vector<Asked> asked;
        for (qsizetype q = 0; q < scores.size(); ++q)
            asked.push_back({q + 1, u"да"_qs, scores[q][pupil] == u'1' ? u"Да"_qs : u"нет"_qs});
        attempts.push_back(attempt(u"pc-%1"_qs.arg(pupil), u"Pupil %1"_qs.arg(pupil), asked));
    }
    // An attempt in progress is not counted.
    attempts.push_back(attempt(u"pc-late"_qs, u"Late"_qs, {{1, u"да"_qs, u"нет"_qs}, {2, u"да"_qs, u"да"_qs}},
                               version("first"), false));
    const auto all = questionFigures(attempts);
    QCOMPARE(all.size(), std::size_t(scores.size()));
    QuestionModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setFigures(all);
    for (qsizetype q = 0; q < scores.size(); ++q) {
        const QuestionFigure &f = all[std::size_t(q)];
        QVERIFY(f.facility.has_value());
        QVERIFY2(std::abs(*f.facility - facility[q]) < 1e-9, qPrintable(QString::number(*f.facility)));
        if (std::isnan(discrimination[q])) {
            QVERIFY2(!f.discrimination, qPrintable(QString::number(f.discrimination.value_or(0))));
        } else {
            QVERIFY(f.discrimination.has_value());
            QVERIFY2(std::abs(*f.discrimination - discrimination[q]) < 1e-9,
                     qPrintable(QString::number(*f.discrimination)));
        }
        QCOMPARE(f.isDoubtful(), doubtful[q]);
        QCOMPARE(model.index(int(q), QuestionModel::Note).data().toString().isEmpty(), !doubtful[q]);
        QCOMPARE(model.index(int(q), QuestionModel::ShareRight).data().toString(),
                 u"%1%"_qs.arg(qRound(facility[q] * 100)));
    }
}

void TestJournal::distinctAnswersFollowTheQuizRule()
{
    Journal journal(folder(), version("first"), false);
    const auto all = questionFigures(journal.model()->countedAttempts());
    const QuestionFigure *second = figureOf(all, 2);
    QVERIFY(second);
    QCOMPARE(second->asked, 4);
    AnswerModel answers;
    QAbstractItemModelTester tester(&answers, QAbstractItemModelTester::FailureReportingMode::QtTest);
    answers.setQuestion(*second);
    QStringList shown;
    for (int row = 0; row < answers.rowCount(); ++row)
        shown << answers.index(row, AnswerModel::Answer).data().toString() + u" × "_s
                + answers.index(row, AnswerModel::Count).data().toString() + u" "_s
                + answers.index(row, AnswerModel::Marked).data().toString();
    // «7  б» and «7 б» are one answer; «7Б» another.
    QCOMPARE(shown, (QStringList {u"7  б × 2 ✓ right"_qs, u"7Б × 2 ✗ wrong"_qs}));

    const QuestionFigure *open = figureOf(all, 4);
    QCOMPARE(open->answered, 3);
    QVERIFY(!open->facility);
    journal.decideAnswer(4, u"не знаю"_qs, Decision::Wrong);
    journal.decideAnswer(4, u"ПОТОМУ ЧТО"_qs, Decision::Right);
    const auto marked = questionFigures(journal.model()->countedAttempts());
    QCOMPARE(figureOf(marked, 4)->marked, 2);
    QCOMPARE(*figureOf(marked, 4)->facility, 0.5);
}

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
