// The quiz without its window: the matching rule, the flow of one attempt,
// the attempt's files and their keeping, and the command line.

#include "AnswerMatch.h"
#include "AttemptFolder.h"
#include "AttemptKeeper.h"
#include "Mounts.h"
#include "QuizFlow.h"
#include "QuizOptions.h"
#include "StoreText.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

using TestSupport::encodedRecords;
using TestSupport::fileContents;
using TestSupport::TextPairs;
using TestSupport::writeFile;
using Verdict = QuizFlow::Verdict;
// QTest carries the columns of a data table by their meta types, so both enums are declared to it.
// The macro specialises a Qt template and so stands at global scope, outside the namespace below.
Q_DECLARE_METATYPE(Verdict)
Q_DECLARE_METATYPE(Decision)

namespace {

// The pupil answers both questions of a two-question test and finishes;
// the keeping of the finished attempt is waited for.
void answerTwoAndFinish(QuizFlow &flow, AttemptKeeper &keeper)
{
    // The flow must be running and at its first step: the answers go by place, "1" to the first
    // question asked and "2" to the second.
    flow.setAnswer(QStringLiteral("1"));
    flow.next();
    flow.setAnswer(QStringLiteral("2"));
    flow.finish(false);
    // The attempt is taken after finish(), so what is kept is the finished one and not the one in
    // progress.
    keeper.keep(flow.attempt());
    // A failed check returns from this helper only, and the calling test goes on. The callers
    // therefore check the keeper's status themselves afterwards.
    QTRY_VERIFY(!keeper.status().busy);
}

} // namespace

// Each private slot is one test, and a slot ending in _data fills the table whose rows the slot of
// the same name runs through. The tests share nothing but m_dir, which is new for each row, so
// they can run alone and in any order.
class QuizCoreTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before each test function, and before each row of one that has a table.
    void init();

    void matching_data();
    void matching();
    void decodesThroughTheStoreTable();

    void blankQuestionsAreNotAskedAndNumberedByRecord();
    void askedQuestionsAreTheNonBlankOnesAcrossBlocks();
    void goingBackKeepsTypedText();
    void unansweredCountsBlankAnswers();
    void marks_data();
    void marks();
    void nothingToMarkLeavesPercentAndMarkEmpty();
    void shuffledOrderListsResultsInTestOrder();
    void tornTailUsesWholeRecords();
    void openFailuresGiveTheirReason_data();
    void openFailuresGiveTheirReason();
    void startNeedsANameAndAQuestion();
    void nextPupilForgetsEverything();
    void aTestAsLargeAsAnAttemptHoldsIsSatAndOneMoreIsRefused_data();
    void aTestAsLargeAsAnAttemptHoldsIsSatAndOneMoreIsRefused();
    void answersAndNamesAreCut();

    void finishedAttemptFile_data();
    void finishedAttemptFile();
    void inProgressFileAfterEachNext();
    void goingOnKeepsAnswersPlaceAndTime();
    void goingOnIsRefusedForOtherBytes();
    void theTestIsReadOnceAtOpen();
    void aChangedTestLeavesTheAttemptAsRead_data();
    void aChangedTestLeavesTheAttemptAsRead();
    void openingAgainReadsAChangedTest();
    void anAttemptMadeLaterIsAsItStoodWhenAsked_data();
    void anAttemptMadeLaterIsAsItStoodWhenAsked();
    void aCopyTheCacheCannotTakeIsHeldInMemory_data();
    void aCopyTheCacheCannotTakeIsHeldInMemory();
    void aTestChangedWhileReadIsNeverMixed_data();
    void aTestChangedWhileReadIsNeverMixed();
    void lookForFindsOnlyThisPupilsAttemptsInProgress();
    void aPlaceThatIsNoFolderIsRefusedAndKeptLocally_data();
    void aPlaceThatIsNoFolderIsRefusedAndKeptLocally();
    void shareGoneKeepsLocallyAndDeliversOnce();
    void anAttemptSlowToMakeIsMadeOnceForBothFolders();
    void theFileMadeAQuestionAtATimeIsTheAttemptsOwn_data();
    void theFileMadeAQuestionAtATimeIsTheAttemptsOwn();
    void aResultsFolderThatWentAwayIsNotMadeAgain_data();
    void aResultsFolderThatWentAwayIsNotMadeAgain();
    void killedComputerIsGoneOnWith_data();
    void killedComputerIsGoneOnWith();

    void thresholds_data();
    void thresholds();
    void commandLine_data();
    void commandLine();

private:
    // The path is the same at every call within a test, so a second call overwrites the first test
    // file. Some tests use this as the teacher's change of the test.
    QString testFile(const TextPairs &pairs, const QByteArray &tail = {});
    std::unique_ptr<QTemporaryDir> m_dir;
};

