// The quiz's window offscreen, driven as a pupil and a teacher drive it:
// start, answer, go back, finish, the result, the next pupil; the time
// limit; a results file that cannot take the row; what a screen reader
// hears; the pages' fit in the window; the lesson's options as the editor
// gives them.

#include "AttemptFolder.h"
#include "DialogDriver.h"
#include "Mounts.h"
#include "QuizWindow.h"
#include "ReviewModel.h"
#include "TestSupport.h"
#include "WindowSupport.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <functional>
#include <memory>
#include <sys/stat.h>

using TestSupport::encodedRecords;
using TestSupport::fileContents;
using TestSupport::TextPairs;
using TestSupport::writeFile;

namespace {

template<typename T = QWidget> T *child(const QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

QString page(const QWidget *window)
{
    return child<QStackedWidget>(window, "Pages")->currentWidget()->objectName();
}

QString text(const QWidget *window, const char *name)
{
    return child<QLabel>(window, name)->text();
}

// The watchers still waiting when a test ends, so that none acts on the
// next test's windows.
QObject &modalWatchers()
{
    static QObject watchers;
    return watchers;
}

// Acts on the next modal window of type T once it is up, from the event
// loop that runs it; the returned flag tells whether it came.
template<typename T> std::shared_ptr<bool> onModal(std::function<void(T *)> action)
{
    auto seen = std::make_shared<bool>(false);
    auto *timer = new QTimer(&modalWatchers());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action, seen] {
        auto *modal = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        *seen = true;
        action(modal);
    });
    timer->start();
    return seen;
}

void press(QMessageBox *box, QMessageBox::StandardButton which)
{
    box->button(which)->click();
}

// Every text the window shows, for what the pupil may not see.
QStringList shownTexts(const QWidget *window)
{
    QStringList texts;
    for (const QLabel *label : window->findChildren<QLabel *>())
        if (label->isVisible())
            texts << label->text();
    for (const QLineEdit *edit : window->findChildren<QLineEdit *>())
        if (edit->isVisible())
            texts << edit->text();
    for (const QPlainTextEdit *edit : window->findChildren<QPlainTextEdit *>())
        if (edit->isVisible())
            texts << edit->toPlainText();
    return texts;
}

// What a screen reader hears as the widget's name.
QString spokenName(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

// Every label on the current page is heard as the text it shows (without
// its mnemonic's &), and every field and button has a name.
void checkWhatIsHeard(const QWidget *window)
{
    const QWidget *current = child<QStackedWidget>(window, "Pages")->currentWidget();
    for (QLabel *label : current->findChildren<QLabel *>()) {
        if (!label->isVisible())
            continue;
        const QString shown = QString(label->text()).remove(u'&');
        QVERIFY2(spokenName(label) == shown,
                 qPrintable(QStringLiteral("%1 shows \"%2\", is heard as \"%3\"")
                                .arg(label->objectName(), shown, spokenName(label))));
    }
    for (QWidget *control : current->findChildren<QWidget *>())
        if (control->isVisible()
            && (qobject_cast<QLineEdit *>(control) || qobject_cast<QPushButton *>(control)))
            QVERIFY2(!spokenName(control).isEmpty(), qPrintable(control->objectName()));
}

// Long enough to wrap in any column at 720 pixels, with words to wrap at.
QString longText(const char *word, int words)
{
    QStringList parts;
    for (int i = 0; i < words; ++i)
        parts << QString::fromUtf8(word) + QString::number(i);
    return parts.join(u' ');
}

} // namespace

class QuizWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void wholeFlowFromStartToNextPupil();
    void enterOnTheLastQuestionFinishes();
    void timeLimitRunningOutFinishesWithWhatWasTyped();
    void timeRunningOutClosesTheFinishQuestion();
    void closingWhileAnsweringAsks();
    void noReviewShowsOnlyTheScore();
    void nothingToMarkSaysSo();
    void startPageTellsWhyATestCannotStart_data();
    void startPageTellsWhyATestCannotStart();
    void aTestTooLargeForAnAttemptCannotBeStarted();
    void theAnswerFieldTakesAtMostTheLongestAnswer();
    void anotherTestIsChosenAndRemembered();
    void anAttemptLeftOffIsGoneOnWith();
    void declinedAttemptStaysAsItWas();
    void aFifoAtTheResultsPlaceIsRefusedWithItsReason();
    void aShareThatIsGoneKeepsTheAttemptHere();
    void aShareThatHangsNeverFreezesTheWindow();
    void labelsAreHeardAsTheTextTheyShow();
    void startPageShowsTheHeading_data();
    void startPageShowsTheHeading();
    void reviewFitsTheWindowWithWrappedTexts();
    void scoreOnlyPageKeepsItsLinesTogether();
    void lessonOptionsFromTheEditorWorkTogether();

private:
    std::unique_ptr<QuizWindow> startWindow(const TextPairs &pairs, QuizOptions options = {});
    void begin(QuizWindow *window, const QString &name = QStringLiteral("Аня Петрова"));
    void answer(QuizWindow *window, const QString &text);

    QTemporaryDir m_config;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_test;
};

void QuizWindowTest::initTestCase()
{
    // The remembered test goes into a folder of the test's own.
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    // The unsent attempts too.
    qputenv("XDG_DATA_HOME", m_config.path().toLocal8Bit());
    QCoreApplication::setOrganizationName(QStringLiteral("testmaker"));
    QCoreApplication::setApplicationName(QStringLiteral("testmaker-quiz-test"));
}

void QuizWindowTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_test = m_dir->filePath(QStringLiteral("test"));
}

