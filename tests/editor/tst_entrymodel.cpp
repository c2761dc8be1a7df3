/*
 * Checks the entry model, its undo commands, the field validator and saving, by comparing the
 * bytes on disk with expected 512-byte records. Most tests write a file named "test" into a
 * temporary folder, load it into a model, change rows through setData() or commands on the
 * document's undo stack, save, and read the file back. A save replaces the file and keeps the
 * former one as "test~", so a number of tests look at both. Counting blank fields runs in the
 * background and needs the event loop to turn before its result can be asked for.
 */
#include "EditorTestSupport.h"
#include "EntryCommands.h"
#include "EntryModel.h"
#include "FileLock.h"
#include "SaveTest.h"
#include "TestDocument.h"
#include "TextDelegate.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <sys/stat.h>
#include <unistd.h>

using namespace EditorTest;
using namespace TestSupport;

namespace {

// Five entries, each with stale bytes behind its lengths.
QByteArray sampleFile()
{
    // The tests rely on entry n here being the same record as sample(n), since they build expected
    // files out of sample() and compare them with this one.
    return samples(5);
}

} // namespace

// Qt Test finds the tests as private slots. A slot whose name ends in _data supplies the rows for
// the slot of the same name without that ending, which then runs once per row; init() runs before
// each of these runs.
class TestEntryModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void showsTextsAsAReaderGetsThem();
    void changesSaveAsTheirBytes_data();
    void changesSaveAsTheirBytes();
    void unchangedFileSavesIdentical();
    void validatorFitsTextToTheRecord_data();
    void validatorFitsTextToTheRecord();
    void editStoresWhatTheValidatorShows();
    void tornTailIsDroppedOnSave();
    void lockHeldElsewhereRefusesSave();
    void oldVersionIsKeptAsTheSameFile();
    void modeAndOwnerAreKept();
    void symbolicLinkStaysALink();
    void countsBlanksInTheBackground();
    void countsTheFilesAnUndoAcrossASaveBringsBack();
    void findsInEitherColumnIgnoringCase_data();
    void findsInEitherColumnIgnoringCase();
    void missingFileAndFolderGiveTheirReason();

private:
    // Only puts the name behind the folder's path; nothing is created, so it serves equally for
    // files that must not exist.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // The checks inside the two load() helpers return from the helper, not from the test that
    // called it: after a failed load the test is marked failed but its following lines still run.
    void load(EntryModel &model, const QByteArray &bytes);
    void load(TestDocument &document, const QByteArray &bytes);
    // Held by pointer so that init() can replace it. The folder and the files in it are removed
    // when the object is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// A fresh folder for each run, data rows included. Without it a "test~" from an earlier save would
// still be there, and the checks on which backups exist would depend on the order of the tests.
void TestEntryModel::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestEntryModel::load(EntryModel &model, const QByteArray &bytes)
{
    QVERIFY(writeFile(path(QStringLiteral("test")), bytes));
    QCOMPARE(model.load(path(QStringLiteral("test"))), 0);
}

void TestEntryModel::load(TestDocument &document, const QByteArray &bytes)
{
    QVERIFY(writeFile(path(QStringLiteral("test")), bytes));
    QCOMPARE(document.load(path(QStringLiteral("test"))).Error, 0);
}

// Every model of these tests is watched by Qt's own tester, which fails the
// test at the first signal or answer that breaks the model's contract.
#define MODEL_TESTER(model)                                                                                  \
    const QAbstractItemModelTester tester(&(model), QAbstractItemModelTester::FailureReportingMode::QtTest)