void QuizCoreTest::init()
{
    // The assignment deletes the former row's folder with its files, once the new one is made.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The tail follows the whole records unchanged, so a tail shorter than a record makes a torn file.
QString QuizCoreTest::testFile(const TextPairs &pairs, const QByteArray &tail)
{
    const QString path = m_dir->filePath(QStringLiteral("test"));
    // QVERIFY returns without a value and cannot stand in a function that returns a string, so a
    // failure ends the program here.
    if (!writeFile(path, encodedRecords(pairs) + tail))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Each row is what the pupil types, the answer stored in the test and the verdict expected. The
// typed side may hold any Unicode text, while the correct side passes through the one-byte code
// page of the file first.
void QuizCoreTest::matching_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("correct");
    QTest::addColumn<Verdict>("verdict");

    QTest::newRow("the same text") << "Москва"
                                   << "Москва" << Verdict::Right;
    QTest::newRow("case is ignored") << "москВА"
                                     << "Москва" << Verdict::Right;
    QTest::newRow("Latin case is ignored") << "PARIS"
                                           << "Paris" << Verdict::Right;
    // This row and the next put ё on either side in turn: both texts must be folded, not just the
    // typed one.
    QTest::newRow("ё is е") << "ежик"
                            << "ёжик" << Verdict::Right;
    QTest::newRow("Ё is Е") << "ЁЛКА"
                            << "елка" << Verdict::Right;
    QTest::newRow("outer spaces are trimmed") << "  Москва \t"
                                              << "Москва" << Verdict::Right;
    QTest::newRow("a run of inner spaces is one") << "Нижний   \t Новгород"
                                                  << "Нижний Новгород" << Verdict::Right;
    // U+00A0 has a place in the code page, so it survives the trip through the file and must be
    // folded on the correct side.
    QTest::newRow("a no-break space in the file is a space") << "Нижний Новгород"
                                                             << "Нижний\u00A0Новгород" << Verdict::Right;
    QTest::newRow("inner space missing is wrong") << "НижнийНовгород"
                                                  << "Нижний Новгород" << Verdict::Wrong;
    // The typed text spells ё as е and a combining U+0308, three characters for a word of two. It
    // has to be composed before ё is folded to е.
    QTest::newRow("NFD typed matches the NFC file")
        << QString::fromUtf8("е\u0308ж") << "ёж" << Verdict::Right;
    // Here й is typed as и and U+0306, so the text has four characters against the three of the
    // stored word until it is composed.
    QTest::newRow("NFD й matches й") << QString::fromUtf8("и\u0306од") << "йод" << Verdict::Right;
    QTest::newRow("another word is wrong") << "Санкт-Петербург"
                                           << "Москва" << Verdict::Wrong;
    // An empty answer is still marked when there is a correct one: it adds to the marked count and
    // not to the right one.
    QTest::newRow("an empty answer to a real one is wrong") << ""
                                                            << "Москва" << Verdict::Wrong;
    // With nothing to compare with, the typed text does not matter. Such a question stays out of
    // the percent altogether.
    QTest::newRow("an empty correct answer is not marked") << "что угодно"
                                                           << "" << Verdict::NotMarked;
    QTest::newRow("a blank correct answer is not marked") << ""
                                                          << "   " << Verdict::NotMarked;
    // The correct answer is compared as plain text, so "*" is right only for a typed "*", as the
    // row after it shows for "2*3".
    QTest::newRow("an asterisk is no wild card") << "Москва"
                                                 << "*" << Verdict::Wrong;
    QTest::newRow("an asterisk matches itself") << "2*3"
                                                << "2*3" << Verdict::Right;
    QTest::newRow("an asterisk is no wild card inside") << "Моск"
                                                        << "Моск*" << Verdict::Wrong;
    // Letters that look alike in the two alphabets have different code points, and the matching
    // does not fold them.
    QTest::newRow("Latin o in Cyrillic is wrong") << "Mосква"
                                                  << "Москва" << Verdict::Wrong;
    QTest::newRow("Latin c and o are wrong") << "coк"
                                             << "сок" << Verdict::Wrong;
    QTest::newRow("punctuation counts") << "Москва."
                                        << "Москва" << Verdict::Wrong;
}

void QuizCoreTest::matching()
{
    QFETCH(QString, typed);
    QFETCH(QString, correct);
    QFETCH(Verdict, verdict);
    // Through the file and the flow, as the quiz marks it.
    QuizFlow flow;
    // Only the correct answer goes through the file; the typed one is given to the flow directly,
    // so it is never narrowed to the code page.
    QCOMPARE(flow.open(testFile({{QStringLiteral("Вопрос?"), correct}})), 0);
    flow.start(QStringLiteral("Аня"));
    flow.setAnswer(typed);
    const QuizFlow::Result &result = flow.finish(false);
    // The result page, the score and the row agree.
    QCOMPARE(flow.review(0).verdict, verdict);
    // There is one question, so each count is 0 or 1. A NotMarked row gives marked 0, right 0 and
    // notMarked 1; a Wrong row gives 1, 0 and 0.
    QCOMPARE(result.marked, verdict == Verdict::NotMarked ? 0 : 1);
    QCOMPARE(result.right, verdict == Verdict::Right ? 1 : 0);
    QCOMPARE(result.notMarked, verdict == Verdict::NotMarked ? 1 : 0);
    // The attempt's file has its own enum for the outcome. It is derived here from the expected
    // verdict, so that the two cannot drift apart unnoticed.
    const Decision decision = verdict == Verdict::Right ? Decision::Right
        : verdict == Verdict::Wrong                     ? Decision::Wrong
                                                        : Decision::NotMarked;
    QCOMPARE(flow.attempt().questions.at(0).decision, decision);
}

void QuizCoreTest::decodesThroughTheStoreTable()
{
    // Byte 0x98 is the one that Windows-1251 leaves unassigned. It must come back as U+FFFD, not
    // vanish, so that the text keeps one character for each byte. The length is given so that the
    // view takes exactly the four bytes.
    QCOMPARE(fromCodePage(std::string_view("\xB8\xA8\x98\xE0", 4)), QString::fromUtf8("ёЁ\uFFFDа"));
}

void QuizCoreTest::blankQuestionsAreNotAskedAndNumberedByRecord()
{
    QuizFlow flow;
    // The blank questions are of three kinds: space and tab, empty, and a lone no-break space.
    // Some have an answer all the same, which does not make them asked.
    QCOMPARE(flow.open(testFile({{QStringLiteral(" \t"), QStringLiteral("скрыт")},
                                 {QStringLiteral("Первый?"), QStringLiteral("1")},
                                 {QString(), QString()},
                                 {QStringLiteral("Второй?"), QStringLiteral("2")},
                                 {QStringLiteral("\u00A0"), QStringLiteral("3")},
                                 {QStringLiteral("Третий?"), QStringLiteral("3")},
                                 {QString(), QStringLiteral("4")}})),
             0);
    QCOMPARE(flow.entryCount(), 7);
    QCOMPARE(flow.questionCount(), 3);
    flow.start(QStringLiteral("Аня"));
    QStringList asked;
    do {
        asked << flow.questionText();
        // The size after the append is the question's place among those asked: 1, 2, 3. These are
        // also the correct answers of records 2, 4 and 6, so all three come out right.
        flow.setAnswer(QString::number(asked.size()));
    } while (flow.next());
    QCOMPARE(asked, QStringList({"Первый?", "Второй?", "Третий?"}));
    flow.finish(false);
    QCOMPARE(flow.review(0).record, 2);
    QCOMPARE(flow.review(1).record, 4);
    QCOMPARE(flow.review(2).record, 6);
    const Attempt attempt = flow.attempt();
    QCOMPARE(attempt.questions.size(), 3U);
    for (std::size_t i = 0; i < 3; ++i) {
        // Records are numbered from 1 with the blank ones counted: i = 0, 1, 2 gives records 2, 4,
        // 6.
        QCOMPARE(attempt.questions[i].record, std::int64_t(2 * i + 2));
        QCOMPARE(attempt.questions[i].answer, QString::number(i + 1));
    }
    QCOMPARE(attempt.right, 3);
    // Three right of three marked is 100 percent, hence the mark 5. The four blank questions take
    // no part in it.
    QCOMPARE(attempt.mark, 5);
}

void QuizCoreTest::askedQuestionsAreTheNonBlankOnesAcrossBlocks()
{
    // Runs of blank questions of every length, over several of the
    // reader's blocks, the file's first and last records among them.
    TextPairs pairs;
    QStringList expected;
    // A fixed seed makes the same file at every run, so a failure can be repeated.
    std::mt19937 random(3);
    for (int i = 0; i < 1000; ++i) {
        // Blocks of 50 records with (i / 50) % 3 == 1 are blank throughout: 50 to 99, 200 to 249
        // and so on. Elsewhere about a quarter are blank by chance. The random number is drawn
        // only when the earlier conditions fail, so changing their order changes the whole file.
        const bool blank = i == 0 || i == 999 || (i / 50) % 3 == 1 || random() % 4 == 0;
        // A blank question has 0, 1 or 2 spaces, so both the empty text and the one of spaces
        // alone occur.
        const QString question = blank ? QString(random() % 3, u' ') : QStringLiteral("q%1").arg(i);
        pairs.append({question, QStringLiteral("a%1").arg(i)});
        if (!blank)
            expected << question;
    }
    QuizFlow flow;
    QCOMPARE(flow.open(testFile(pairs)), 0);
    QCOMPARE(flow.questionCount(), expected.size());
    flow.start(QStringLiteral("Аня"));
    QStringList asked;
    do
        asked << flow.questionText();
    while (flow.next());
    QCOMPARE(asked, expected);
    // back() returns false at the first step, which ends the loop there. Going all the way back
    // also passes the blank runs in the other direction.
    while (flow.back()) { }
    QCOMPARE(flow.questionText(), expected.first());
    flow.finish(false);
    // Records count from 1 and the names from 0, so question "q0" would be record 1. Every 37th
    // step is enough to find a numbering that has slipped.
    for (int step = 0; step < expected.size(); step += 37)
        QCOMPARE(QStringLiteral("q%1").arg(flow.review(step).record - 1), expected.at(step));
}

void QuizCoreTest::goingBackKeepsTypedText()
{
    QuizFlow flow;
    QCOMPARE(flow.open(testFile({{"a?", "1"}, {"b?", "2"}, {"c?", "3"}})), 0);
    flow.start(QStringLiteral("Аня"));
    // At the first step there is nothing to go back to: back() returns false and the flow stays
    // where it is.
    QVERIFY(!flow.back());
    flow.setAnswer(QStringLiteral("один"));
    QVERIFY(flow.next());
    flow.setAnswer(QStringLiteral("два"));
    QVERIFY(flow.next());
    QVERIFY(flow.isLastStep());
    // next() at the last step returns false and does not move, which the back() below shows by
    // arriving at "b?" and not at "c?".
    QVERIFY(!flow.next());
    QVERIFY(flow.back());
    QCOMPARE(flow.questionText(), QStringLiteral("b?"));
    QCOMPARE(flow.answer(), QStringLiteral("два"));
    QVERIFY(flow.back());
    // Two steps back from "c?" is the first question. The text typed there was stored as the pupil
    // left it, although no keeper took part.
    QCOMPARE(flow.answer(), QStringLiteral("один"));
    QCOMPARE(flow.step(), 0);
}

void QuizCoreTest::unansweredCountsBlankAnswers()
{
    QuizFlow flow;
    QCOMPARE(flow.open(testFile({{"a?", "1"}, {"b?", "2"}, {"c?", "3"}, {"d?", ""}})), 0);
    flow.start(QStringLiteral("Аня"));
    // The question without a correct answer counts too: what matters here is whether the pupil has
    // typed something, not whether it will be marked.
    QCOMPARE(flow.unansweredCount(), 4);
    flow.setAnswer(QStringLiteral("1"));
    flow.next();
    flow.setAnswer(QStringLiteral("   "));
    flow.next();
    flow.setAnswer(QStringLiteral("x"));
    flow.setAnswer(QString());
    // Only the first answer counts. The second is spaces, the third was typed and then emptied,
    // and the fourth was never reached, which leaves 4 - 1 = 3.
    QCOMPARE(flow.unansweredCount(), 3);
}

void QuizCoreTest::marks_data()
{
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("thresholds");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("mark");

    QTest::newRow("all right") << 20 << 20 << "" << 100 << 5;
    // 18 of 20 is exactly 90, and the threshold itself belongs to the better mark.
    QTest::newRow("90 % is a 5") << 18 << 20 << "" << 90 << 5;
    // 179 of 200 is 89.5. The percent is rounded down: to the nearest it would show 90 beside a
    // mark of 4, or turn the mark into a 5.
    QTest::newRow("89.5 % is a 4, shown as 89") << 179 << 200 << "" << 89 << 4;
    QTest::newRow("75 % is a 4") << 3 << 4 << "" << 75 << 4;
    // 749 of 1000 is 74.9, just under the threshold of a 4. Rounding down keeps the shown 74 in
    // step with the mark 3.
    QTest::newRow("74.9 % is a 3") << 749 << 1000 << "" << 74 << 3;
    QTest::newRow("50 % is a 3") << 1 << 2 << "" << 50 << 3;
    QTest::newRow("2 of 3 floors to 66") << 2 << 3 << "" << 66 << 3;
    QTest::newRow("49 % is a 2") << 49 << 100 << "" << 49 << 2;
    QTest::newRow("none right is a 2") << 0 << 3 << "" << 0 << 2;
    QTest::newRow("own thresholds: 80 % is a 5") << 4 << 5 << "80,60,40" << 80 << 5;
    // With 0 as the threshold of a 3, even no right answer reaches it, so a 2 is never given.
    QTest::newRow("own thresholds: 0 gives a 3 always") << 0 << 5 << "100,50,0" << 0 << 3;
}

void QuizCoreTest::marks()
{
    QFETCH(int, right);
    QFETCH(int, total);
    QFETCH(QString, thresholds);
    QFETCH(int, percent);
    QFETCH(int, mark);
    QuizOptions options;
    // An empty text leaves the options' default thresholds, which the rows above take to be 90, 75
    // and 50.
    if (!thresholds.isEmpty())
        QVERIFY(parseThresholds(thresholds, options.thresholds));
    TextPairs pairs;
    for (int i = 0; i < total; ++i)
        pairs.append({QStringLiteral("q%1").arg(i), QStringLiteral("a%1").arg(i)});
    QuizFlow flow(options);
    QCOMPARE(flow.open(testFile(pairs)), 0);
    flow.start(QStringLiteral("Аня"));
    // The first answers are right and the rest wrong. "A3" against the stored "a3" also relies on
    // case being ignored. The next() after the last answer returns false and changes nothing.
    for (int i = 0; i < total; ++i, flow.next())
        flow.setAnswer(i < right ? QStringLiteral("A%1").arg(i) : QStringLiteral("нет"));
    const QuizFlow::Result &result = flow.finish(false);
    QCOMPARE(result.right, right);
    QCOMPARE(result.marked, total);
    QCOMPARE(result.percent, percent);
    QCOMPARE(result.mark, mark);
    // The attempt's file says the same.
    const Attempt attempt = flow.attempt();
    QCOMPARE(attempt.right, right);
    QCOMPARE(attempt.percent, percent);
    QCOMPARE(attempt.mark, mark);
    QCOMPARE(attempt.thresholds, options.thresholds);
}

void QuizCoreTest::nothingToMarkLeavesPercentAndMarkEmpty()
{
    QuizFlow flow;
    // One correct answer is empty and the other a space; both leave their question unmarked.
    QCOMPARE(flow.open(testFile({{"Опишите осень.", ""}, {"Что такое дружба?", " "}})), 0);
    flow.start(QStringLiteral("Аня"));
    flow.setAnswer(QStringLiteral("Листья падают"));
    const QuizFlow::Result &result = flow.finish(false);
    QCOMPARE(result.marked, 0);
    QCOMPARE(result.notMarked, 2);
    // With nothing marked there is no percent to divide out. The result says so with -1 and 0, the
    // attempt with two empty optionals, so code that reads either must not take the values for a
    // real score.
    QCOMPARE(result.percent, -1);
    QCOMPARE(result.mark, 0);
    const Attempt attempt = flow.attempt();
    QVERIFY(!attempt.percent && !attempt.mark);
    QCOMPARE(attempt.questions.at(0).answer, QStringLiteral("Листья падают"));
    // The pupil never reached this question, yet its decision is NotMarked and not Wrong: the
    // missing correct answer decides first.
    QCOMPARE(attempt.questions.at(1).decision, Decision::NotMarked);
}

void QuizCoreTest::shuffledOrderListsResultsInTestOrder()
{
    TextPairs pairs;
    for (int i = 1; i <= 30; ++i)
        pairs.append({QStringLiteral("q%1").arg(i), QStringLiteral("a%1").arg(i)});
    QuizOptions options;
    options.shuffle = true;
    QuizFlow flow(options);
    QCOMPARE(flow.open(testFile(pairs)), 0);
    flow.start(QStringLiteral("Аня"), 7);
    QStringList asked;
    do {
        const QString question = flow.questionText();
        asked << question;
        // Answer each question right: its answer is its own number.
        flow.setAnswer(QStringLiteral("a") + question.mid(1));
    } while (flow.next());
    QStringList sorted = asked;
    // The numbers are compared, not the texts, as a text sort would put "q10" before "q2".
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return a.mid(1).toInt() < b.mid(1).toInt(); });
    QCOMPARE(sorted.size(), 30);
    QCOMPARE(sorted.first(), QStringLiteral("q1"));
    QCOMPARE(sorted.last(), QStringLiteral("q30"));
    // A set of 30 shows that no question was asked twice and so none was left out.
    QCOMPARE(QSet<QString>(asked.begin(), asked.end()).size(), 30);
    QVERIFY2(asked != sorted, "a shuffled order is the test's own");
    QCOMPARE(flow.finish(false).right, 30);
    // The attempt lists the answers by the test's own numbers, in its order.
    const Attempt attempt = flow.attempt();
    // However the questions were asked, entry i of the attempt is record i + 1 with the answer
    // typed for that record. Readers of the file need not know the order of asking.
    for (std::size_t i = 0; i < attempt.questions.size(); ++i) {
        QCOMPARE(attempt.questions[i].record, std::int64_t(i + 1));
        QCOMPARE(attempt.questions[i].answer, QStringLiteral("a%1").arg(i + 1));
    }
    // The review follows the order the pupil was asked in.
    QCOMPARE(flow.review(0).question, asked.first());
}

