#include "EditorTestSupport.h"
#include "EntryCommands.h"
#include "EntryModel.h"
#include "TestDocument.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <cstdio>

using namespace EditorTest;
using namespace TestSupport;

using RowRanges = std::vector<std::pair<int, int>>;
Q_DECLARE_METATYPE(RowRanges)
Q_DECLARE_METATYPE(TestDocument::DiskChange)

namespace {

void append(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write(bytes), bytes.size());
}

// As a start of the entry window changes the test in place: the old
// version kept as test~ first, then the file emptied, keeping its inode,
// and new entries written into it.
void startOfTheEntryWindow(const QString &name, const QByteArray &newEntries)
{
    QFile::remove(name + QLatin1Char('~'));
    QVERIFY(QFile::copy(name, name + QLatin1Char('~')));
    QVERIFY(QFile::resize(name, 0));
    append(name, newEntries);
}

} // namespace

class TestTestDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void saveAfterAChangeInPlaceWritesTheRowsShownOrNothing_data();
    void saveAfterAChangeInPlaceWritesTheRowsShownOrNothing();
    void changeOnDiskKeepsTheRowsShown_data();
    void changeOnDiskKeepsTheRowsShown();
    void newTestSavedThenEmptiedStaysShown();
    void secondDocumentOnAFileAsksBeforeSaving();
    void textFileIsNoTestAndASaveOverItAsks();

private:
    QString path(const QString &name = QStringLiteral("test")) const { return m_dir->filePath(name); }
    // Loaded, and its background pass (which takes the hash) done.
    void loadCounted(TestDocument &document, const QByteArray &bytes);
    [[nodiscard]] QStringList shownQuestions(const EntryModel &model) const;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTestDocument::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestTestDocument::loadCounted(TestDocument &document, const QByteArray &bytes)
{
    QVERIFY(writeFile(path(), bytes));
    QCOMPARE(document.load(path()).Error, 0);
    document.model()->countInBackground();
    QTRY_VERIFY_WITH_TIMEOUT(document.model()->source()->Passed, 5000);
    QVERIFY(!document.model()->source()->Hash.isEmpty());
}

QStringList TestTestDocument::shownQuestions(const EntryModel &model) const
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, EntryModel::QuestionColumn).data().toString();
    return texts;
}

void TestTestDocument::saveAfterAChangeInPlaceWritesTheRowsShownOrNothing_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<RowRanges>("lost");

    QTest::newRow("a start of the entry window: test~ is the version loaded") << "start" << RowRanges {};
    QTest::newRow("a start, and test~ replaced since by another version")
        << "start, other test~" << RowRanges {{0, 1}, {2, 3}};
    QTest::newRow("a start, test~ replaced, the loaded version a numbered backup")
        << "start, numbered" << RowRanges {};
    QTest::newRow("cp other test, no backup") << "cp" << RowRanges {{0, 1}, {2, 3}};
}

void TestTestDocument::saveAfterAChangeInPlaceWritesTheRowsShownOrNothing()
{
    QFETCH(QString, change);
    QFETCH(RowRanges, lost);

    TestDocument document;
    EntryModel &model = *document.model();
    const QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    loadCounted(document, samples(0, 5));
    QVERIFY(model.setData(model.index(1, EntryModel::AnswerColumn), QStringLiteral("edited")));
    const QByteArray shown = sample(0) + record("question 1", "edited") + samples(2, 3);

    if (change.startsWith(QLatin1String("start")))
        startOfTheEntryWindow(path(), samples(10, 2));
    if (change == QLatin1String("start, other test~") || change == QLatin1String("start, numbered")) {
        QVERIFY(QFile::rename(path(QStringLiteral("test~")), path(QStringLiteral("test.~1~"))));
        QVERIFY(writeFile(path(QStringLiteral("test~")), samples(20, 5)));
        if (change == QLatin1String("start, other test~"))
            QVERIFY(QFile::remove(path(QStringLiteral("test.~1~"))));
    }
    if (change == QLatin1String("cp")) {
        // cp writes into the same file.
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(samples(30, 6)), 6 * 512);
    }
    const QByteArray onDisk = fileContents(path());

    const TestDocument::SaveCheck check = document.checkSave(path());
    QCOMPARE(check.LostRows, lost);
    QVERIFY(check.ChangedSinceRead);
    if (!lost.empty()) {
        QCOMPARE(check.LostFrom, path());
        QCOMPARE(fileContents(path()), onDisk);
        return;
    }
    QCOMPARE(document.save(path()).FailedStep, SaveFailure::None);
    QCOMPARE(fileContents(path()), shown);
    // What the other program wrote is the backup now.
    QCOMPARE(fileContents(path(QStringLiteral("test~"))), onDisk);
}

void TestTestDocument::changeOnDiskKeepsTheRowsShown_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<TestDocument::DiskChange>("seen");
    QTest::addColumn<bool>("shownAsLoaded");

    QTest::newRow("emptied by a start, test~ kept") << "start" << TestDocument::DiskChange::Kept << true;
    QTest::newRow("emptied, no backup") << "empty" << TestDocument::DiskChange::Lost << false;
    QTest::newRow("shrunk, no backup") << "shrink" << TestDocument::DiskChange::Lost << false;
    QTest::newRow("grown by entries appended") << "append" << TestDocument::DiskChange::Changed << true;
}