void TestEntryModel::showsTextsAsAReaderGetsThem()
{
    EntryModel model;
    // Set up before the load, so that the signals of the load are watched too. Being declared
    // after the model, the tester is also destroyed before it.
    MODEL_TESTER(model);
    load(model,
         staleRecord(cp1251(QStringLiteral("Столица России?")), cp1251(QStringLiteral("Москва")))
             + staleRecord("\x98", "\x88\xB9"));
    QCOMPARE(model.rowCount(), 2);
    // The entry's number is the row's header, no column of its own.
    QCOMPARE(model.columnCount(), 2);
    // Rows count from 0, the numbers shown from 1: row 0 is entry 1.
    QCOMPARE(model.headerData(0, Qt::Vertical).toInt(), 1);
    QCOMPARE(model.headerData(1, Qt::Vertical).toInt(), 2);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Столица России?"));
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Москва"));
    // Byte 0x98 has no character in Windows-1251, so it is shown as the replacement character
    // instead of being dropped. 0x88 and 0xB9 in the other column are the euro and numero signs of
    // that code page.
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("\uFFFD"));
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("€№"));
    // The whole text for a cell too narrow to show it.
    QCOMPARE(model.index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Столица России?"));
    QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    QVERIFY(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
}

// A change is one word for the operation and then numbers. For "edit" and "insert" the number is a
// row; for the others the numbers are pairs of first row and count, so "delete 1 1 3 2" removes
// row 1 and rows 3 and 4, leaving 0 and 2.
void TestEntryModel::changesSaveAsTheirBytes_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<QByteArray>>("expected");

    // Built with record(), not sample(): the edited entry loses the stale bytes behind its
    // lengths, while its neighbours must keep theirs.
    const QByteArray edited = record("question 1", cp1251(QStringLiteral("ответ")));
    const QByteArray empty = record("", "");
    QTest::newRow("an edited answer is written afresh, the others as they were")
        << "edit 1" << QList<QByteArray> {sample(0), edited, sample(2), sample(3), sample(4)};
    QTest::newRow("an insert after the second entry is an empty record")
        << "insert 2" << QList<QByteArray> {sample(0), sample(1), empty, sample(2), sample(3), sample(4)};
    QTest::newRow("two ranges deleted") << "delete 1 1 3 2" << QList<QByteArray> {sample(0), sample(2)};
    // Rows 2 and 3 pass row 1 as a block, which gives 0 2 3 1 4.
    QTest::newRow("two rows moved up")
        << "up 2 2" << QList<QByteArray> {sample(0), sample(2), sample(3), sample(1), sample(4)};
    QTest::newRow("the first row moved down")
        << "down 0 1" << QList<QByteArray> {sample(1), sample(0), sample(2), sample(3), sample(4)};
    // Each range moves by one row on its own: row 0 passes row 1 and row 2 passes row 3, giving 1
    // 0 3 2 4.
    QTest::newRow("two ranges moved down at once")
        << "down 0 1 2 1" << QList<QByteArray> {sample(1), sample(0), sample(3), sample(2), sample(4)};
}

void TestEntryModel::changesSaveAsTheirBytes()
{
    QFETCH(QString, change);
    QFETCH(QList<QByteArray>, expected);

    // Through the document, which takes an edit of the model as a command.
    TestDocument document;
    EntryModel &model = *document.model();
    QUndoStack &stack = *document.undoStack();
    MODEL_TESTER(model);
    load(document, sampleFile());
    const QString name = path(QStringLiteral("test"));

    const QStringList words = change.split(QLatin1Char(' '));
    RowRanges ranges;
    // Takes the numbers in pairs. With a single number, as in "edit 1", the condition i + 1 < size
    // fails at once and the ranges stay empty.
    for (qsizetype i = 1; i + 1 < words.size(); i += 2)
        ranges.emplace_back(words[i].toInt(), words[i + 1].toInt());
    // An edit has to go through setData(), as a view would do it, to show that the document turns
    // it into a command. The other changes are pushed directly; push() carries the command out at
    // once and the stack then owns it.
    if (words[0] == QLatin1String("edit"))
        QVERIFY(
            model.setData(model.index(words[1].toInt(), EntryModel::AnswerColumn), QStringLiteral("ответ")));
    else if (words[0] == QLatin1String("insert"))
        stack.push(new InsertCommand(&model, words[1].toInt(), 1));
    else if (words[0] == QLatin1String("delete"))
        stack.push(new DeleteCommand(&model, ranges));
    else
        stack.push(new MoveCommand(&model, ranges, words[0] == QLatin1String("up")));
    // Exactly one command for each kind of change, so that the single undo() below takes all of it
    // back, even when two ranges were moved.
    QCOMPARE(stack.count(), 1);

    QByteArray bytes;
    for (const QByteArray &record : expected)
        bytes += record;
    QCOMPARE(model.rowCount(), int(expected.size()));
    QCOMPARE(saveTest(model, name).FailedStep, SaveFailure::None);
    QCOMPARE(fileContents(name), bytes);

    // Undone and saved: the file as it was, byte for byte.
    stack.undo();
    QCOMPARE(saveTest(model, name).FailedStep, SaveFailure::None);
    QCOMPARE(fileContents(name), sampleFile());
    // Redone after that save, from records of the file that was replaced.
    stack.redo();
    QCOMPARE(saveTest(model, name).FailedStep, SaveFailure::None);
    QCOMPARE(fileContents(name), bytes);
}