void QuizCoreTest::tornTailUsesWholeRecords()
{
    QuizFlow flow;
    // The tail of 100 bytes is shorter than a record. Taken for one, its x's would make a third
    // question that is not blank, so the count of 2 below would fail.
    QCOMPARE(flow.open(testFile({{"a?", "1"}, {"b?", "2"}}, QByteArray(100, 'x'))), 0);
    QCOMPARE(flow.questionCount(), 2);
    QCOMPARE(flow.trailingBytes(), 100);
}

void QuizCoreTest::openFailuresGiveTheirReason_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error");
    // The errors are errno values, as open() returns them: a missing file, a folder, and something
    // that is neither file nor folder.
    QTest::newRow("missing") << "nothing-here" << ENOENT;
    QTest::newRow("a folder") << "." << EISDIR;
    QTest::newRow("a device") << "/dev/null" << EINVAL;
}

void QuizCoreTest::openFailuresGiveTheirReason()
{
    QFETCH(QString, name);
    QFETCH(int, error);
    QuizFlow flow;
    // The device's path is absolute and used as it is. The other names are taken inside the test's
    // folder, where "." is that folder itself.
    QCOMPARE(flow.open(name.startsWith(u'/') ? name : m_dir->filePath(name)), error);
    // After a failed open there is no test, so even a good name must not be able to start an
    // attempt.
    QVERIFY(!flow.canStart(QStringLiteral("Аня")));
}

void QuizCoreTest::startNeedsANameAndAQuestion()
{
    QuizFlow flow;
    // A test with blank questions alone opens without an error. It is canStart() that refuses it,
    // so callers cannot rely on open() returning 0.
    QCOMPARE(flow.open(testFile({{"  ", "1"}, {"", "2"}})), 0);
    QCOMPARE(flow.questionCount(), 0);
    QVERIFY(!flow.canStart(QStringLiteral("Аня")));
    // The same flow opens a second test: the empty first one leaves nothing behind that would keep
    // it from starting.
    QCOMPARE(flow.open(testFile({{"a?", "1"}})), 0);
    QVERIFY(!flow.canStart(QStringLiteral(" \t ")));
    QVERIFY(flow.canStart(QStringLiteral(" Аня ")));
    flow.start(QStringLiteral(" Аня "));
    // The name is kept without its outer spaces.
    QCOMPARE(flow.pupil(), QStringLiteral("Аня"));
}

void QuizCoreTest::nextPupilForgetsEverything()
{
    QuizFlow flow;
    QCOMPARE(flow.open(testFile({{"a?", "1"}, {"b?", "2"}})), 0);
    flow.start(QStringLiteral("Аня"));
    flow.setAnswer(QStringLiteral("1"));
    flow.next();
    flow.finish(false);
    // reset() returns an errno value as open() does, since it looks at the test's file again; a
    // caller has to check it before the next pupil starts.
    QCOMPARE(flow.reset(), 0);
    QVERIFY(!flow.isFinished());
    QVERIFY(flow.pupil().isEmpty());
    // An empty id marks an attempt that does not exist. Without this check the next pupil could
    // carry on under the first one's id.
    QVERIFY(flow.attempt().id.isEmpty());
    flow.start(QStringLiteral("Боря"));
    QCOMPARE(flow.step(), 0);
    QCOMPARE(flow.answer(), QString());
    QCOMPARE(flow.unansweredCount(), 2);
}

namespace {

// Records of a test, each its question's and answer's bytes in the code page
// as the store writes them.
QByteArray rawRecords(const std::vector<std::pair<std::string, std::string>> &records)
{
    // These records are built from bytes and not from text, so that a test can choose exactly
    // which bytes fill a field, control characters included.
    QByteArray bytes;
    bytes.reserve(qsizetype(records.size() * TestEntrySize));
    for (const auto &[question, answer] : records) {
        // The entry starts as zeros, so what a short text does not fill is no leftover of the
        // record before it.
        TTestEntry entry {};
        storeText(entry.Question, question);
        storeText(entry.Answer, answer);
        bytes.append(reinterpret_cast<const char *>(&entry), qsizetype(sizeof entry));
    }
    return bytes;
}

} // namespace

void QuizCoreTest::aTestAsLargeAsAnAttemptHoldsIsSatAndOneMoreIsRefused_data()
{
    // Each row: a record's question and answer bytes, every how many records
    // one is blank (0: none), and whether the copy is held in memory.
    QTest::addColumn<QByteArray>("question");
    QTest::addColumn<QByteArray>("correct");
    QTest::addColumn<int>("blankEvery");
    QTest::addColumn<bool>("inMemory");
    // 255 bytes of text become 510 in the attempt's UTF-8 file. The question and the correct
    // answer are both this long.
    const QByteArray cyrillic = QByteArray(255, '\xE0'); // а: two bytes in UTF-8
    QByteArray escaped; // \u0001, \" and \\ in JSON: six and two bytes
    // 85 rounds of three bytes make 255 again, but each round takes 6 + 2 + 2 = 10 bytes in JSON.
    // The field grows to 850 bytes, so far fewer questions fit than in the Cyrillic row.
    for (int i = 0; i < 85; ++i)
        escaped += QByteArray("\x01\"\\");
    QTest::newRow("Cyrillic, in a file") << cyrillic << cyrillic << 0 << false;
    QTest::newRow("escaped texts, in memory") << escaped << escaped << 0 << true;
    // Short texts leave most of a question's room to the pupil's answer. The blank records show
    // that the limit goes by questions asked, not by records.
    QTest::newRow("short texts and blank records") << QByteArray("2+2?") << QByteArray("4") << 3 << false;
}

void QuizCoreTest::aTestAsLargeAsAnAttemptHoldsIsSatAndOneMoreIsRefused()
{
    QFETCH(QByteArray, question);
    QFETCH(QByteArray, correct);
    QFETCH(int, blankEvery);
    QFETCH(bool, inMemory);
    const auto records = [&](std::int64_t questions) {
        std::vector<std::pair<std::string, std::string>> made;
        // The count goes up for asked questions only, so the file may have more records than asked
        // for. With blankEvery 3, records 1, 4, 7 and so on, counted from 0, are blank: two
        // questions then take three records.
        for (std::int64_t asked = 0; asked < questions;) {
            const bool blank = blankEvery > 0 && made.size() % std::size_t(blankEvery) == 1;
            made.emplace_back(blank ? std::string(" ") : question.toStdString(), correct.toStdString());
            asked += blank ? 0 : 1;
        }
        return rawRecords(made);
    };
    TestCopy::Holding holding;
    holding.folder = m_dir->filePath(QStringLiteral("cache"));
    // The limit of 1 GiB is far above these tests' sizes, which keeps the copy in memory.
    // Otherwise the default limit stands, and the check of isInFile() below expects a file.
    if (inMemory)
        holding.inMemoryUpTo = std::int64_t(1) << 30;
    const QString test = m_dir->filePath(QStringLiteral("test"));
    const QByteArray folder = QFile::encodeName(m_dir->filePath(QStringLiteral("test.results")));

    // More than any attempt holds: refused, saying how many would fit.
    const QByteArray large = records(40000);
    QVERIFY(writeFile(test, large));
    QuizFlow flow;
    flow.setHolding(holding);
    QCOMPARE(flow.open(test), EFBIG);
    // Refused entries are counted as records with the blank ones among them: 40000 questions of
    // the third row are 60000 records.
    QCOMPARE(flow.refusedEntries(), large.size() / qsizetype(TestEntrySize));
    // The number is not written down in the test but taken from the refusal, and the two files
    // below are built from it. A change of the limit or of the file's format then needs no change
    // here.
    const std::int64_t fitting = flow.fittingQuestions();
    // The bounds rule out -1 and any number so small or so large that the checks below would mean
    // nothing.
    QVERIFY2(fitting > 1000 && fitting < 40000, qPrintable(QString::number(fitting)));
    QVERIFY(!flow.canStart(QStringLiteral("Аня")));

    // One question more than fits: refused, and nothing is written.
    QVERIFY(writeFile(test, records(fitting + 1)));
    QCOMPARE(flow.open(test), EFBIG);
    // A test one question too long names the same number as the huge one: it depends on the texts,
    // not on how far the file is over.
    QCOMPARE(flow.fittingQuestions(), fitting);
    QVERIFY(!flow.canStart(QStringLiteral("Аня")));
    // start() is called although canStart() said no. It must leave the flow idle and without an
    // attempt.
    flow.start(QStringLiteral("Аня"));
    QVERIFY(!flow.isRunning());
    QVERIFY(flow.attempt().id.isEmpty());

    // As many as fit: sat with the longest answers of the costliest
    // characters and the longest name, and read back by the readers.
    QVERIFY(writeFile(test, records(fitting)));
    QCOMPARE(flow.open(test), 0);
    QCOMPARE(flow.questionCount(), fitting);
    // -1 stands for no refusal, so the number left by the refused opens is gone.
    QCOMPARE(flow.fittingQuestions(), -1);
    QCOMPARE(flow.testCopy().isInFile(), !inMemory);
    const QString pupil(QuizFlow::MaxPupilLength, QChar(u'\x02'));
    QVERIFY(flow.canStart(pupil));
    flow.start(pupil);
    const QString typed(MaxAnswerLength, QChar(u'\x03'));
    for (std::int64_t step = 0; step < fitting; ++step) {
        flow.setAnswer(typed);
        flow.next();
    }
    flow.finish(false);
    AttemptKeeper keeper(folder, QFile::encodeName(m_dir->filePath(QStringLiteral("unsent"))));
    // The keeper gets a function that makes the file's bytes, not a finished attempt, so the work
    // is done while the keeper is busy.
    keeper.keepMade(flow.attemptFileLater());
    // The file is close to the size limit, and QTRY_VERIFY's usual five seconds might not do for
    // it.
    QTRY_VERIFY_WITH_TIMEOUT(!keeper.status().busy, 60000);
    QCOMPARE(keeper.status().where, AttemptKeeper::Where::Folder);
    const qint64 size = QFileInfo(QFile::decodeName(keeper.status().path)).size();
    // Just under the limit: the bound turns away no test that would fit.
    QVERIFY2(size <= MaxAttemptBytes && size > MaxAttemptBytes - MaxAttemptBytes / 100,
             qPrintable(QString::number(size)));
    // The readers have a size limit of their own to respect. An attempt that was written but is
    // listed as unread would be lost to the teacher.
    const AttemptListing listing = readAttempts(folder);
    QCOMPARE(listing.unread.size(), 0U);
    QCOMPARE(listing.attempts.size(), 1U);
    const Attempt &kept = listing.attempts[0].attempt;
    QCOMPARE(kept.pupil, pupil);
    QCOMPARE(std::int64_t(kept.questions.size()), fitting);
    // The last question is the one a file cut short would lose.
    QCOMPARE(kept.questions.back().question, fromCodePage(question.toStdString()));
    QVERIFY(std::all_of(kept.questions.begin(), kept.questions.end(),
                        [&](const AttemptQuestion &q) { return q.answer == typed; }));
}