void TestTestDocument::changeOnDiskKeepsTheRowsShown()
{
    QFETCH(QString, change);
    QFETCH(TestDocument::DiskChange, seen);
    QFETCH(bool, shownAsLoaded);

    TestDocument document;
    EntryModel &model = *document.model();
    const QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    loadCounted(document, samples(0, 5));
    const QStringList loaded = shownQuestions(model);
    QSignalSpy changes(&document, &TestDocument::changedOnDisk);

    if (change == QLatin1String("start"))
        startOfTheEntryWindow(path(), {});
    else if (change == QLatin1String("empty"))
        QVERIFY(QFile::resize(path(), 0));
    else if (change == QLatin1String("shrink"))
        QVERIFY(QFile::resize(path(), 2 * 512));
    else
        append(path(), sample(5));
    QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 1, 5000);
    QCOMPARE(changes.first().first().value<TestDocument::DiskChange>(), seen);
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(shownQuestions(model) == loaded, shownAsLoaded);
    if (seen == TestDocument::DiskChange::Changed) {
        QVERIFY(document.undoStack()->isClean());
        return;
    }
    // The document is no longer the file: it says so, and saving asks.
    QVERIFY(!document.undoStack()->isClean());
    QVERIFY(document.shrank());
    QCOMPARE(document.keptIn(), shownAsLoaded ? path(QStringLiteral("test~")) : QString());

    // The entry window goes on writing: no second word about it.
    append(path(), sample(7));
    QTest::qWait(600);
    QCOMPARE(changes.size(), 1);
    if (shownAsLoaded) {
        // Save As elsewhere, then Save under the name: both the rows shown.
        QVERIFY(document.checkSave(path(QStringLiteral("elsewhere"))).LostRows.empty());
        QCOMPARE(document.save(path(QStringLiteral("elsewhere"))).FailedStep, SaveFailure::None);
        QCOMPARE(fileContents(path(QStringLiteral("elsewhere"))), samples(0, 5));
        QCOMPARE(document.save(path()).FailedStep, SaveFailure::None);
        QCOMPARE(fileContents(path()), samples(0, 5));
        QCOMPARE(fileContents(path(QStringLiteral("test~"))), sample(7));
    } else {
        QCOMPARE(document.checkSave(path()).LostRows, (RowRanges {{0, 5}}));
    }
}

void TestTestDocument::newTestSavedThenEmptiedStaysShown()
{
    TestDocument document;
    EntryModel &model = *document.model();
    document.undoStack()->push(new InsertCommand(&model, 0, 2));
    QVERIFY(model.setData(model.index(1, EntryModel::QuestionColumn), QStringLiteral("typed")));
    QCOMPARE(document.save(path()).FailedStep, SaveFailure::None);
    // The saved file's records are known by their hash without a load.
    QTRY_VERIFY_WITH_TIMEOUT(model.source()->Passed, 5000);
    QSignalSpy changes(&document, &TestDocument::changedOnDisk);
    startOfTheEntryWindow(path(), sample(9));
    QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 1, 5000);
    QCOMPARE(changes.first().first().value<TestDocument::DiskChange>(), TestDocument::DiskChange::Kept);
    QCOMPARE(shownQuestions(model), (QStringList {QString(), QStringLiteral("typed")}));
}

void TestTestDocument::secondDocumentOnAFileAsksBeforeSaving()
{
    QVERIFY(writeFile(path(), samples(0, 3)));
    TestDocument first;
    TestDocument second;
    QCOMPARE(first.load(path()).Error, 0);
    QCOMPARE(second.load(path()).Error, 0);
    QVERIFY(
        second.model()->setData(second.model()->index(0, EntryModel::AnswerColumn), QStringLiteral("2nd")));
    QVERIFY(!second.checkSave(path()).ChangedSinceRead);
    QCOMPARE(second.save(path()).FailedStep, SaveFailure::None);

    // The first teacher's save would replace the second's edit: it asks.
    QVERIFY(first.model()->setData(first.model()->index(2, EntryModel::AnswerColumn), QStringLiteral("1st")));
    QVERIFY(first.checkSave(path()).ChangedSinceRead);
    // Its own save is no change, and Save As elsewhere asks nothing.
    QVERIFY(!second.checkSave(path()).ChangedSinceRead);
    QVERIFY(!first.checkSave(path(QStringLiteral("copy"))).ChangedSinceRead);
}

void TestTestDocument::textFileIsNoTestAndASaveOverItAsks()
{
    const QString csv = path(QStringLiteral("questions.csv"));
    QVERIFY(writeFile(csv, QStringLiteral("Вопрос;Ответ\nВопрос;Ответ\n").toUtf8()));
    TestDocument document;
    const TestDocument::Loaded loaded = document.load(csv);
    QCOMPARE(loaded.Error, 0);
    QVERIFY(loaded.Text);
    QVERIFY(document.checkSave(csv).TargetIsText);
    QVERIFY(!document.checkSave(path(QStringLiteral("test"))).TargetIsText);

    QVERIFY(writeFile(path(), samples(0, 2)));
    QVERIFY(!document.load(path()).Text);
    QVERIFY(!document.checkSave(path()).TargetIsText);
}

QTEST_MAIN(TestTestDocument)
#include "tst_testdocument.moc"