void TestEntryModel::unchangedFileSavesIdentical()
{
    // Random bytes everywhere: every length and every unused byte counts.
    QByteArray bytes(300 * 512, Qt::Uninitialized);
    for (auto &b : bytes)
        b = char(std::rand());
    EntryModel model;
    MODEL_TESTER(model);
    load(model, bytes);
    QCOMPARE(model.rowCount(), 300);
    QCOMPARE(saveTest(model, path(QStringLiteral("test"))).FailedStep, SaveFailure::None);
    QCOMPARE(fileContents(path(QStringLiteral("test"))), bytes);
    // The backup is made even when nothing was changed.
    QCOMPARE(fileContents(path(QStringLiteral("test~"))), bytes);
}

// The cursor is where the text is typed into "before", and "cut" is how many characters textCut
// must report as refused. A character replaced by ? is not cut, so those rows expect 0.
void TestEntryModel::validatorFitsTextToTheRecord_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cut");

    const QString full(255, QLatin1Char('a'));
    QTest::newRow("Cyrillic and the euro sign stay") << "" << 0 << "Ёж €"
                                                     << "Ёж €" << 0;
    QTest::newRow("a character the code page lacks becomes ?") << "" << 0 << "日本"
                                                               << "??" << 0;
    // The character takes two UTF-16 units in a QString but must give one question mark, not one
    // for each unit.
    QTest::newRow("a character outside the BMP is one ?") << "x" << 1 << "\U0001F600"
                                                          << "x?" << 0;
    QTest::newRow("U+FFFD, as 0x98 reads, is no byte of its own: ?") << "" << 0 << "\uFFFD"
                                                                     << "?" << 0;
    QTest::newRow("a 256th character typed at the end is refused") << full << 255 << "b" << full << 1;
    // Cutting the end off would leave the b at position 10 and lose the last a. The text must come
    // back as it was, so what goes is the character just typed.
    QTest::newRow("a 256th character typed in the middle is refused, not the last")
        << full << 10 << "b" << full << 1;
    // 300 characters less the 255 that fit leaves 45 to report.
    QTest::newRow("a paste of 300 is cut at 255")
        << "" << 0 << QString(300, QLatin1Char('c')) << QString(255, QLatin1Char('c')) << 45;
}

// Repeats what a line edit does: the typed text is already in place and the cursor stands behind
// it when validate() is called. validate() then corrects both of its arguments in place.
void TestEntryModel::validatorFitsTextToTheRecord()
{
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(int, cut);

    FieldValidator validator;
    QSignalSpy cuts(&validator, &FieldValidator::textCut);
    QString text = before;
    text.insert(cursor, typed);
    int position = cursor + int(typed.size());
    QCOMPARE(validator.validate(text, position), QValidator::Acceptable);
    QCOMPARE(text, after);
    // A shortened text must take the cursor with it. For the character outside the BMP the
    // position goes in as 1 + 2 = 3, while "x?" has only 2 characters.
    QVERIFY(position <= text.size());
    // No signal counts as nothing cut; otherwise the first signal's argument is the number of
    // characters refused.
    QCOMPARE(cuts.isEmpty() ? 0 : cuts.first().first().toInt(), cut);
}

void TestEntryModel::editStoresWhatTheValidatorShows()
{
    EntryModel model;
    MODEL_TESTER(model);
    load(model, sample(0));
    // setData() is called without a validator in between, so the model itself must apply the same
    // limit and replacements: 255 of the 300 letters are stored, each as the byte 0xE6, and the
    // two signs the code page lacks become question marks.
    QVERIFY(model.setData(model.index(0, EntryModel::QuestionColumn), QString(300, QChar(u'ж'))));
    QVERIFY(model.setData(model.index(0, EntryModel::AnswerColumn), QStringLiteral("π ≈ 3")));
    QCOMPARE(saveTest(model, path(QStringLiteral("test"))).FailedStep, SaveFailure::None);
    QCOMPARE(fileContents(path(QStringLiteral("test"))), record(QByteArray(255, '\xE6'), "? ? 3"));
}