void QuizCoreTest::answersAndNamesAreCut()
{
    QuizFlow flow;
    QCOMPARE(flow.open(testFile({{"a?", "1"}})), 0);
    const QString name = QString(QuizFlow::MaxPupilLength, u'я') + u'ё';
    flow.start(u' ' + name);
    // The name is the longest allowed and one letter more, behind a space. The space is trimmed
    // before the cut: the other way round it would take a place and cost the name one more letter.
    QCOMPARE(flow.pupil(), name.chopped(1));
    const QString typed = QString(MaxAnswerLength, u'ю') + QStringLiteral("...");
    flow.setAnswer(typed);
    // The cut is made when the answer is set, so the window, the flow and the attempt's file show
    // the same text.
    QCOMPARE(flow.answer(), typed.left(MaxAnswerLength));
    flow.finish(false);
    QCOMPARE(flow.attempt().questions.at(0).answer, typed.left(MaxAnswerLength));
}

void QuizCoreTest::finishedAttemptFile_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("correct");
    QTest::addColumn<Decision>("decision");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("marked");
    // The typed text has outer spaces and small letters, and the file must keep it as typed: the
    // folding is for the comparison alone.
    QTest::newRow("right") << "  москва "
                           << "Москва" << Decision::Right << 1 << 1;
    QTest::newRow("wrong") << "Киев"
                           << "Москва" << Decision::Wrong << 0 << 1;
    // An open question is neither right nor marked, so this row's attempt has no percent.
    QTest::newRow("open") << "Листья падают"
                          << "" << Decision::NotMarked << 0 << 0;
}

void QuizCoreTest::finishedAttemptFile()
{
    QFETCH(QString, typed);
    QFETCH(QString, correct);
    QFETCH(Decision, decision);
    QFETCH(int, right);
    QFETCH(int, marked);
    // The second record has a blank question with an answer. The attempt must list one question,
    // not two.
    const QString test = testFile({{QStringLiteral("Столица?"), correct}, {QString(), QStringLiteral("x")}});
    QuizFlow flow;
    QCOMPARE(flow.open(test), 0);
    flow.start(QStringLiteral("Аня Петрова"));
    flow.setAnswer(typed);
    flow.finish(false);
    // Nothing makes this folder beforehand. Keeping the first attempt makes it, unlike a folder
    // that was seen and then went away.
    const QByteArray folder = QFile::encodeName(m_dir->filePath(QStringLiteral("test.results")));
    AttemptKeeper keeper(folder, QFile::encodeName(m_dir->filePath(QStringLiteral("unsent"))));
    keeper.keep(flow.attempt());
    QTRY_VERIFY(!keeper.status().busy);
    QCOMPARE(keeper.status().where, AttemptKeeper::Where::Folder);

    const AttemptListing listing = readAttempts(folder);
    QCOMPARE(listing.unread.size(), 0U);
    QCOMPARE(listing.attempts.size(), 1U);
    const Attempt &kept = listing.attempts[0].attempt;
    // The path in the status is the very file that the listing found, so a message that shows it
    // leads to the attempt.
    QCOMPARE(QByteArray(folder + '/' + listing.attempts[0].name), keeper.status().path);
    QCOMPARE(kept.state, Attempt::State::Finished);
    // The sum is the raw digest of the file's bytes, not its hex text, and covers the blank record
    // as well.
    QCOMPARE(kept.testSha256, QCryptographicHash::hash(fileContents(test), QCryptographicHash::Sha256));
    QCOMPARE(kept.testName, QStringLiteral("test"));
    QCOMPARE(kept.pupil, QStringLiteral("Аня Петрова"));
    QVERIFY(kept.finished.isValid() && kept.started <= kept.finished);
    QCOMPARE(kept.questions.size(), 1U);
    QCOMPARE(kept.questions[0], (AttemptQuestion {1, QStringLiteral("Столица?"), correct, typed, decision}));
    QCOMPARE(kept.right, right);
    QCOMPARE(kept.marked, marked);
    // The percent is an optional: it is absent when nothing was marked, which is not the same as
    // 0.
    QCOMPARE(kept.percent.has_value(), marked > 0);
}

void QuizCoreTest::inProgressFileAfterEachNext()
{
    QuizFlow flow;
    QCOMPARE(flow.open(testFile({{"a?", "1"}, {"b?", "2"}, {"c?", "3"}})), 0);
    flow.start(QStringLiteral("Аня"));
    const QByteArray folder = QFile::encodeName(m_dir->filePath(QStringLiteral("results")));
    AttemptKeeper keeper(folder, QFile::encodeName(m_dir->filePath(QStringLiteral("unsent"))));
    const QStringList answers {QStringLiteral("1"), QStringLiteral("два"), QString()};
    for (int step = 0; step < 3; ++step) {
        flow.setAnswer(answers[step]);
        flow.next();
        keeper.keep(flow.attempt());
        QTRY_VERIFY(!keeper.status().busy);
        const AttemptListing listing = readAttempts(folder);
        // Each keeping replaces the file of the one before. Three keepings of one attempt must
        // never be read as three attempts.
        QCOMPARE(listing.attempts.size(), 1U);
        const Attempt &kept = listing.attempts[0].attempt;
        QCOMPARE(kept.state, Attempt::State::InProgress);
        QVERIFY(listing.attempts[0].name.endsWith(".inprogress.json"));
        // current is a record number from 1. After the first answer it is 2, then 3, and after the
        // last it stays 3, because next() does not move from there.
        QCOMPARE(kept.current, std::min(step + 2, 3));
        // The file lists all the questions from the start, the ones not reached yet with an empty
        // answer.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(kept.questions[std::size_t(i)].answer, i <= step ? answers[i] : QString());
    }
    flow.finish(false);
    keeper.keep(flow.attempt());
    QTRY_VERIFY(!keeper.status().busy);
    // The finished file replaces the one in progress.
    const QStringList names = QDir(QFile::decodeName(folder)).entryList(QDir::Files);
    // The files are counted here and not the attempts, so a file in progress left beside the
    // finished one would show.
    QCOMPARE(names.size(), 1);
    QVERIFY(!names[0].contains(QStringLiteral("inprogress")));
}

void QuizCoreTest::goingOnKeepsAnswersPlaceAndTime()
{
    QuizOptions options;
    options.timeLimit = std::chrono::minutes(10);
    // The blank second record sets record numbers and steps apart: "c?" is record 4 but step 2.
    const QString test = testFile({{"a?", "1"}, {"", ""}, {"b?", "2"}, {"c?", "3"}});
    QuizFlow first(options);
    QCOMPARE(first.open(test), 0);
    first.start(QStringLiteral("Аня"));
    first.setAnswer(QStringLiteral("1"));
    first.next();
    first.setAnswer(QStringLiteral("2"));
    first.next();
    Attempt left = first.attempt();
    // The place is kept as a record number, not as a step. A step would mean another question
    // under a shuffled order.
    QCOMPARE(left.current, 4);
    left.seconds = 240; // taken before the computer froze

    QuizFlow second(options);
    QCOMPARE(second.open(test), 0);
    QVERIFY(second.resume(left));
    QCOMPARE(second.step(), 2);
    QCOMPARE(second.questionText(), QStringLiteral("c?"));
    // "a?" and "b?" have their answers back, and only "c?" is open.
    QCOMPARE(second.unansweredCount(), 1);
    QVERIFY(second.back());
    QCOMPARE(second.answer(), QStringLiteral("2"));
    // Six of the ten minutes are left.
    QVERIFY(second.timeLeft() <= std::chrono::minutes(6));
    // The lower bound leaves a minute for a slow machine. It still fails if the time taken before
    // were counted twice, which would leave two minutes.
    QVERIFY(second.timeLeft() > std::chrono::minutes(5));
    second.setAnswer(QStringLiteral("2"));
    QCOMPARE(second.finish(false).right, 2);
    const Attempt done = second.attempt();
    // The same id and start time make it the same attempt going on, not a second one of the same
    // pupil.
    QCOMPARE(done.id, left.id);
    QCOMPARE(done.started, left.started);
    QVERIFY(done.seconds >= 240);

    // Shuffled, it goes on at the same question too.
    options.shuffle = true;
    QuizFlow shuffled(options);
    QCOMPARE(shuffled.open(test), 0);
    // The order of asking is a new one, so the place has to be found again from the record number
    // in the attempt.
    QVERIFY(shuffled.resume(left, 5));
    QCOMPARE(shuffled.questionText(), QStringLiteral("c?"));
}