void QuizWindowTest::cleanup()
{
    qDeleteAll(modalWatchers().findChildren<QTimer *>());
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QSettings().clear();
}

std::unique_ptr<QuizWindow> QuizWindowTest::startWindow(const TextPairs &pairs, QuizOptions options)
{
    if (!writeFile(m_test, encodedRecords(pairs)))
        qFatal("cannot write the test");
    if (options.testPath.isEmpty())
        options.testPath = m_test;
    auto window = std::make_unique<QuizWindow>(options);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        qFatal("the window did not become active");
    return window;
}

void QuizWindowTest::begin(QuizWindow *window, const QString &name)
{
    auto *start = child<QPushButton>(window, "Start");
    QVERIFY(!start->isEnabled());
    TestSupport::type(window, "PupilName", QStringLiteral("   "));
    QVERIFY2(!start->isEnabled(), "a blank name starts");
    child<QLineEdit>(window, "PupilName")->clear();
    TestSupport::type(window, "PupilName", name);
    QVERIFY(start->isEnabled());
    QTest::keyClick(child(window, "PupilName"), Qt::Key_Return);
    // After the look for an attempt of theirs in progress.
    QTRY_COMPARE(page(window), QStringLiteral("QuestionPage"));
}

void QuizWindowTest::answer(QuizWindow *window, const QString &text)
{
    auto *field = child<QLineEdit>(window, "Answer");
    QCOMPARE(QApplication::focusWidget(), field);
    field->clear();
    TestSupport::type(window, "Answer", text);
}