void TestEntryModel::tornTailIsDroppedOnSave()
{
    EntryModel model;
    MODEL_TESTER(model);
    // Two whole records and 100 bytes that are too few for a third: 2 * 512 + 100 = 1124 bytes, of
    // which rowCount() covers the first 1024.
    load(model, sample(0) + sample(1) + QByteArray(100, 'z'));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.trailingBytes(), 100);
    QCOMPARE(saveTest(model, path(QStringLiteral("test"))).FailedStep, SaveFailure::None);
    QCOMPARE(fileContents(path(QStringLiteral("test"))), sample(0) + sample(1));
    QCOMPARE(model.trailingBytes(), 0);
    // The old version keeps them.
    QCOMPARE(fileContents(path(QStringLiteral("test~"))).size(), 1124);
}

void TestEntryModel::lockHeldElsewhereRefusesSave()
{
    EntryModel model;
    MODEL_TESTER(model);
    load(model, sampleFile());
    QVERIFY(model.setData(model.index(0, EntryModel::AnswerColumn), QStringLiteral("changed")));
    // As the entry window holds it while it writes entries.
    TFileLock window;
    // Succeeds with the file already loaded, so a loaded model holds no lock that would shut
    // others out. Both holders live in this one process, so the lock must also exclude a second
    // holder within the same process.
    QCOMPARE(window.acquire(path(QStringLiteral("test")).toStdString()), 0);
    const SaveFailure failure = saveTest(model, path(QStringLiteral("test")));
    QCOMPARE(failure.FailedStep, SaveFailure::LockedElsewhere);
    // A refused save must leave no trace: the file is unchanged and no backup was made. The change
    // stays in the model, so the same save goes through once the lock is released.
    QCOMPARE(fileContents(path(QStringLiteral("test"))), sampleFile());
    QVERIFY(!QFile::exists(path(QStringLiteral("test~"))));
    window.release();
    QCOMPARE(saveTest(model, path(QStringLiteral("test"))).FailedStep, SaveFailure::None);
}

void TestEntryModel::oldVersionIsKeptAsTheSameFile()
{
    EntryModel model;
    MODEL_TESTER(model);
    load(model, sampleFile());
    QVERIFY(writeFile(path(QStringLiteral("test~")), "an older copy"));
    // Read before the save, as the name leads to another file afterwards.
    const ino_t old = inodeOf(path(QStringLiteral("test")));
    QVERIFY(model.setData(model.index(4, EntryModel::QuestionColumn), QStringLiteral("q")));
    QCOMPARE(saveTest(model, path(QStringLiteral("test"))).FailedStep, SaveFailure::None);
    // The old file is renamed, not copied, so its inode moves along to "test~". As it still exists
    // there, its number cannot be given to the new "test", which makes the next comparison
    // reliable.
    QCOMPARE(inodeOf(path(QStringLiteral("test~"))), old);
    QVERIFY(inodeOf(path(QStringLiteral("test"))) != old);
    QCOMPARE(fileContents(path(QStringLiteral("test~"))), sampleFile());
    // The backup that was there before is moved on to a numbered name, not overwritten.
    QCOMPARE(fileContents(path(QStringLiteral("test.~1~"))), QByteArray("an older copy"));
    // Nothing else is left beside them.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList {"test", "test.~1~", "test~"}));
}

// A save puts a new file under the name, so mode and owner do not carry over by themselves. Both
// are set after the load here, so the save has to take them from the file as it stands at that
// time.
void TestEntryModel::modeAndOwnerAreKept()
{
    EntryModel model;
    MODEL_TESTER(model);
    load(model, sampleFile());
    const QByteArray name = path(QStringLiteral("test")).toLocal8Bit();
    QCOMPARE(::chmod(name.constData(), 0640), 0);
    const bool root = ::geteuid() == 0;
    // Giving a file to another user takes root's rights; for anybody else only the mode is tested.
    if (root)
        QCOMPARE(::chown(name.constData(), 1234, 5678), 0);
    QCOMPARE(saveTest(model, path(QStringLiteral("test"))).FailedStep, SaveFailure::None);
    struct stat status
    {
    };
    QCOMPARE(::stat(name.constData(), &status), 0);
    // The mask removes the file type, which st_mode holds in its higher bits, and keeps the
    // permission bits with setuid, setgid and sticky.
    QCOMPARE(status.st_mode & 07777, mode_t(0640));
    if (root) {
        QCOMPARE(status.st_uid, uid_t(1234));
        QCOMPARE(status.st_gid, gid_t(5678));
    }
}