void QuizCoreTest::goingOnIsRefusedForOtherBytes()
{
    QuizFlow first;
    QCOMPARE(first.open(testFile({{"a?", "1"}, {"b?", "2"}})), 0);
    first.start(QStringLiteral("Аня"));
    const Attempt left = first.attempt();
    QuizFlow changed;
    // The same path now holds a test that differs in one correct answer. The questions and the
    // size are the same, so only the sum of the bytes can tell.
    QCOMPARE(changed.open(testFile({{"a?", "1"}, {"b?", "3"}})), 0);
    // A refused resume leaves the flow idle and the test open, and the pupil can begin anew.
    QVERIFY(!changed.resume(left));
    QVERIFY(!changed.isRunning());
    QVERIFY(changed.canStart(QStringLiteral("Аня")));
}

void QuizCoreTest::theTestIsReadOnceAtOpen()
{
    const QString test = testFile({{"a?", "1"}, {"b?", "2"}});
    const QByteArray before = fileContents(test);
    QuizFlow flow;
    QCOMPARE(flow.open(test), 0);
    flow.start(QStringLiteral("Аня"));
    // The teacher changes the test on the share during the lesson.
    testFile({{"x?", "9"}});
    // The first question was already on show, but "b?" below had not been asked when the file
    // changed. It must come from what open() read.
    QCOMPARE(flow.questionText(), QStringLiteral("a?"));
    flow.setAnswer(QStringLiteral("1"));
    flow.next();
    QCOMPARE(flow.questionText(), QStringLiteral("b?"));
    flow.setAnswer(QStringLiteral("2"));
    QCOMPARE(flow.finish(false).right, 2);
    const Attempt attempt = flow.attempt();
    // The sum in the attempt names the bytes that the pupil was asked from, not those now in the
    // file.
    QCOMPARE(attempt.testSha256, QCryptographicHash::hash(before, QCryptographicHash::Sha256));
    QCOMPARE(attempt.questions.at(1).question, QStringLiteral("b?"));
    QCOMPARE(flow.review(1).correct, QStringLiteral("2"));
    // The teacher's new version is still in place: the quiz has not put its own copy back.
    QCOMPARE(fileContents(test), encodedRecords({{"x?", "9"}}));
}