void QuizWindowTest::wholeFlowFromStartToNextPupil()
{
    auto window = startWindow({{QStringLiteral("Столица России?"), QStringLiteral("Москва")},
                               {QString(), QStringLiteral("не спрашивается")},
                               {QStringLiteral("Сколько будет 2+2?"), QStringLiteral("4")},
                               {QStringLiteral("Опишите зиму."), QString()},
                               {QStringLiteral("Самая длинная река?"), QStringLiteral("Амазонка")}});
    // The review's rows come and go with each pupil.
    QAbstractItemModelTester tester(child<QTableView>(window.get(), "Review")->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(page(window.get()), QStringLiteral("StartPage"));
    QVERIFY(text(window.get(), "TestState").contains(QStringLiteral("Questions: 4")));
    begin(window.get());

    QCOMPARE(text(window.get(), "Progress"), QStringLiteral("Question 1 of 4"));
    QCOMPARE(child<QPlainTextEdit>(window.get(), "QuestionText")->toPlainText(),
             QStringLiteral("Столица России?"));
    QVERIFY(!child<QPushButton>(window.get(), "Back")->isEnabled());
    answer(window.get(), QStringLiteral("москва "));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(text(window.get(), "Progress"), QStringLiteral("Question 2 of 4"));
    QCOMPARE(child<QPlainTextEdit>(window.get(), "QuestionText")->toPlainText(),
             QStringLiteral("Сколько будет 2+2?"));
    answer(window.get(), QStringLiteral("5"));
    QTest::mouseClick(child(window.get(), "Back"), Qt::LeftButton);
    QCOMPARE(text(window.get(), "Progress"), QStringLiteral("Question 1 of 4"));
    QCOMPARE(child<QLineEdit>(window.get(), "Answer")->text(), QStringLiteral("москва "));
    QTest::mouseClick(child(window.get(), "Next"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(window.get(), "Answer")->text(), QStringLiteral("5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    answer(window.get(), QStringLiteral("Снег идёт"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(text(window.get(), "Progress"), QStringLiteral("Question 4 of 4"));
    QVERIFY(!child<QPushButton>(window.get(), "Next")->isEnabled());
    // No correct answer was on screen while the pupil answered.
    for (const QString &shown : shownTexts(window.get()))
        for (const char *correct : {"Москва", "Амазонка", "не спрашивается"})
            QVERIFY2(!shown.contains(QString::fromUtf8(correct)), qPrintable(shown));

    // The last one is left without an answer: Finish asks, and No stays.
    QString asked;
    auto came = onModal<QMessageBox>([&](QMessageBox *box) {
        asked = box->text();
        press(box, QMessageBox::No);
    });
    QTest::mouseClick(child(window.get(), "Finish"), Qt::LeftButton);
    QVERIFY(*came);
    QCOMPARE(asked, QStringLiteral("Questions without an answer: 1. Finish all the same?"));
    QCOMPARE(page(window.get()), QStringLiteral("QuestionPage"));
    came = onModal<QMessageBox>([](QMessageBox *box) { press(box, QMessageBox::Yes); });
    // Back in the answer field, Enter on the last question finishes.
    QTRY_COMPARE(QApplication::focusWidget(), child(window.get(), "Answer"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(*came);

    QCOMPARE(page(window.get()), QStringLiteral("ResultPage"));
    QCOMPARE(text(window.get(), "Score"), QStringLiteral("Right: 1 of 3 (33 %). Mark: 2"));
    QVERIFY(text(window.get(), "ResultNote")
                .contains(QStringLiteral("Not marked by the computer (open questions): 1")));
    const QByteArray results = QFile::encodeName(m_test + QStringLiteral(".results"));
    QTRY_VERIFY(text(window.get(), "KeepNote").startsWith(QStringLiteral("The attempt is kept in ")));
    const AttemptListing listing = readAttempts(results);
    QCOMPARE(listing.attempts.size(), 1U);
    QCOMPARE(text(window.get(), "KeepNote"),
             QStringLiteral("The attempt is kept in %1.")
                 .arg(QFile::decodeName(results + '/' + listing.attempts[0].name)));
    const Attempt &kept = listing.attempts[0].attempt;
    QCOMPARE(kept.state, Attempt::State::Finished);
    QCOMPARE(kept.pupil, QStringLiteral("Аня Петрова"));
    QStringList answers;
    for (const AttemptQuestion &q : kept.questions)
        answers << QString::number(q.record) + u':' + q.answer;
    QCOMPARE(answers, QStringList({"1:москва ", "3:5", "4:Снег идёт", "5:"}));
    QCOMPARE(kept.right, 1);
    QCOMPARE(kept.mark, 2);

    auto *review = child<QTableView>(window.get(), "Review");
    QVERIFY(review->isVisible());
    QAbstractItemModel *model = review->model();
    QCOMPARE(model->rowCount(), 4);
    const auto cell = [&](int row, int column) { return model->index(row, column).data().toString(); };
    QCOMPARE(cell(0, ReviewModel::CorrectColumn), QStringLiteral("Москва"));
    QCOMPARE(cell(0, ReviewModel::VerdictColumn), QStringLiteral("✓ right"));
    QCOMPARE(cell(1, ReviewModel::AnswerColumn), QStringLiteral("5"));
    QCOMPARE(cell(1, ReviewModel::VerdictColumn), QStringLiteral("✗ wrong"));
    QCOMPARE(cell(2, ReviewModel::VerdictColumn), QStringLiteral("not marked"));
    QCOMPARE(cell(3, ReviewModel::VerdictColumn), QStringLiteral("✗ wrong"));
    QVERIFY(model->index(0, ReviewModel::VerdictColumn).data(Qt::ForegroundRole)
            != model->index(1, ReviewModel::VerdictColumn).data(Qt::ForegroundRole));

    // No way back: the question page's buttons are gone with it.
    QVERIFY(!child(window.get(), "Back")->isVisible());
    auto *nextPupil = child<QPushButton>(window.get(), "NextPupil");
    QTRY_COMPARE(QApplication::focusWidget(), nextPupil);
    QTest::keyClick(nextPupil, Qt::Key_Return);
    QCOMPARE(page(window.get()), QStringLiteral("StartPage"));
    QVERIFY(child<QLineEdit>(window.get(), "PupilName")->text().isEmpty());
    begin(window.get(), QStringLiteral("Боря"));
    QCOMPARE(text(window.get(), "Progress"), QStringLiteral("Question 1 of 4"));
    QVERIFY(child<QLineEdit>(window.get(), "Answer")->text().isEmpty());
    QTest::mouseClick(child(window.get(), "Next"), Qt::LeftButton);
    QVERIFY(child<QLineEdit>(window.get(), "Answer")->text().isEmpty());
}

void QuizWindowTest::enterOnTheLastQuestionFinishes()
{
    auto window = startWindow(
        {{QStringLiteral("a?"), QStringLiteral("1")}, {QStringLiteral("b?"), QStringLiteral("2")}});
    begin(window.get());
    answer(window.get(), QStringLiteral("1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    answer(window.get(), QStringLiteral("2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(page(window.get()), QStringLiteral("ResultPage"));
    QCOMPARE(text(window.get(), "Score"), QStringLiteral("Right: 2 of 2 (100 %). Mark: 5"));
}

void QuizWindowTest::timeLimitRunningOutFinishesWithWhatWasTyped()
{
    QuizOptions options;
    options.timeLimit = std::chrono::milliseconds(1500);
    auto window = startWindow(
        {{QStringLiteral("a?"), QStringLiteral("1")}, {QStringLiteral("b?"), QStringLiteral("2")}}, options);
    begin(window.get());
    QVERIFY(child(window.get(), "TimeLeft")->isVisible());
    QVERIFY(text(window.get(), "TimeLeft").startsWith(QStringLiteral("Time left: 0:0")));
    answer(window.get(), QStringLiteral("1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Typed, not yet confirmed with Enter.
    answer(window.get(), QStringLiteral("2"));
    QTRY_COMPARE_WITH_TIMEOUT(page(window.get()), QStringLiteral("ResultPage"), 5000);
    QCOMPARE(text(window.get(), "Score"), QStringLiteral("Right: 2 of 2 (100 %). Mark: 5"));
    QVERIFY(text(window.get(), "ResultNote").contains(QStringLiteral("The time ran out")));
}

void QuizWindowTest::timeRunningOutClosesTheFinishQuestion()
{
    QuizOptions options;
    options.timeLimit = std::chrono::milliseconds(1000);
    auto window = startWindow(
        {{QStringLiteral("a?"), QStringLiteral("1")}, {QStringLiteral("b?"), QStringLiteral("2")}}, options);
    begin(window.get());
    answer(window.get(), QStringLiteral("1"));
    // The pupil leaves the question open; the time decides.
    auto came = onModal<QMessageBox>([](QMessageBox *) {});
    QTest::mouseClick(child(window.get(), "Finish"), Qt::LeftButton);
    QVERIFY(*came);
    QCOMPARE(page(window.get()), QStringLiteral("ResultPage"));
    QCOMPARE(text(window.get(), "Score"), QStringLiteral("Right: 1 of 2 (50 %). Mark: 3"));
    QVERIFY(text(window.get(), "ResultNote").contains(QStringLiteral("The time ran out")));
}

void QuizWindowTest::closingWhileAnsweringAsks()
{
    auto window = startWindow({{QStringLiteral("a?"), QStringLiteral("1")}});
    QVERIFY(window->close());
    window->show();
    begin(window.get());
    QString asked;
    auto came = onModal<QMessageBox>([&](QMessageBox *box) {
        asked = box->text();
        press(box, QMessageBox::No);
    });
    QVERIFY(!window->close());
    QVERIFY(*came);
    QVERIFY(asked.startsWith(QStringLiteral("A pupil is answering.")));
    QVERIFY(window->isVisible());
    came = onModal<QMessageBox>([](QMessageBox *box) { press(box, QMessageBox::Yes); });
    QVERIFY(window->close());
    QVERIFY(*came);
}

void QuizWindowTest::noReviewShowsOnlyTheScore()
{
    QuizOptions options;
    options.review = false;
    auto window = startWindow({{QStringLiteral("Столица России?"), QStringLiteral("Москва")}}, options);
    begin(window.get());
    answer(window.get(), QStringLiteral("Казань"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(page(window.get()), QStringLiteral("ResultPage"));
    QVERIFY(!child(window.get(), "Review")->isVisible());
    for (const QString &shown : shownTexts(window.get()))
        QVERIFY2(!shown.contains(QStringLiteral("Москва")), qPrintable(shown));
}

void QuizWindowTest::nothingToMarkSaysSo()
{
    auto window = startWindow({{QStringLiteral("Опишите осень."), QString()}});
    begin(window.get());
    answer(window.get(), QStringLiteral("Дождь"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(text(window.get(), "Score"),
             QStringLiteral("No answer here is marked by the computer; the teacher marks them."));
    QVERIFY(!text(window.get(), "Score").contains(u'%'));
    QTRY_VERIFY(child(window.get(), "NextPupil")->isEnabled());
    const AttemptListing listing = readAttempts(QFile::encodeName(m_test + QStringLiteral(".results")));
    QCOMPARE(listing.attempts.size(), 1U);
    QCOMPARE(listing.attempts[0].attempt.questions.at(0).answer, QStringLiteral("Дождь"));
    QVERIFY(!listing.attempts[0].attempt.mark);
}

void QuizWindowTest::startPageTellsWhyATestCannotStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("startable");
    QTest::newRow("missing") << "missing" << QByteArray()
                             << "The test %1 cannot be opened: No such file or directory." << false;
    QTest::newRow("a folder") << "." << QByteArray() << "The test %1 cannot be opened: Is a directory."
                              << false;
    QTest::newRow("empty") << "test" << QByteArray()
                           << "This test has no question to ask, so it cannot be started." << false;
    QTest::newRow("only blank questions")
        << "test" << encodedRecords({{QStringLiteral(" "), QStringLiteral("1")}})
        << "This test has no question to ask, so it cannot be started." << false;
    QTest::newRow("a torn tail")
        << "test" << encodedRecords({{QStringLiteral("a?"), QStringLiteral("1")}}) + "xyz"
        << "Questions: 1\nThe file ends in 3 bytes that are not a whole entry; they are "
           "left out."
        << true;
}

void QuizWindowTest::startPageTellsWhyATestCannotStart()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, state);
    QFETCH(bool, startable);
    QVERIFY(writeFile(m_test, bytes));
    QuizOptions options;
    options.testPath = m_dir->filePath(name);
    QuizWindow window(options);
    window.show();
    if (state.contains(QStringLiteral("%1")))
        state = state.arg(QDir::cleanPath(options.testPath));
    QCOMPARE(text(&window, "TestState"), state);
    TestSupport::type(&window, "PupilName", QStringLiteral("Аня"));
    QCOMPARE(child<QPushButton>(&window, "Start")->isEnabled(), startable);
}

void QuizWindowTest::aTestTooLargeForAnAttemptCannotBeStarted()
{
    const QString longest(255, QChar(u'ж'));
    TextPairs pairs;
    for (int i = 0; i < 40000; ++i)
        pairs.append({longest, longest});
    QuizOptions options;
    options.resultsPath = m_dir->filePath(QStringLiteral("results"));
    auto window = startWindow(pairs, options);
    QuizFlow flow;
    QCOMPARE(flow.open(m_test), EFBIG);
    const QLocale locale;
    QCOMPARE(text(window.get(), "TestState"),
             QStringLiteral("This test has %1 entries: too many for one attempt, which can hold at most about "
                            "%2 of them (the teacher's journal and the class table read no larger attempt). "
                            "Split the test into smaller ones in the editor.")
                 .arg(locale.toString(40000), locale.toString(qlonglong(flow.fittingQuestions()))));
    TestSupport::type(window.get(), "PupilName", QStringLiteral("Аня"));
    QVERIFY(!child<QPushButton>(window.get(), "Start")->isEnabled());
    QTest::keyClick(child(window.get(), "PupilName"), Qt::Key_Return);
    QTest::qWait(200);
    QCOMPARE(page(window.get()), QStringLiteral("StartPage"));
    QVERIFY(!QFileInfo::exists(options.resultsPath) || QDir(options.resultsPath).isEmpty());
}

void QuizWindowTest::theAnswerFieldTakesAtMostTheLongestAnswer()
{
    auto window = startWindow({{QStringLiteral("a?"), QStringLiteral("1")}});
    begin(window.get());
    const QString typed = QString(MaxAnswerLength, u'ы') + QStringLiteral("abc");
    answer(window.get(), typed);
    QCOMPARE(child<QLineEdit>(window.get(), "Answer")->text(), typed.left(MaxAnswerLength));
}

void QuizWindowTest::anotherTestIsChosenAndRemembered()
{
    // A quiz started on a test offers no other.
    auto lesson = startWindow({{QStringLiteral("a?"), QStringLiteral("1")}});
    QVERIFY(!child(lesson.get(), "ChooseTest")->isVisible());
    lesson.reset();
    // Started without one, on the remembered test, it does.
    QSettings().setValue(QLatin1String(QuizWindow::TestSettingsKey), m_test);
    QuizOptions options;
    options.heading = QStringLiteral("Контрольная");
    auto window = std::make_unique<QuizWindow>(options);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QCOMPARE(text(window.get(), "TestName"), QStringLiteral("Контрольная"));
    QCOMPARE(text(window.get(), "ResultsPlace"),
             QStringLiteral("Results go to: %1").arg(m_test + QStringLiteral(".results")));
    const QString other = m_dir->filePath(QStringLiteral("other"));
    QVERIFY(writeFile(other,
                      encodedRecords({{QStringLiteral("x?"), QStringLiteral("1")},
                                      {QStringLiteral("y?"), QStringLiteral("2")}})));
    TestSupport::DialogDriver driver({TestSupport::acceptFile(other)});
    driver.run([&] { QTest::mouseClick(child(window.get(), "ChooseTest"), Qt::LeftButton); });
    QVERIFY_DRIVER(driver);
    // The heading given was the first test's.
    QCOMPARE(text(window.get(), "TestName"), QStringLiteral("other"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Quiz: other"));
    QCOMPARE(text(window.get(), "TestState"), QStringLiteral("Questions: 2"));
    // A computer set up once starts with that test next time.
    QuizWindow again {QuizOptions {}};
    QCOMPARE(again.flow().testPath(), other);
    QCOMPARE(again.flow().questionCount(), 2);
}

void QuizWindowTest::anAttemptLeftOffIsGoneOnWith()
{
    const TextPairs pairs {{QStringLiteral("a?"), QStringLiteral("1")},
                           {QStringLiteral("b?"), QStringLiteral("2")},
                           {QStringLiteral("c?"), QStringLiteral("3")}};
    const QByteArray results = QFile::encodeName(m_test + QStringLiteral(".results"));
    {
        auto window = startWindow(pairs);
        begin(window.get());
        answer(window.get(), QStringLiteral("1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        answer(window.get(), QStringLiteral("два"));
        QTest::mouseClick(child(window.get(), "Next"), Qt::LeftButton);
        // The answer typed and left there is kept two seconds after the last key.
        answer(window.get(), QStringLiteral("3"));
        QTRY_VERIFY_WITH_TIMEOUT(readAttempts(results).attempts.size() == 1
                                     && readAttempts(results).attempts[0].attempt.questions[2].answer
                                         == QStringLiteral("3"),
                                 10000);
        QTRY_VERIFY(!window->keeper()->status().busy);
        // The computer freezes here: the window goes without a word.
    }
    auto window = startWindow(pairs);
    QString offer;
    auto came = onModal<QMessageBox>([&](QMessageBox *box) {
        offer = box->text();
        press(box, QMessageBox::Yes);
    });
    begin(window.get(), QStringLiteral("аня петрова"));
    QVERIFY(*came);
    QVERIFY2(offer.contains(QStringLiteral("with 3 of 3 questions answered")), qPrintable(offer));
    QCOMPARE(text(window.get(), "Progress"), QStringLiteral("Question 3 of 3"));
    QCOMPARE(child<QLineEdit>(window.get(), "Answer")->text(), QStringLiteral("3"));
    QTest::mouseClick(child(window.get(), "Back"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(window.get(), "Answer")->text(), QStringLiteral("два"));
    QTest::mouseClick(child(window.get(), "Finish"), Qt::LeftButton);
    QTRY_VERIFY(child(window.get(), "NextPupil")->isEnabled());
    // One attempt, finished, in place of the one in progress.
    const QStringList names = QDir(QFile::decodeName(results)).entryList(QDir::Files);
    QCOMPARE(names.size(), 1);
    const AttemptListing listing = readAttempts(results);
    QCOMPARE(listing.attempts.size(), 1U);
    QCOMPARE(listing.attempts[0].attempt.state, Attempt::State::Finished);
    QCOMPARE(listing.attempts[0].attempt.pupil, QStringLiteral("Аня Петрова"));
    QCOMPARE(listing.attempts[0].attempt.right, 2);
}

void QuizWindowTest::declinedAttemptStaysAsItWas()
{
    const TextPairs pairs {{QStringLiteral("a?"), QStringLiteral("1")},
                           {QStringLiteral("b?"), QStringLiteral("2")}};
    const QByteArray results = QFile::encodeName(m_test + QStringLiteral(".results"));
    {
        auto window = startWindow(pairs);
        begin(window.get());
        answer(window.get(), QStringLiteral("1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!window->keeper()->status().busy);
    }
    const AttemptListing before = readAttempts(results);
    QCOMPARE(before.attempts.size(), 1U);
    auto window = startWindow(pairs);
    auto came = onModal<QMessageBox>([](QMessageBox *box) { press(box, QMessageBox::No); });
    begin(window.get());
    QVERIFY(*came);
    QTRY_COMPARE(QApplication::focusWidget(), child(window.get(), "Answer"));
    QCOMPARE(text(window.get(), "Progress"), QStringLiteral("Question 1 of 2"));
    QVERIFY(child<QLineEdit>(window.get(), "Answer")->text().isEmpty());
    answer(window.get(), QStringLiteral("x"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!window->keeper()->status().busy);
    const AttemptListing after = readAttempts(results);
    QCOMPARE(after.attempts.size(), 2U);
    const auto old = std::find_if(after.attempts.begin(), after.attempts.end(), [&](const AttemptFile &f) {
        return f.attempt.id == before.attempts[0].attempt.id;
    });
    QVERIFY(old != after.attempts.end());
    QCOMPARE(old->attempt, before.attempts[0].attempt);
}

void QuizWindowTest::aFifoAtTheResultsPlaceIsRefusedWithItsReason()
{
    QuizOptions options;
    options.resultsPath = m_dir->filePath(QStringLiteral("results"));
    QCOMPARE(::mkfifo(QFile::encodeName(options.resultsPath).constData(), 0666), 0);
    auto window = startWindow({{QStringLiteral("a?"), QStringLiteral("1")}}, options);
    begin(window.get());
    answer(window.get(), QStringLiteral("1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(page(window.get()), QStringLiteral("ResultPage"));
    QCOMPARE(text(window.get(), "Score"), QStringLiteral("Right: 1 of 1 (100 %). Mark: 5"));
    QTRY_VERIFY(child(window.get(), "NextPupil")->isEnabled());
    QVERIFY2(text(window.get(), "KeepNote")
                 .startsWith(QStringLiteral("The attempt is not yet with the teacher: the results folder %1 "
                                            "cannot take it (it is not a folder")
                                 .arg(options.resultsPath)),
             qPrintable(text(window.get(), "KeepNote")));
    QVERIFY(child(window.get(), "Deliver")->isVisible());
    const QByteArray unsentFolder = window->keeper()->unsentFolder();
    const AttemptListing unsent = readAttempts(unsentFolder);
    QCOMPARE(unsent.attempts.size(), 1U);
    QCOMPARE(unsent.attempts[0].attempt.state, Attempt::State::Finished);

    // The teacher puts a folder there; the next start delivers the attempt.
    window.reset();
    QVERIFY(QFile::remove(options.resultsPath));
    QVERIFY(QDir().mkdir(options.resultsPath));
    window = startWindow({{QStringLiteral("a?"), QStringLiteral("1")}}, options);
    QTRY_COMPARE(QDir(QFile::decodeName(unsentFolder)).entryList(QDir::Files).size(), 0);
    const AttemptListing delivered = readAttempts(QFile::encodeName(options.resultsPath));
    QCOMPARE(delivered.attempts.size(), 1U);
    QCOMPARE(delivered.attempts[0].attempt, unsent.attempts[0].attempt);
}

void QuizWindowTest::aShareThatIsGoneKeepsTheAttemptHere()
{
    REQUIRE_MOUNT("fuse");
    const QString mount = m_dir->filePath(QStringLiteral("share"));
    QVERIFY(QDir().mkpath(mount));
    TestSupport::FaultFs share(mount);
    QVERIFY2(share.mounted(), "faultfs did not mount");
    QuizOptions options;
    options.resultsPath = mount; // faultfs keeps files in its top folder only
    auto window = startWindow(
        {{QStringLiteral("a?"), QStringLiteral("1")}, {QStringLiteral("b?"), QStringLiteral("2")}}, options);
    begin(window.get());
    QTRY_VERIFY(!window->keeper()->status().busy);
    QVERIFY(share.setFault("create", EIO));
    answer(window.get(), QStringLiteral("1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!window->keeper()->status().busy);
    // The pupil is told while answering.
    QVERIFY(text(window.get(), "AnswerKeeping")
                .startsWith(QStringLiteral("The attempt is not yet with the teacher")));
    answer(window.get(), QStringLiteral("2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(child(window.get(), "NextPupil")->isEnabled());
    QVERIFY(text(window.get(), "KeepNote").contains(QStringLiteral("(Input/output error)")));
    // The share is back: the button delivers it, once.
    QVERIFY(share.setFault("create", 0));
    QTest::mouseClick(child(window.get(), "Deliver"), Qt::LeftButton);
    QTRY_VERIFY(!window->keeper()->status().busy);
    QTRY_COMPARE(window->keeper()->unsentCount(), 0);
    const AttemptListing listing = readAttempts(QFile::encodeName(mount));
    QCOMPARE(listing.attempts.size(), 1U);
    QCOMPARE(listing.attempts[0].attempt.state, Attempt::State::Finished);
    QCOMPARE(listing.attempts[0].attempt.right, 2);
    QCOMPARE(QDir(mount).entryList({QStringLiteral("*.json")}, QDir::Files).size(), 1);
    QCOMPARE(QDir(QFile::decodeName(window->keeper()->unsentFolder())).entryList(QDir::Files).size(), 0);
}

void QuizWindowTest::aShareThatHangsNeverFreezesTheWindow()
{
    REQUIRE_MOUNT("fuse");
    const QString mount = m_dir->filePath(QStringLiteral("share"));
    QVERIFY(QDir().mkpath(mount));
    TestSupport::FaultFs share(mount);
    QVERIFY2(share.mounted(), "faultfs did not mount");
    QuizOptions options;
    options.resultsPath = mount;
    auto window = startWindow(
        {{QStringLiteral("a?"), QStringLiteral("1")}, {QStringLiteral("b?"), QStringLiteral("2")}}, options);
    begin(window.get());
    QTRY_VERIFY(!window->keeper()->status().busy);
    window->keeper()->setPatience(std::chrono::milliseconds(300));
    // The server stops answering in the middle of a save.
    const QString signal = m_dir->filePath(QStringLiteral("sync"));
    QVERIFY(share.holdNextSync(signal));
    answer(window.get(), QStringLiteral("1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(QFileInfo::exists(signal + QStringLiteral(".held")));
    // The pupil goes on answering and finishes while the share hangs.
    QCOMPARE(text(window.get(), "Progress"), QStringLiteral("Question 2 of 2"));
    QTRY_VERIFY(text(window.get(), "AnswerKeeping").startsWith(QStringLiteral("The attempt is being kept…")));
    answer(window.get(), QStringLiteral("2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(page(window.get()), QStringLiteral("ResultPage"));
    QCOMPARE(text(window.get(), "Score"), QStringLiteral("Right: 2 of 2 (100 %). Mark: 5"));
    QTRY_VERIFY(child(window.get(), "NextPupil")->isEnabled());
    QVERIFY(text(window.get(), "KeepNote").contains(QStringLiteral("does not answer")));
    // The finished attempt is on this computer meanwhile, not only in memory.
    const QByteArray unsent = window->keeper()->unsentFolder();
    QTRY_VERIFY(readAttempts(unsent).attempts.size() == 1
                && readAttempts(unsent).attempts[0].attempt.state == Attempt::State::Finished);
    QVERIFY(QFileInfo::exists(signal + QStringLiteral(".held")));

    // The share answers again: the finished attempt reaches it, once, and
    // the copy here goes.
    QVERIFY(writeFile(signal + QStringLiteral(".release"), "go"));
    QTRY_VERIFY_WITH_TIMEOUT(
        text(window.get(), "KeepNote").startsWith(QStringLiteral("The attempt is kept in ")), 20000);
    const AttemptListing listing = readAttempts(QFile::encodeName(mount));
    QCOMPARE(listing.attempts.size(), 1U);
    QCOMPARE(listing.attempts[0].attempt.state, Attempt::State::Finished);
    QCOMPARE(QDir(mount).entryList({QStringLiteral("*.json")}, QDir::Files).size(), 1);
    QCOMPARE(QDir(QFile::decodeName(unsent)).entryList(QDir::Files).size(), 0);
}

void QuizWindowTest::labelsAreHeardAsTheTextTheyShow()
{
    QuizOptions options;
    options.timeLimit = std::chrono::minutes(5);
    auto window = startWindow(
        {{QStringLiteral("Столица России?"), QStringLiteral("Москва")}, {QStringLiteral("b?"), QString()}},
        options);
    checkWhatIsHeard(window.get());
    begin(window.get());
    QCOMPARE(spokenName(child(window.get(), "Progress")), QStringLiteral("Question 1 of 2"));
    checkWhatIsHeard(window.get());
    answer(window.get(), QStringLiteral("Москва"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    answer(window.get(), QStringLiteral("x"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(page(window.get()), QStringLiteral("ResultPage"));
    QCOMPARE(spokenName(child(window.get(), "Score")), QStringLiteral("Right: 1 of 1 (100 %). Mark: 5"));
    checkWhatIsHeard(window.get());
}

void QuizWindowTest::startPageShowsTheHeading_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("rememberedForThisTest");
    QTest::addColumn<QString>("shown");
    QTest::newRow("given on the command line") << "Контрольная №2" << true << "Контрольная №2";
    QTest::newRow("remembered by the editor") << "" << true << "Диктант, 5 «Б»";
    QTest::newRow("remembered for another test only") << "" << false << "test";
}

void QuizWindowTest::startPageShowsTheHeading()
{
    QFETCH(QString, given);
    QFETCH(bool, rememberedForThisTest);
    QFETCH(QString, shown);
    {
        // As the editor keeps it: by the test's absolute path.
        QSettings editor(QStringLiteral("testmaker"), QStringLiteral("testmaker-editor"));
        QVariantMap headings;
        headings.insert(
            m_dir->filePath(rememberedForThisTest ? QStringLiteral("test") : QStringLiteral("other")),
            QStringLiteral("Диктант, 5 «Б»"));
        editor.setValue(QStringLiteral("sheetHeadings"), headings);
    }
    // Opened by a relative name, as "testmaker-quiz test" in its folder.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    QuizOptions options;
    options.testPath = QStringLiteral("test");
    options.heading = given;
    auto window = startWindow({{QStringLiteral("a?"), QStringLiteral("1")}}, options);
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(text(window.get(), "TestName"), shown);
    // Only the results folder's line names a path, the full one.
    QCOMPARE(text(window.get(), "ResultsPlace"),
             QStringLiteral("Results go to: %1").arg(m_dir->filePath(QStringLiteral("test.results"))));
    for (const QString &text : shownTexts(window.get()))
        QVERIFY2(!text.contains(m_dir->path()) || text.startsWith(QStringLiteral("Results go to: ")),
                 qPrintable(text));
    QSettings(QStringLiteral("testmaker"), QStringLiteral("testmaker-editor")).clear();
}

void QuizWindowTest::reviewFitsTheWindowWithWrappedTexts()
{
    TextPairs pairs;
    for (int i = 0; i < 30; ++i)
        pairs.append({longText("вопрос", 12), longText("ответ", 6)});
    auto window = startWindow(pairs);
    QCOMPARE(window->size(), QSize(720, 480));
    begin(window.get());
    for (int i = 0; i < 30; ++i) {
        // A long typed answer must wrap too.
        child<QLineEdit>(window.get(), "Answer")->setText(longText("typed", 8));
        if (i + 1 < 30)
            QTest::mouseClick(child(window.get(), "Next"), Qt::LeftButton);
    }
    QTest::mouseClick(child(window.get(), "Finish"), Qt::LeftButton);
    QCOMPARE(page(window.get()), QStringLiteral("ResultPage"));
    auto *review = child<QTableView>(window.get(), "Review");
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCoreApplication::processEvents();
    QCOMPARE(review->horizontalScrollBar()->maximum(), 0);
    const QHeaderView *columns = review->horizontalHeader();
    QVERIFY2(columns->length() <= review->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(columns->length()).arg(review->viewport()->width())));
    for (int column = 0; column < review->model()->columnCount(); ++column)
        QVERIFY2(columns->sectionSize(column) > 0, qPrintable(QString::number(column)));
    // The question takes the widest column, and its text wraps onto lines
    // enough to show it whole.
    QVERIFY(columns->sectionSize(ReviewModel::QuestionColumn)
            > columns->sectionSize(ReviewModel::AnswerColumn));
    const int line = review->fontMetrics().height();
    const auto fitted = [&](int row) {
        const QModelIndex question = review->model()->index(row, ReviewModel::QuestionColumn);
        // At least this high: the cell's text is narrower than its column.
        const QRect needed = review->fontMetrics().boundingRect(
            QRect(0, 0, columns->sectionSize(ReviewModel::QuestionColumn), 10000), Qt::TextWordWrap,
            question.data().toString());
        return review->rowHeight(row) > 2 * line && review->rowHeight(row) >= needed.height();
    };
    QVERIFY2(fitted(0), qPrintable(QString::number(review->rowHeight(0))));
    // Rows that come into view on scrolling are fitted as they come.
    review->scrollToBottom();
    QCoreApplication::processEvents();
    QVERIFY2(fitted(29), qPrintable(QString::number(review->rowHeight(29))));
    QCOMPARE(review->horizontalScrollBar()->maximum(), 0);
}

void QuizWindowTest::scoreOnlyPageKeepsItsLinesTogether()
{
    QuizOptions options;
    options.review = false;
    auto window = startWindow({{QStringLiteral("Столица России?"), QStringLiteral("Москва")},
                               {QStringLiteral("Опишите зиму."), QString()}},
                              options);
    begin(window.get());
    answer(window.get(), QStringLiteral("Москва"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    answer(window.get(), QStringLiteral("Холодно"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(page(window.get()), QStringLiteral("ResultPage"));
    // Each line is as tall as its text and the next follows it at the
    // layout's spacing; the room left is below them, above the button.
    const QWidget *previous = nullptr;
    for (const char *name : {"Score", "ResultNote", "KeepNote"}) {
        auto *label = child<QLabel>(window.get(), name);
        QVERIFY(label->isVisible());
        QVERIFY(!label->text().isEmpty());
        QVERIFY2(label->height() <= label->heightForWidth(label->width()),
                 qPrintable(QStringLiteral("%1: %2 > %3")
                                .arg(QLatin1String(name))
                                .arg(label->height())
                                .arg(label->heightForWidth(label->width()))));
        if (previous)
            QVERIFY2(label->y() - previous->geometry().bottom() < label->fontMetrics().height(), name);
        previous = label;
    }
    auto *nextPupil = child(window.get(), "NextPupil");
    QVERIFY(nextPupil->mapTo(window.get(), QPoint(0, nextPupil->height())).y() > window->height() * 3 / 4);
}

void QuizWindowTest::lessonOptionsFromTheEditorWorkTogether()
{
    // As Start Quiz runs it: --maximized --heading TEXT --shuffle
    // --minutes 5 --no-review --marks 60,40,20.
    const ParsedCommandLine parsed = parseCommandLine(
        {QStringLiteral("testmaker-quiz"), QStringLiteral("--maximized"), QStringLiteral("--heading"),
         QStringLiteral("Урок 7"), QStringLiteral("--shuffle"), QStringLiteral("--minutes"),
         QStringLiteral("5"), QStringLiteral("--no-review"), QStringLiteral("--marks"),
         QStringLiteral("60,40,20"), m_test});
    QCOMPARE(parsed.exitCode, -1);
    if (!writeFile(m_test,
                   encodedRecords({{QStringLiteral("один?"), QStringLiteral("1")},
                                   {QStringLiteral("два?"), QStringLiteral("2")},
                                   {QStringLiteral("три?"), QStringLiteral("3")}})))
        QFAIL("cannot write the test");
    QuizWindow window(parsed.options);
    window.showAsAsked();
    QVERIFY(window.isMaximized());
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(text(&window, "TestName"), QStringLiteral("Урок 7"));
    QVERIFY(text(&window, "TestState").contains(QStringLiteral("Time: 5 min")));
    begin(&window);
    QVERIFY(child(&window, "TimeLeft")->isVisible());
    QStringList asked;
    const QHash<QString, QString> answers {{QStringLiteral("один?"), QStringLiteral("1")},
                                           {QStringLiteral("два?"), QStringLiteral("2")},
                                           {QStringLiteral("три?"), QStringLiteral("неверно")}};
    for (int i = 0; i < 3; ++i) {
        const QString question = child<QPlainTextEdit>(&window, "QuestionText")->toPlainText();
        asked << question;
        answer(&window, answers.value(question));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    asked.sort();
    QCOMPARE(asked, QStringList({QStringLiteral("два?"), QStringLiteral("один?"), QStringLiteral("три?")}));
    QCOMPARE(page(&window), QStringLiteral("ResultPage"));
    // 66 % is a 5 from 60 %; the default marks would give a 3.
    QCOMPARE(text(&window, "Score"), QStringLiteral("Right: 2 of 3 (66 %). Mark: 5"));
    QVERIFY(!child(&window, "Review")->isVisible());
    QTRY_VERIFY(child(&window, "NextPupil")->isEnabled());
    const AttemptListing listing = readAttempts(QFile::encodeName(m_test + QStringLiteral(".results")));
    QCOMPARE(listing.attempts.size(), 1U);
    QCOMPARE(listing.attempts[0].attempt.mark, 5);
    QCOMPARE(listing.attempts[0].attempt.thresholds, (std::array<int, 3> {60, 40, 20}));
}

QTEST_MAIN(QuizWindowTest)
#include "tst_quizwindow.moc"