void TestEntryModel::symbolicLinkStaysALink()
{
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("tests")));
    QVERIFY(writeFile(path(QStringLiteral("tests/week1")), sampleFile()));
    // The link's target is relative, so it is resolved from the folder the link lies in.
    // symLinkTarget() returns it as an absolute path, hence the comparison with path() below.
    QVERIFY(QFile::link(QStringLiteral("tests/week1"), path(QStringLiteral("test"))));
    EntryModel model;
    MODEL_TESTER(model);
    QCOMPARE(model.load(path(QStringLiteral("test"))), 0);
    QVERIFY(model.setData(model.index(0, EntryModel::AnswerColumn), QStringLiteral("new")));
    QCOMPARE(saveTest(model, path(QStringLiteral("test"))).FailedStep, SaveFailure::None);
    // Renaming a new file over the link's own name would replace the link and leave week1 as it
    // was. The save must write to the target, and the backup appears beside the target, not beside
    // the link.
    QVERIFY(QFileInfo(path(QStringLiteral("test"))).isSymLink());
    QCOMPARE(QFileInfo(path(QStringLiteral("test"))).symLinkTarget(), path(QStringLiteral("tests/week1")));
    QCOMPARE(fileContents(path(QStringLiteral("tests/week1"))).left(512), record("question 0", "new"));
    QCOMPARE(fileContents(path(QStringLiteral("tests/week1~"))), sampleFile());
}

void TestEntryModel::countsBlanksInTheBackground()
{
    TestDocument document;
    EntryModel &model = *document.model();
    QUndoStack &stack = *document.undoStack();
    MODEL_TESTER(model);
    // 300 entries: a blank question every third, an answer of spaces and a
    // no-break space every fifth.
    QByteArray bytes;
    for (int n = 0; n < 300; ++n)
        bytes += staleRecord(n % 3 == 0 ? QByteArray(" \t") : QByteArray("q"),
                             n % 5 == 0 ? QByteArray(" \xA0") : QByteArray("a"));
    load(document, bytes);
    // The pass reads its own descriptor of the file loaded, whatever the
    // name names by then.
    QVERIFY(writeFile(path(QStringLiteral("other")), sampleFile()));
    // From here on "test" names a file of 5 entries. A pass that opened the file by name would
    // count those, not the 300 that were loaded.
    QVERIFY(::rename(QFile::encodeName(path(QStringLiteral("other"))).constData(),
                     QFile::encodeName(path(QStringLiteral("test"))).constData())
            == 0);
    EntryModel::Counts counts;
    // Until a pass has finished, counts() returns false instead of giving partial numbers.
    QVERIFY(!model.counts(counts));
    QSignalSpy done(&model, &EntryModel::countsChanged);
    model.countInBackground();
    // wait() heeds only signals that arrive after it is called, so the signal must come through
    // the event loop and not from within countInBackground().
    QVERIFY(done.wait(5000));
    QVERIFY(model.counts(counts));
    QCOMPARE(counts.Entries, 300);
    // Every third of 300 questions and every fifth answer. Spaces, tabs and the no-break space,
    // byte 0xA0, all count as blank.
    QCOMPARE(counts.BlankQuestions, 100);
    QCOMPARE(counts.BlankAnswers, 60);
    // After changes, from what is known, without reading again.
    stack.push(new DeleteCommand(&model, {{0, 3}}));
    QVERIFY(model.setData(model.index(1, EntryModel::QuestionColumn), QStringLiteral("   ")));
    QVERIFY(model.counts(counts));
    QCOMPARE(counts.Entries, 297);
    QCOMPARE(counts.BlankQuestions, 99 + 1);
    QCOMPARE(counts.BlankAnswers, 59);
    QCOMPARE(saveTest(model, path(QStringLiteral("test"))).FailedStep, SaveFailure::None);
    // Asked right after the save with no event loop in between: the counts must survive a save
    // without a new pass.
    QVERIFY(model.counts(counts));
    QCOMPARE(counts.BlankQuestions, 100);
}