namespace {

// A test of 40 entries, one of them blank, each version its own: its
// questions and answers name the version.
TextPairs version(char name, int blank)
{
    // Records have a fixed size, so two versions are equally long whatever their names and blanks.
    // The correct answer is the question without its question mark: "a5?" has "a5".
    TextPairs pairs;
    for (int i = 0; i < 40; ++i)
        pairs.append({i == blank ? QString() : QStringLiteral("%1%2?").arg(QLatin1Char(name)).arg(i),
                      QStringLiteral("%1%2").arg(QLatin1Char(name)).arg(i)});
    return pairs;
}

QByteArray sha256Of(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// Replaces the file at path with bytes: in place, as the entry window's
// start rewrites a test, or by a rename over it, as an editor's save does.
bool changeTest(const QString &path, const QByteArray &bytes, bool inPlace)
{
    // A rewrite in place keeps the same file, and whoever has it open sees the new bytes. The
    // rename below puts another file under the name, and an open one stays with the old bytes. A
    // copy has to withstand both.
    if (inPlace)
        return writeFile(path, bytes);
    // The new file is made beside the old one, as a rename works only within one file system.
    const QString next = path + QStringLiteral(".next");
    return writeFile(next, bytes) && ::rename(QFile::encodeName(next), QFile::encodeName(path)) == 0;
}

} // namespace

void QuizCoreTest::aChangedTestLeavesTheAttemptAsRead_data()
{
    QTest::addColumn<bool>("inFile");
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("in memory, changed in place") << false << true;
    QTest::newRow("in memory, replaced by a rename") << false << false;
    QTest::newRow("in a file, changed in place") << true << true;
    QTest::newRow("in a file, replaced by a rename") << true << false;
}

void QuizCoreTest::aChangedTestLeavesTheAttemptAsRead()
{
    QFETCH(bool, inFile);
    QFETCH(bool, inPlace);
    const TextPairs asRead = version('a', 7);
    const QString test = testFile(asRead);
    const QByteArray bytes = fileContents(test);
    QuizFlow flow;
    // Over the limit, a test this small is held as a large one is.
    flow.setHolding({inFile ? 0 : bytes.size(), m_dir->filePath(QStringLiteral("cache"))});
    QCOMPARE(flow.open(test), 0);
    // The limit is inclusive: a test of exactly that size is still held in memory. A limit of 0
    // sends it to a file in the cache folder.
    QCOMPARE(flow.testCopy().isInFile(), inFile);
    QCOMPARE(flow.questionCount(), 39);
    flow.start(QStringLiteral("Аня"));
    QStringList asked;
    for (int step = 0; step < 39; ++step) {
        if (step == 20) {
            // The same size, another blank: a copy that still read the file
            // would ask and number other questions.
            QVERIFY(changeTest(test, encodedRecords(version('b', 30)), inPlace));
            // The answers so far, as they are kept after each one.
            const Attempt kept = flow.attempt();
            QCOMPARE(kept.testSha256, sha256Of(bytes));
            // The attempt lists asked questions only. With entry 7 blank, places 0 to 6 are a0 to
            // a6 and place 19 is a20. Read from the changed file it would be b19.
            QCOMPARE(kept.questions.at(19).question, QStringLiteral("a20?"));
        }
        const QString question = flow.questionText();
        asked << question;
        // Right by the version read: its answer is its question's.
        flow.setAnswer(question.chopped(1));
        flow.next();
    }
    QStringList expected;
    for (const auto &pair : asRead)
        if (!pair.first.isEmpty())
            expected << pair.first;
    QCOMPARE(asked, expected);
    // All 39 are right only if the correct answers, too, come from the version read at open():
    // those of the other version begin with b.
    QCOMPARE(flow.finish(false).right, 39);
    const Attempt attempt = flow.attempt();
    QCOMPARE(attempt.testSha256, sha256Of(bytes));
    QCOMPARE(attempt.questions.size(), 39U);
    for (std::size_t i = 0; i < attempt.questions.size(); ++i) {
        // i = 6 is record 7, the last before the blank one. i = 7 is record 9, since record 8 is
        // the blank entry 7. The lists count from 0, hence the record - 1 below.
        const std::int64_t record = std::int64_t(i) + (i >= 7 ? 2 : 1);
        QCOMPARE(attempt.questions[i].record, record);
        QCOMPARE(attempt.questions[i].question, asRead.at(record - 1).first);
        QCOMPARE(attempt.questions[i].correct, asRead.at(record - 1).second);
    }
    // Step 38 is the last of 39, and one blank before it makes it entry 39.
    QCOMPARE(flow.review(38).correct, QStringLiteral("a39"));
    // The quiz never wrote the test.
    QCOMPARE(fileContents(test), encodedRecords(version('b', 30)));
}

void QuizCoreTest::openingAgainReadsAChangedTest()
{
    // Tests whose times are some seconds old, as a test is by the lesson:
    // only then may an unchanged one keep its copy.
    const QStringList names {QStringLiteral("unchanged"), QStringLiteral("in place"), QStringLiteral("renamed")};
    for (const QString &name : names)
        QVERIFY(writeFile(m_dir->filePath(name), encodedRecords(version('a', 0))));
    // The three files are written first and share one wait.
    QTest::qSleep(2500);
    for (const QString &name : names) {
        const QString test = m_dir->filePath(name);
        QuizFlow flow;
        flow.setHolding({0, m_dir->filePath(QStringLiteral("cache"))});
        QCOMPARE(flow.open(test), 0);
        // A file whose times are too fresh could change again without the times showing it, so its
        // copy would not count as current. The wait above is what makes this check hold.
        QVERIFY2(flow.testCopy().isCurrent(test), qPrintable(name));
        const QByteArray before = flow.testSha256();
        // Both versions have the same size, so the change has to be noticed by something other
        // than the length.
        if (name != names[0])
            QVERIFY(changeTest(test, encodedRecords(version('b', 0)), name == names[1]));
        QCOMPARE(flow.testCopy().isCurrent(test), name == names[0]);
        QCOMPARE(flow.open(test), 0);
        // The sum is compared with the file as it is now. This holds for the unchanged test as
        // well, whether its copy was kept or read again.
        QCOMPARE(flow.testSha256(), sha256Of(fileContents(test)));
        QCOMPARE(flow.testSha256() == before, name == names[0]);
        flow.start(QStringLiteral("Аня"));
        // Entry 0 is blank in both versions, so the first question asked is number 1.
        QCOMPARE(flow.questionText(), name == names[0] ? QStringLiteral("a1?") : QStringLiteral("b1?"));
    }
}

void QuizCoreTest::anAttemptMadeLaterIsAsItStoodWhenAsked_data()
{
    QTest::addColumn<bool>("inFile");
    QTest::addColumn<bool>("finished");
    QTest::newRow("in progress, in memory") << false << false;
    QTest::newRow("in progress, in a file") << true << false;
    QTest::newRow("finished, in a file") << true << true;
}

void QuizCoreTest::anAttemptMadeLaterIsAsItStoodWhenAsked()
{
    QFETCH(bool, inFile);
    QFETCH(bool, finished);
    const QString test = testFile(version('a', 3));
    QuizFlow flow;
    flow.setHolding({inFile ? 0 : 1 << 20, m_dir->filePath(QStringLiteral("cache"))});
    QCOMPARE(flow.open(test), 0);
    flow.start(QStringLiteral("Аня"));
    // The first answer is right and the second wrong, which lets the checks at the end tell the
    // two apart.
    flow.setAnswer(QStringLiteral("a0"));
    flow.next();
    flow.setAnswer(QStringLiteral("нет"));
    flow.next();
    if (finished)
        flow.finish(false);
    // The attempt made at once is the pattern. The function taken right after it must give the
    // same one later, whatever happens to the flow in between.
    const Attempt asked = flow.attempt();
    const std::function<Attempt()> later = flow.attemptLater();
    // Then the pupil goes on, and the next pupil's test is another.
    flow.setAnswer(QStringLiteral("a2"));
    flow.next();
    QVERIFY(changeTest(test, encodedRecords(version('b', 9)), true));
    // reset() reads the changed test, as the sum below shows. The function taken before must
    // therefore hold on to the former copy and not reach for the flow's present one.
    QCOMPARE(flow.reset(), 0);
    QCOMPARE(flow.testSha256(), sha256Of(encodedRecords(version('b', 9))));
    // Made on the keeper's worker thread.
    Attempt made;
    // The function runs on another thread and the main thread reads its result only after the
    // join, so the two never touch made at once.
    std::thread worker([&] { made = later(); });
    worker.join();
    // Asked a moment before, the time taken may be a second less.
    QVERIFY(made.seconds - asked.seconds <= 1 && made.seconds >= asked.seconds);
    made.seconds = asked.seconds;
    QCOMPARE(made, asked);
    QCOMPARE(made.questions.size(), 39U);
    QCOMPARE(made.questions.at(2).question, QStringLiteral("a2?"));
    QCOMPARE(made.questions.at(1).answer, QStringLiteral("нет"));
    // "a2" was typed after the attempt was asked for, so it must not be in it.
    QVERIFY(made.questions.at(2).answer.isEmpty());
    // Only "a0" is right. An attempt in progress has its score too, not just a finished one.
    QCOMPARE(made.right, 1);
}

void QuizCoreTest::aCopyTheCacheCannotTakeIsHeldInMemory_data()
{
    QTest::addColumn<QString>("cache");
    QTest::addColumn<int>("error");
    QTest::newRow("a file where its folder would be") << "file" << ENOTDIR;
    // The two rows expect the same error, but in the first the disk really is too small, and in
    // the second the writes are made to fail.
    QTest::newRow("a full disk") << "tmpfs" << ENOSPC;
    QTest::newRow("writes failing") << "fuse" << ENOSPC;
}

void QuizCoreTest::aCopyTheCacheCannotTakeIsHeldInMemory()
{
    QFETCH(QString, cache);
    QFETCH(int, error);
    if (cache != u"file")
        REQUIRE_MOUNT(cache);
    const QString folder = m_dir->filePath(QStringLiteral("cache"));
    // One of the two is made at most, depending on the row. They are declared before the flow and
    // so destroyed after it, when its copy is gone.
    std::unique_ptr<TestSupport::Tmpfs> tmpfs;
    std::unique_ptr<TestSupport::FaultFs> fuse;
    if (cache == u"file") {
        QVERIFY(writeFile(folder, "not a folder"));
    } else if (cache == u"tmpfs") {
        // Smaller than the test.
        tmpfs = std::make_unique<TestSupport::Tmpfs>(folder, "16k");
        QVERIFY2(tmpfs->mounted(), "tmpfs did not mount");
    } else {
        QVERIFY(QDir().mkpath(folder));
        fuse = std::make_unique<TestSupport::FaultFs>(folder);
        QVERIFY2(fuse->mounted(), "faultfs did not mount");
        QVERIFY(fuse->setFault("write", ENOSPC));
    }
    TextPairs pairs;
    for (int i = 0; i < 3000; ++i)
        pairs.append({QStringLiteral("q%1?").arg(i), QStringLiteral("%1").arg(i)});
    const QString test = testFile(pairs);
    const QByteArray bytes = fileContents(test);
    QuizFlow flow;
    flow.setHolding({0, folder});
    // A cache that cannot be used is no reason to refuse the test: open() returns 0, and the
    // reason is found in fileError() alone.
    QCOMPARE(flow.open(test), 0);
    QVERIFY(!flow.testCopy().isInFile());
    QCOMPARE(flow.testCopy().fileError(), error);
    QCOMPARE(flow.testSha256(), sha256Of(bytes));
    QCOMPARE(flow.questionCount(), 3000);
    flow.start(QStringLiteral("Аня"));
    // The test's file is replaced, so the last question below can only come from a copy that was
    // held whole.
    QVERIFY(writeFile(test, encodedRecords({{"x?", "9"}})));
    // 2999 moves lead from step 0 to step 2999, the last. One answer is typed there, hence the
    // single right one.
    for (int step = 0; step < 2999; ++step)
        flow.next();
    QCOMPARE(flow.questionText(), QStringLiteral("q2999?"));
    flow.setAnswer(QStringLiteral("2999"));
    QCOMPARE(flow.finish(false).right, 1);
    QCOMPARE(flow.attempt().questions.back().correct, QStringLiteral("2999"));
}

void QuizCoreTest::aTestChangedWhileReadIsNeverMixed_data()
{
    QTest::addColumn<bool>("inFile");
    QTest::newRow("in memory") << false;
    QTest::newRow("in a file") << true;
}

void QuizCoreTest::aTestChangedWhileReadIsNeverMixed()
{
    QFETCH(bool, inFile);
    // Two versions of the same size, each over several of the reader's
    // chunks; a writer rewrites the test in place, from one to the other,
    // a part at a time, as the opens go on.
    const auto versionOf = [](char name) {
        TextPairs pairs;
        for (int i = 0; i < 12000; ++i)
            pairs.append({QStringLiteral("%1%2?").arg(QLatin1Char(name)).arg(i), QStringLiteral("%1").arg(i)});
        return encodedRecords(pairs);
    };
    const QByteArray versions[2] = {versionOf('a'), versionOf('b')};
    // This call is only for the path; the real contents follow on the next line.
    const QString test = testFile({});
    QVERIFY(writeFile(test, versions[0]));
    std::atomic<bool> stop = false;
    std::thread writer([&] {
        // The file is opened without O_TRUNC, so its size never changes and the length cannot give
        // the rewriting away.
        const int fd = ::open(QFile::encodeName(test).constData(), O_WRONLY | O_CLOEXEC);
        // Between two parts of 256 KiB the file is a mixture of both versions, and this is the
        // state that an open must not accept.
        const qsizetype part = 256 * 1024;
        for (int round = 1; !stop; ++round) {
            // The file starts as version 0, so round 1 writes version 1, round 2 version 0, and so
            // on: each round really changes it.
            const QByteArray &bytes = versions[round % 2];
            for (qsizetype at = 0; at < bytes.size(); at += part)
                if (::pwrite(fd, bytes.constData() + at, std::size_t(std::min(part, bytes.size() - at)), at) < 0)
                    qFatal("the writer cannot write");
            // Still now and then, so that some opens read it whole.
            std::this_thread::sleep_for(std::chrono::milliseconds(round % 3 == 0 ? 30 : 1));
        }
        ::close(fd);
    });
    // Also when a check fails and leaves the test early.
    auto stopWriter = qScopeGuard([&] {
        // A std::thread that is destroyed while still joinable ends the whole program, and a
        // failed check would come to that without this guard.
        stop = true;
        writer.join();
    });
    const QByteArray sums[2] = {sha256Of(versions[0]), sha256Of(versions[1])};
    int opened = 0;
    for (int i = 0; i < 30; ++i) {
        QuizFlow flow;
        flow.setHolding({inFile ? 0 : versions[0].size(), m_dir->filePath(QStringLiteral("cache"))});
        const int error = flow.open(test);
        if (error == EAGAIN)
            continue; // it kept changing: refused, which is no wrong attempt
        QCOMPARE(error, 0);
        ++opened;
        QCOMPARE(flow.testCopy().isInFile(), inFile);
        // A sum that is neither version's falls to index 1 here and fails the comparison below, so
        // a mixture cannot slip through.
        const int which = flow.testSha256() == sums[0] ? 0 : 1;
        QCOMPARE(flow.testSha256(), sums[which]);
        const QString name = QString(QLatin1Char(which == 0 ? 'a' : 'b'));
        flow.start(QStringLiteral("Аня"));
        // Steps of 997 give 13 questions from 0 to 11964, spread over the whole file. A copy with
        // the right sum but blocks of the other version would show here.
        for (std::int64_t step = 0; step < 12000; step += 997) {
            while (flow.step() < step)
                flow.next();
            QCOMPARE(flow.questionText(), QStringLiteral("%1%2?").arg(name).arg(step));
        }
    }
    // The writer has to stop before the last open, so its end is brought forward and the guard
    // called off: a thread can be joined only once.
    stopWriter.dismiss();
    stop = true;
    writer.join();
    // Once the writer is done, the test opens.
    QuizFlow flow;
    flow.setHolding({inFile ? 0 : versions[0].size(), m_dir->filePath(QStringLiteral("cache"))});
    QCOMPARE(flow.open(test), 0);
    // The writer looks at stop only between rounds. Its last round is therefore complete, and the
    // file is one whole version.
    QVERIFY(flow.testSha256() == sums[0] || flow.testSha256() == sums[1]);
    // How many opens succeed depends on the machine's speed, so the number is printed and not
    // checked.
    qInfo("%d of 30 opens while it changed", opened);
}

void QuizCoreTest::lookForFindsOnlyThisPupilsAttemptsInProgress()
{
    const QString test = testFile({{"a?", "1"}, {"b?", "2"}});
    const QByteArray folder = QFile::encodeName(m_dir->filePath(QStringLiteral("results")));
    const QByteArray unsent = QFile::encodeName(m_dir->filePath(QStringLiteral("unsent")));
    // Each call has a flow of its own, so the attempts get separate ids although the test is the
    // same.
    const auto attemptOf = [&](const QString &pupil, bool finish) {
        QuizFlow flow;
        if (flow.open(test) != 0)
            qFatal("cannot open the test");
        flow.start(pupil);
        flow.setAnswer(pupil);
        if (finish)
            flow.finish(false);
        return flow.attempt();
    };
    const Attempt mine = attemptOf(QStringLiteral("Аня Петрова"), false);
    // The name differs in case and in its inner spaces, and the search below uses a third
    // spelling. All three must count as one pupil.
    const Attempt localCopy = attemptOf(QStringLiteral("аня  петрова"), false);
    QCOMPARE(writeAttempt(folder, mine).error, 0);
    QCOMPARE(writeAttempt(folder, attemptOf(QStringLiteral("Аня Петрова"), true)).error, 0);
    QCOMPARE(writeAttempt(folder, attemptOf(QStringLiteral("Боря"), false)).error, 0);
    QCOMPARE(writeAttempt(unsent, localCopy).error, 0);
    // Another test's attempt of hers.
    Attempt other = mine;
    // With a new id this is another attempt and does not replace hers. Only the sum of its test
    // sets it apart, and 32 bytes is the length of a SHA-256 sum.
    other.id = newAttemptId(QStringLiteral("other"));
    other.testSha256 = QByteArray(32, 'x');
    QCOMPARE(writeAttempt(folder, other).error, 0);

    AttemptKeeper keeper(folder, unsent);
    QuizFlow flow;
    QCOMPARE(flow.open(test), 0);
    auto future = keeper.lookFor(QStringLiteral(" аня петрова"), flow.testSha256());
    future.waitForFinished();
    std::vector<Attempt> found = future.result();
    // One comes from the results folder and one from the unsent folder. The finished one, Borya's
    // and the other test's are left out.
    QCOMPARE(found.size(), 2U);
    QStringList ids {found[0].id, found[1].id};
    // Both lists are sorted, so the test does not depend on which folder is looked at first.
    ids.sort();
    QStringList expected {mine.id, localCopy.id};
    expected.sort();
    QCOMPARE(ids, expected);
}

void QuizCoreTest::aPlaceThatIsNoFolderIsRefusedAndKeptLocally_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("file") << "file";
}