void TestEntryModel::countsTheFilesAnUndoAcrossASaveBringsBack()
{
    TestDocument document;
    EntryModel &model = *document.model();
    QUndoStack &stack = *document.undoStack();
    MODEL_TESTER(model);
    QByteArray bytes;
    for (int n = 0; n < 10; ++n)
        bytes += staleRecord(n < 4 ? QByteArray() : QByteArray("q"), "a");
    load(document, bytes);
    // Saved before the first count: the rows then come from the saved file.
    stack.push(new DeleteCommand(&model, {{0, 2}}));
    QCOMPARE(document.save(path(QStringLiteral("test"))).FailedStep, SaveFailure::None);
    model.countInBackground();
    EntryModel::Counts counts;
    QTRY_VERIFY_WITH_TIMEOUT(model.counts(counts), 5000);
    QCOMPARE(counts.BlankQuestions, 2);
    // Undone, two rows come back from the file loaded first, which was never
    // counted: it is counted now, not waited for for ever.
    stack.undo();
    // countInBackground() is not called again, so the undo itself, or asking for the counts, must
    // start the pass over the first file.
    QTRY_VERIFY_WITH_TIMEOUT(model.counts(counts), 5000);
    QCOMPARE(counts.Entries, 10);
    QCOMPARE(counts.BlankQuestions, 4);
    QCOMPARE(counts.BlankAnswers, 0);
}

// Rows are numbered from 0 in the file that the test below builds. Each search expects the row of
// the match, or -1 if there is none.
void TestEntryModel::findsInEitherColumnIgnoringCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<int>("row");

    QTest::newRow("an answer, in the other case") << "москва" << 0 << false << 2;
    // Searches rows 3 and 4, goes on at the top and finds "Столица" in row 1.
    QTest::newRow("a question, from after it, wrapping") << "СТОЛ" << 2 << false << 1;
    // The Cyrillic letter in row 4 looks like a Latin a but is another character, so the search
    // must pass it and wrap round to row 0.
    QTest::newRow("Latin, wrapping to the first row") << "a" << 3 << false << 0;
    // Going backwards from row 0 the search wraps to the last row and comes up to row 1.
    QTest::newRow("backwards") << "сто" << 0 << true << 1;
    QTest::newRow("nothing") << "none" << 0 << false << -1;
    QTest::newRow("a question mark finds one") << "?" << 0 << false << 4;
    // Encoding the search text as an edit is encoded would turn this character into ? and wrongly
    // find row 4.
    QTest::newRow("a character the code page lacks finds no question mark") << "日" << 0 << false << -1;
    // Were the unknown character simply left out, the Cyrillic letter beside it would match row 1.
    QTest::newRow("nor does one beside a character it has") << "а日" << 0 << false << -1;
    // Searching differs from typing here: the validator turns U+FFFD into ?, but a search for it
    // must find the byte 0x98 in row 3, which is shown that way.
    QTest::newRow("the character 0x98 is shown as finds it") << "\uFFFD" << 0 << false << 3;
}

void TestEntryModel::findsInEitherColumnIgnoringCase()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(bool, backwards);
    QFETCH(int, row);
    EntryModel model;
    MODEL_TESTER(model);
    load(model,
         staleRecord("a", "b") + staleRecord(cp1251(QStringLiteral("Столица")), "x")
             + staleRecord("y", cp1251(QStringLiteral("МОСКВА"))) + staleRecord("c\x98", "d")
             + staleRecord(cp1251(QStringLiteral("Где?")), cp1251(QStringLiteral("Там"))));
    QCOMPARE(model.find(text, from, backwards), row);
}

// load() returns the errno value of the failure, and 0 for success. After both failures the model
// is still empty.
void TestEntryModel::missingFileAndFolderGiveTheirReason()
{
    EntryModel model;
    MODEL_TESTER(model);
    QCOMPARE(model.load(path(QStringLiteral("missing"))), ENOENT);
    QCOMPARE(model.load(m_dir->path()), EISDIR);
    QCOMPARE(model.rowCount(), 0);
}

// Supplies main() with an application object, which the background counting needs for its event
// loop. The class is declared in a .cpp file, so the code moc makes for it has to be included at
// the end.
QTEST_MAIN(TestEntryModel)
#include "tst_entrymodel.moc"