void QuizCoreTest::aPlaceThatIsNoFolderIsRefusedAndKeptLocally()
{
    QFETCH(QString, kind);
    const QByteArray place = QFile::encodeName(m_dir->filePath(QStringLiteral("test.results")));
    if (kind == u"fifo")
        QCOMPARE(::mkfifo(place.constData(), 0666), 0);
    else
        QVERIFY(writeFile(QFile::decodeName(place), "rows"));
    // None of the folders on this path exist yet, so the local copy also needs the parents made.
    const QByteArray unsent = QFile::encodeName(m_dir->filePath(QStringLiteral("data/unsent/x")));
    QuizFlow flow;
    QCOMPARE(flow.open(testFile({{"a?", "1"}})), 0);
    flow.start(QStringLiteral("Аня"));
    flow.finish(false);
    AttemptKeeper keeper(place, unsent);
    keeper.keep(flow.attempt());
    // Nobody opens the FIFO's other end: a keeping that waited on it
    // would never end.
    QTRY_VERIFY_WITH_TIMEOUT(!keeper.status().busy, 20000);
    // The status tells two things at once: where the attempt is now, and why the results folder
    // did not take it.
    QCOMPARE(keeper.status().error, ENOTDIR);
    QCOMPARE(keeper.status().where, AttemptKeeper::Where::Locally);
    QCOMPARE(readAttempts(unsent).attempts.size(), 1U);
    QCOMPARE(keeper.unsentCount(), 1);
}

void QuizCoreTest::anAttemptSlowToMakeIsMadeOnceForBothFolders()
{
    QuizFlow flow;
    QCOMPARE(flow.open(testFile({{"a?", "1"}, {"b?", "2"}})), 0);
    flow.start(QStringLiteral("Аня"));
    flow.setAnswer(QStringLiteral("1"));
    const Attempt made = flow.attempt();
    const QByteArray folder = QFile::encodeName(m_dir->filePath(QStringLiteral("results")));
    const QByteArray unsent = QFile::encodeName(m_dir->filePath(QStringLiteral("unsent")));
    AttemptKeeper keeper(folder, unsent);
    // The local copy starts while the attempt is still being made, as that
    // of a large test is: it must wait for those bytes, not make its own.
    keeper.setPatience(std::chrono::milliseconds(20));
    // The function runs on another thread and the keeper may hold it for longer than this test
    // lasts, so the counter is shared and atomic, not a plain local.
    const auto calls = std::make_shared<std::atomic<int>>(0);
    keeper.keep([calls, made] {
        ++*calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return made;
    });
    // waiting has to be seen while the making still goes on. That proves the local copy had its
    // chance to start before the bytes were there.
    QTRY_VERIFY(keeper.status().waiting);
    QTRY_VERIFY_WITH_TIMEOUT(!keeper.status().busy, 10000);
    QCOMPARE(keeper.status().where, AttemptKeeper::Where::Folder);
    // The local copy, written or not, is done with the lock it shares.
    keeper.keep(made);
    QTRY_VERIFY(!keeper.status().busy);
    // The second keep() was given a finished attempt and not this function, so the count is that
    // of the first keeping alone.
    QCOMPARE(calls->load(), 1);
    const AttemptListing kept = readAttempts(folder);
    QCOMPARE(kept.attempts.size(), 1U);
    QCOMPARE(kept.attempts[0].attempt, made);
    QCOMPARE(fileContents(QFile::decodeName(folder + '/' + kept.attempts[0].name)), made.toJson());
    // With the attempt in the results folder no local copy may stay behind, or it would be
    // delivered again later.
    QCOMPARE(readAttempts(unsent).attempts.size(), 0U);
}

void QuizCoreTest::theFileMadeAQuestionAtATimeIsTheAttemptsOwn_data()
{
    QTest::addColumn<TextPairs>("pairs");
    QTest::addColumn<QStringList>("typed"); // per step; the rest unanswered
    QTest::addColumn<bool>("finished");
    QTest::addColumn<bool>("shuffle");
    // One blank question and one without a correct answer are among them, so the numbering and the
    // unmarked case are compared as well.
    const TextPairs plain {{"Столица?", "Москва"}, {" ", "x"}, {"2+2?", "4"}, {"Почему?", ""}};
    QTest::newRow("in progress, nothing typed") << plain << QStringList() << false << false;
    QTest::newRow("in progress, some typed") << plain << QStringList {"москва", "5"} << false << false;
    QTest::newRow("finished, shuffled") << plain << QStringList {"4", "Киев", "потому"} << true << true;
    // Quotes, backslashes and control characters need escapes in JSON. U+D800 is half of a
    // surrogate pair and has no UTF-8 form of its own: both ways of writing must treat it alike.
    QTest::newRow("texts that JSON escapes")
        << TextPairs {{"\"a\"\\b\t\x01?", "\x7f\"\\"}, {"ё\x98", "\x1f"}}
        << QStringList {QStringLiteral("\"\\\n\x02\u2028😀"), QString(QChar(0xD800))} << true << false;
}

void QuizCoreTest::theFileMadeAQuestionAtATimeIsTheAttemptsOwn()
{
    QFETCH(TextPairs, pairs);
    QFETCH(QStringList, typed);
    QFETCH(bool, finished);
    QFETCH(bool, shuffle);
    QuizOptions options;
    options.shuffle = shuffle;
    QuizFlow flow(options);
    QCOMPARE(flow.open(testFile(pairs)), 0);
    flow.start(QStringLiteral("Аня \"Ш\""), 7);
    for (const QString &text : typed) {
        flow.setAnswer(text);
        flow.next();
    }
    if (finished)
        flow.finish(false);
    const Attempt whole = flow.attempt();
    const MadeAttempt made = flow.attemptFileLater()();
    // The two are compared as bytes, not as attempts read back, so a difference in spacing,
    // escapes or the order of keys shows too.
    QCOMPARE(made.json, whole.toJson());
    Attempt names = whole;
    // What goes with the bytes is the attempt without its questions, so that a large test's texts
    // are not held a second time.
    names.questions = {};
    QCOMPARE(made.names, names);

    // No question at all: the array empty as toJson() writes it.
    QCOMPARE(AttemptJsonWriter(names).finish(), names.toJson());
}

void QuizCoreTest::shareGoneKeepsLocallyAndDeliversOnce()
{
    REQUIRE_MOUNT("fuse");
    const QString mount = m_dir->filePath(QStringLiteral("share"));
    QVERIFY(QDir().mkpath(mount));
    TestSupport::FaultFs share(mount);
    QVERIFY2(share.mounted(), "faultfs did not mount");
    // faultfs keeps files in its top folder only.
    const QByteArray folder = QFile::encodeName(mount);
    const QByteArray unsent = QFile::encodeName(m_dir->filePath(QStringLiteral("unsent")));
    QuizFlow flow;
    QCOMPARE(flow.open(testFile({{"a?", "1"}, {"b?", "2"}})), 0);
    flow.start(QStringLiteral("Аня"));
    AttemptKeeper keeper(folder, unsent);
    // The folder works at first, so what follows is a share lost during the attempt and not one
    // that was never there.
    keeper.keep(flow.attempt());
    QTRY_VERIFY(!keeper.status().busy);
    QCOMPARE(keeper.status().where, AttemptKeeper::Where::Folder);

    // The server goes away during the attempt.
    QVERIFY(share.setFault("create", EIO));
    QVERIFY(share.setFault("write", EIO));
    answerTwoAndFinish(flow, keeper);
    QCOMPARE(keeper.status().where, AttemptKeeper::Where::Locally);
    QCOMPARE(keeper.status().error, EIO);
    const AttemptListing local = readAttempts(unsent);
    QCOMPARE(local.attempts.size(), 1U);
    // The local copy is the whole finished attempt. The share still has only the older one in
    // progress.
    QCOMPARE(local.attempts[0].attempt, flow.attempt());

    // Back: delivered, the local copy gone; delivering again adds nothing.
    QVERIFY(share.setFault("create", 0));
    QVERIFY(share.setFault("write", 0));
    // The second round has nothing left to deliver and must find everything as the first one left
    // it.
    for (int round = 0; round < 2; ++round) {
        keeper.deliver();
        QTRY_VERIFY(!keeper.status().busy);
        const AttemptListing delivered = readAttempts(folder);
        QCOMPARE(delivered.attempts.size(), 1U);
        QCOMPARE(delivered.attempts[0].attempt, flow.attempt());
        // The finished file must also have replaced the one in progress from before the fault,
        // which would count as a second file here.
        QCOMPARE(QDir(QFile::decodeName(folder)).entryList({QStringLiteral("*.json")}, QDir::Files).size(),
                 1);
        QCOMPARE(QDir(QFile::decodeName(unsent)).entryList(QDir::Files).size(), 0);
        QCOMPARE(keeper.unsentCount(), 0);
    }
}

void QuizCoreTest::aResultsFolderThatWentAwayIsNotMadeAgain_data()
{
    QTest::addColumn<bool>("keptFirst");
    QTest::newRow("after an answer kept there") << true;
    QTest::newRow("there at the start's delivery") << false;
}

void QuizCoreTest::aResultsFolderThatWentAwayIsNotMadeAgain()
{
    // A share's sshfs mount that ended leaves its bare mount point: the
    // results folder on it is missing, and one made there would be on this
    // computer's disk, where the teacher never looks.
    QFETCH(bool, keptFirst);
    const QString results = m_dir->filePath(QStringLiteral("share/test.results"));
    QVERIFY(QDir().mkpath(results));
    const QByteArray folder = QFile::encodeName(results);
    const QByteArray unsent = QFile::encodeName(m_dir->filePath(QStringLiteral("unsent")));
    QuizFlow flow;
    QCOMPARE(flow.open(testFile({{"a?", "1"}, {"b?", "2"}})), 0);
    flow.start(QStringLiteral("Аня"));
    AttemptKeeper keeper(folder, unsent);
    // Either way the keeper finds the folder in its place once: by writing to it, or by a delivery
    // with nothing to deliver.
    if (keptFirst)
        keeper.keep(flow.attempt());
    else
        keeper.deliver();
    QTRY_VERIFY(!keeper.status().busy);
    QCOMPARE(readAttempts(folder).attempts.size(), keptFirst ? 1U : 0U);

    // Only the results folder goes; its parent stays, as a bare mount point does. Making the
    // folder again would therefore succeed, and the keeper has to refrain from it.
    QVERIFY(QDir(results).removeRecursively());
    answerTwoAndFinish(flow, keeper);
    QCOMPARE(keeper.status().where, AttemptKeeper::Where::Locally);
    // The missing folder is reported as the reason, and the attempt is safe in the unsent folder.
    QCOMPARE(keeper.status().error, ENOENT);
    QVERIFY(!QFileInfo::exists(results));
    QCOMPARE(readAttempts(unsent).attempts.size(), 1U);

    // The folder back: delivered there.
    QVERIFY(QDir().mkpath(results));
    keeper.deliver();
    QTRY_VERIFY(!keeper.status().busy);
    const AttemptListing delivered = readAttempts(folder);
    QCOMPARE(delivered.attempts.size(), 1U);
    QCOMPARE(delivered.attempts[0].attempt, flow.attempt());
    QCOMPARE(keeper.unsentCount(), 0);
}

void QuizCoreTest::killedComputerIsGoneOnWith_data()
{
    QTest::addColumn<bool>("duringASave");
    QTest::addColumn<int>("answersFirst");
    QTest::newRow("after the first answer") << false << 1;
    QTest::newRow("during a save, after five") << true << 5;
    QTest::newRow("between saves, after twelve") << false << 12;
}

void QuizCoreTest::killedComputerIsGoneOnWith()
{
    QFETCH(bool, duringASave);
    QFETCH(int, answersFirst);
    REQUIRE_MOUNT("fuse");
    const QString mount = m_dir->filePath(QStringLiteral("share"));
    QVERIFY(QDir().mkpath(mount));
    TestSupport::FaultFs share(mount);
    QVERIFY2(share.mounted(), "faultfs did not mount");
    TextPairs pairs;
    for (int i = 1; i <= 40; ++i)
        pairs.append({QStringLiteral("q%1").arg(i), QStringLiteral("a%1").arg(i)});
    const QString test = testFile(pairs);
    const QByteArray folder = QFile::encodeName(mount);

    QProcess computer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A pause of 100 ms after each answer leaves time to see the count reached and to kill the
    // process while questions remain.
    environment.insert(QStringLiteral("ROOM_PACE"), QStringLiteral("100"));
    // The process keeps its unsent folder inside this test's folder, away from the user's own.
    environment.insert(QStringLiteral("ROOM_WORK"), m_dir->path());
    computer.setProcessEnvironment(environment);
    computer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // It never reaches its finish.
    computer.start(QStringLiteral(ROOM_PUPIL),
                   {test, mount, QStringLiteral("Аня"), QStringLiteral("99999999999999")});
    QVERIFY(computer.waitForStarted());
    // The count is read from the attempt's file, so it says what would survive a kill, not what
    // the process has in memory. It is 0 until there is exactly one attempt.
    const auto answered = [&] {
        const AttemptListing listing = readAttempts(folder);
        if (listing.attempts.size() != 1)
            return 0;
        const auto &asked = listing.attempts[0].attempt.questions;
        return int(std::count_if(asked.begin(), asked.end(),
                                 [](const AttemptQuestion &q) { return !q.answer.isEmpty(); }));
    };
    QTRY_VERIFY_WITH_TIMEOUT(answered() >= answersFirst, 20000);
    const QString signal = m_dir->filePath(QStringLiteral("sync"));
    if (duringASave) {
        // The file system stops the next sync and makes the .held file once it has one. The
        // process is then known to be in the middle of a save.
        QVERIFY(share.holdNextSync(signal));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(signal + QStringLiteral(".held")), 20000);
    }
    computer.kill();
    // Held in the file system, it dies as the sync returns, before the file
    // it syncs is put in place.
    if (duringASave)
        QVERIFY(writeFile(signal + QStringLiteral(".release"), "go"));
    QVERIFY(computer.waitForFinished());
    // QProcess reports an end by a signal as CrashExit, so this shows the process was killed and
    // had not ended by itself.
    QCOMPARE(computer.exitStatus(), QProcess::CrashExit);
    // Cut short, the save left its temporary file beside the attempt's.
    QCOMPARE(QDir(mount).entryList(QDir::Files | QDir::Hidden).size(), duringASave ? 2 : 1);

    // Nothing torn: one attempt file, read whole, its answers the first k.
    const AttemptListing listing = readAttempts(folder);
    QCOMPARE(listing.unread.size(), 0U);
    QCOMPARE(listing.attempts.size(), 1U);
    QCOMPARE(QDir(mount).entryList({QStringLiteral("*.json")}, QDir::Files).size(), 1);
    const Attempt &kept = listing.attempts[0].attempt;
    const int k = answered();
    // The process may keep more answers between the check above and the kill, so k can exceed
    // answersFirst. What follows goes by k.
    QVERIFY(k >= answersFirst);
    // The first k answers are there and the rest empty. An answer missing in between would fail as
    // surely as one too many.
    for (int i = 0; i < 40; ++i)
        QCOMPARE(kept.questions[std::size_t(i)].answer.isEmpty(), i >= k);

    // The next start offers it, and goes on with every answer kept.
    AttemptKeeper keeper(folder, QFile::encodeName(m_dir->filePath(QStringLiteral("unsent"))));
    QuizFlow flow;
    QCOMPARE(flow.open(test), 0);
    auto future = keeper.lookFor(QStringLiteral("Аня"), flow.testSha256());
    future.waitForFinished();
    QCOMPARE(future.result().size(), 1U);
    QVERIFY(flow.resume(future.result()[0]));
    // Of the 40 questions only those after the k kept answers are open.
    QCOMPARE(flow.unansweredCount(), 40 - k);
    // At the question where it stopped, with its answer.
    QCOMPARE(flow.questionText(), QStringLiteral("q%1").arg(kept.current));
    // room_pupil keeps each answer before it moves on, so current is still the question just
    // answered. With k = 5 it is record 5, "q5", whose answer is at index 4.
    QCOMPARE(flow.answer(), kept.questions[std::size_t(kept.current - 1)].answer);
    // Its first save drops what the killed one left.
    keeper.keep(flow.attempt());
    QTRY_VERIFY(!keeper.status().busy);
    QCOMPARE(keeper.status().where, AttemptKeeper::Where::Folder);
    // Hidden files are listed as well, so the temporary file of the cut save would be seen here.
    QCOMPARE(QDir(mount).entryList(QDir::Files | QDir::Hidden),
             QStringList {QFileInfo(QFile::decodeName(keeper.status().path)).fileName()});
    flow.finish(false);
    keeper.keep(flow.attempt());
    QTRY_VERIFY(!keeper.status().busy);
    QCOMPARE(keeper.status().where, AttemptKeeper::Where::Folder);
    // Once: the finished file in place of the one in progress, and nothing
    // else, the killed save's temporary neither.
    const QStringList names = QDir(mount).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(names, QStringList {QFileInfo(QFile::decodeName(keeper.status().path)).fileName()});
    QVERIFY(!names[0].contains(QStringLiteral("inprogress")));
}

void QuizCoreTest::thresholds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("the default") << "90,75,50" << true;
    // 100 and 0 themselves are allowed.
    QTest::newRow("the widest") << "100,99,0" << true;
    QTest::newRow("spaces around numbers") << "90, 75, 50" << true;
    // The numbers must fall strictly: with two equal ones the lower mark of the pair could never
    // be given.
    QTest::newRow("equal values") << "90,90,50" << false;
    QTest::newRow("rising") << "50,75,90" << false;
    QTest::newRow("above 100") << "101,75,50" << false;
    QTest::newRow("negative") << "90,75,-1" << false;
    QTest::newRow("a fraction") << "90,75.5,50" << false;
    QTest::newRow("two numbers") << "90,75" << false;
    QTest::newRow("four numbers") << "90,75,50,25" << false;
    QTest::newRow("a word") << "high,75,50" << false;
    QTest::newRow("empty") << "" << false;
    // Only digits are taken, so a sign is refused even before a number that would do.
    QTest::newRow("a plus sign") << "+90,75,50" << false;
}

void QuizCoreTest::thresholds()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    // The thresholds are set before the call to show that a refused text leaves them as they were,
    // not half filled from its good numbers.
    MarkThresholds parsed = DefaultThresholds;
    QCOMPARE(parseThresholds(text, parsed), valid);
    if (!valid)
        QCOMPARE(parsed, DefaultThresholds);
}

void QuizCoreTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // -1 means that the quiz is to go on and open. Other values are the status to exit with: 0
    // after the help, 2 for a wrong command line.
    QTest::newRow("nothing") << QStringList {} << -1;
    QTest::newRow("every option") << QStringList {"--shuffle",   "--minutes",  "20",       "--no-review",
                                                  "--results",   "/tmp/r.csv", "--marks",  "80,60,40",
                                                  "--maximized", "--heading",  " Урок 7 ", "t"}
                                  << -1;
    QTest::newRow("help") << QStringList {"--help"} << 0;
    QTest::newRow("bad marks") << QStringList {"--marks", "90,90,50"} << 2;
    QTest::newRow("no minutes") << QStringList {"--minutes", "0"} << 2;
    QTest::newRow("minutes not a number") << QStringList {"--minutes", "ten"} << 2;
    QTest::newRow("an unknown option") << QStringList {"--hard"} << 2;
    QTest::newRow("two files") << QStringList {"a", "b"} << 2;
    // An option given with an empty value is an error, not the same as one left out.
    QTest::newRow("empty results") << QStringList {"--results="} << 2;
}

void QuizCoreTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    // The parser expects the program's name first, as in the arguments of a real start.
    const ParsedCommandLine parsed = parseCommandLine(QStringList {"testmaker-quiz"} + arguments);
    QCOMPARE(parsed.exitCode, exitCode);
    // There is a message exactly when the quiz does not go on: the help text or what was wrong.
    QCOMPARE(parsed.message.isEmpty(), exitCode == -1);
    // The options are checked for the one row that sets them all; the others are about the exit
    // code.
    if (QTest::currentDataTag() == QLatin1String("every option")) {
        const QuizOptions &o = parsed.options;
        QVERIFY(o.shuffle);
        QVERIFY(!o.review);
        QCOMPARE(o.timeLimit, std::chrono::minutes(20));
        QCOMPARE(o.resultsPath, QStringLiteral("/tmp/r.csv"));
        QCOMPARE(o.thresholds, (MarkThresholds {80, 60, 40}));
        QCOMPARE(o.testPath, QStringLiteral("t"));
        QVERIFY(o.maximized);
        // The heading was given with outer spaces, which are trimmed.
        QCOMPARE(o.heading, QStringLiteral("Урок 7"));
    }
}

// No display is needed, but an application object is: the waits above run its event loop.
QTEST_GUILESS_MAIN(QuizCoreTest)
#include "tst_quizcore.moc"
