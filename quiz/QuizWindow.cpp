#include "QuizWindow.h"

#include "ReviewModel.h"
#include "StoreText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <cerrno>

namespace {

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *result = new QPushButton(text, parent);
    result->setObjectName(QLatin1String(name));
    result->setAccessibleName(QString(text).remove(u'&'));
    // Enter presses a focused button, outside a dialog too.
    result->setAutoDefault(true);
    return result;
}

// A label speaks its own text to a screen reader, so it is never given
// an accessible name: the name would be read in place of the figure.
QLabel *label(const char *name, QWidget *parent)
{
    auto *result = new QLabel(parent);
    result->setObjectName(QLatin1String(name));
    result->setWordWrap(true);
    result->setTextFormat(Qt::PlainText);
    return result;
}

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Why the results folder did not take an attempt.
QString keepingReason(int error)
{
    if (error == ENOTDIR)
        return QuizWindow::tr("it is not a folder (a file, FIFO, socket or device is there)");
    if (error == EACCES)
        return QuizWindow::tr("it is another user's symbolic link, or not to be written (%1)")
            .arg(systemReason(error));
    return systemReason(error);
}

// The heading the editor keeps for printing a test, by its absolute path.
QString rememberedHeading(const QString &path)
{
    const QSettings editor(QStringLiteral("testmaker"), QStringLiteral("testmaker-editor"));
    return editor.value(QLatin1String("sheetHeadings"))
        .toMap()
        .value(QFileInfo(path).absoluteFilePath())
        .toString()
        .trimmed();
}

} // namespace

QuizWindow::QuizWindow(const QuizOptions &options, QWidget *parent)
    : QWidget(parent)
    , m_flow(options)
{
    setObjectName(QStringLiteral("QuizWindow"));
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("Pages"));
    m_startPage = createStartPage();
    m_questionPage = createQuestionPage();
    m_resultPage = createResultPage();
    m_pages->addWidget(m_startPage);
    m_pages->addWidget(m_questionPage);
    m_pages->addWidget(m_resultPage);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    resize(720, 480);

    m_timer.setInterval(250);
    connect(&m_timer, &QTimer::timeout, this, &QuizWindow::checkTime);
    m_idle.setSingleShot(true);
    m_idle.setInterval(2000);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        keepAnswer();
        keepAttempt();
    });
    connect(m_answer, &QLineEdit::textEdited, &m_idle, qOverload<>(&QTimer::start));
    // A share that does not answer the look for an attempt to go on with
    // does not keep the pupil from starting.
    m_lookupPatience.setSingleShot(true);
    m_lookupPatience.setInterval(5000);
    connect(&m_lookupPatience, &QTimer::timeout, this, [this] { begin(nullptr); });
    connect(&m_lookup, &QFutureWatcher<std::vector<Attempt>>::finished, this, &QuizWindow::lookedFor);
    // In a lesson the test is the teacher's choice: no file dialog.
    m_chooseTest->setVisible(options.testPath.isEmpty());

    QString path = options.testPath;
    if (path.isEmpty())
        path = QSettings().value(QLatin1String(TestSettingsKey)).toString();
    if (path.isEmpty())
        path = QStringLiteral("test");
    m_givenHeading = options.heading;
    openTest(path);
    m_pupilName->setFocus();
}

QuizWindow::~QuizWindow()
{
    m_lookup.disconnect(this);
    // The table's header and scroll bar still signal while QWidget's
    // destructor takes them down, when this is no QuizWindow any more.
    m_review->horizontalHeader()->disconnect(this);
    m_review->verticalScrollBar()->disconnect(this);
    m_review->viewport()->removeEventFilter(this);
}

void QuizWindow::showAsAsked()
{
    if (m_flow.options().maximized)
        showMaximized();
    else
        show();
}

QWidget *QuizWindow::createStartPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("StartPage"));
    m_testName = label("TestName", page);
    QFont bigger = m_testName->font();
    bigger.setPointSizeF(bigger.pointSizeF() * 1.3);
    m_testName->setFont(bigger);
    m_testState = label("TestState", page);
    m_resultsPlace = label("ResultsPlace", page);
    m_chooseTest = button(tr("&Choose Another Test…"), "ChooseTest", page);
    auto *nameLabel = new QLabel(tr("Your &name:"), page);
    m_pupilName = new QLineEdit(page);
    m_pupilName->setObjectName(QStringLiteral("PupilName"));
    m_pupilName->setAccessibleName(tr("Your name"));
    m_pupilName->setMaxLength(int(QuizFlow::MaxPupilLength));
    nameLabel->setBuddy(m_pupilName);
    m_start = button(tr("&Start"), "Start", page);

    auto *chooseRow = new QHBoxLayout;
    chooseRow->addWidget(m_chooseTest);
    chooseRow->addStretch();
    auto *startRow = new QHBoxLayout;
    startRow->addStretch();
    startRow->addWidget(m_start);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_testName);
    layout->addWidget(m_testState);
    layout->addWidget(m_resultsPlace);
    layout->addLayout(chooseRow);
    layout->addSpacing(16);
    layout->addWidget(nameLabel);
    layout->addWidget(m_pupilName);
    layout->addStretch();
    layout->addLayout(startRow);
    setTabOrder(m_pupilName, m_start);
    setTabOrder(m_start, m_chooseTest);

    connect(m_chooseTest, &QPushButton::clicked, this, &QuizWindow::chooseTest);
    connect(m_pupilName, &QLineEdit::textChanged, this, &QuizWindow::updateStartButton);
    connect(m_pupilName, &QLineEdit::returnPressed, this, &QuizWindow::startAttempt);
    connect(m_start, &QPushButton::clicked, this, &QuizWindow::startAttempt);
    return page;
}

QWidget *QuizWindow::createQuestionPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("QuestionPage"));
    m_progress = label("Progress", page);
    m_timeLeft = label("TimeLeft", page);
    m_timeLeft->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_questionText = new QPlainTextEdit(page);
    m_questionText->setObjectName(QStringLiteral("QuestionText"));
    m_questionText->setAccessibleName(tr("Question"));
    m_questionText->setReadOnly(true);
    // The whole question, wrapped, also a long word without spaces.
    m_questionText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_questionText->setFocusPolicy(Qt::NoFocus);
    m_questionText->setFrameShape(QFrame::NoFrame);
    // It reads as the page's text, not as a field to type in.
    QPalette plain = m_questionText->palette();
    plain.setColor(QPalette::Base, plain.color(QPalette::Window));
    m_questionText->setPalette(plain);
    QFont bigger = m_questionText->font();
    bigger.setPointSizeF(bigger.pointSizeF() * 1.3);
    m_questionText->setFont(bigger);
    auto *answerLabel = new QLabel(tr("Your &answer:"), page);
    m_answer = new QLineEdit(page);
    m_answer->setObjectName(QStringLiteral("Answer"));
    m_answer->setAccessibleName(tr("Your answer"));
    m_answer->setMaxLength(int(MaxAnswerLength));
    answerLabel->setBuddy(m_answer);
    m_back = button(tr("&Back"), "Back", page);
    m_next = button(tr("&Next"), "Next", page);
    m_finish = button(tr("&Finish"), "Finish", page);
    m_answerKeeping = label("AnswerKeeping", page);

    auto *top = new QHBoxLayout;
    top->addWidget(m_progress);
    top->addWidget(m_timeLeft);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addStretch();
    buttons->addWidget(m_finish);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(m_questionText, 1);
    layout->addWidget(answerLabel);
    layout->addWidget(m_answer);
    layout->addLayout(buttons);
    layout->addWidget(m_answerKeeping);

    connect(m_answer, &QLineEdit::returnPressed, this, &QuizWindow::enterPressed);
    connect(m_back, &QPushButton::clicked, this, &QuizWindow::goBack);
    connect(m_next, &QPushButton::clicked, this, &QuizWindow::goNext);
    connect(m_finish, &QPushButton::clicked, this, &QuizWindow::finishPressed);
    return page;
}

QWidget *QuizWindow::createResultPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("ResultPage"));
    m_score = label("Score", page);
    QFont bigger = m_score->font();
    bigger.setPointSizeF(bigger.pointSizeF() * 1.5);
    bigger.setBold(true);
    m_score->setFont(bigger);
    m_resultNote = label("ResultNote", page);
    m_keepNote = label("KeepNote", page);
    m_reviewModel = new ReviewModel(m_flow, this);
    m_review = new QTableView(page);
    m_review->setObjectName(QStringLiteral("Review"));
    m_review->setAccessibleName(tr("Answers"));
    m_review->setModel(m_reviewModel);
    m_review->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_review->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_review->setWordWrap(true);
    m_review->setTextElideMode(Qt::ElideNone);
    m_review->verticalHeader()->hide();
    // The table fits the window (fitReviewColumns), and its texts wrap.
    QHeaderView *columns = m_review->horizontalHeader();
    columns->setStretchLastSection(false);
    columns->setSectionResizeMode(QHeaderView::Fixed);
    columns->setSectionResizeMode(ReviewModel::QuestionColumn, QHeaderView::Stretch);
    m_review->viewport()->installEventFilter(this);
    connect(m_review->verticalScrollBar(), &QScrollBar::valueChanged, this, &QuizWindow::fitReviewRows);
    connect(columns, &QHeaderView::sectionResized, this, &QuizWindow::fitReviewRows);
    m_nextPupil = button(tr("Next &Pupil"), "NextPupil", page);
    m_deliver = button(tr("&Deliver to the Teacher"), "Deliver", page);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_deliver);
    buttons->addStretch();
    buttons->addWidget(m_nextPupil);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_score);
    layout->addWidget(m_resultNote);
    layout->addWidget(m_keepNote);
    layout->addWidget(m_review, 1);
    // Takes the room the table leaves when the page shows only the score,
    // so that the notes stay together under it.
    layout->addStretch(0);
    layout->addLayout(buttons);

    connect(m_nextPupil, &QPushButton::clicked, this, &QuizWindow::nextPupil);
    connect(m_deliver, &QPushButton::clicked, this, [this] {
        // A finished attempt that no folder took is tried again.
        if (m_keeper->status().where == AttemptKeeper::Where::Nowhere)
            keepAttempt();
        else
            m_keeper->deliver();
    });
    return page;
}

bool QuizWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_review->viewport() && event->type() == QEvent::Resize)
        fitReviewColumns();
    return QWidget::eventFilter(watched, event);
}

void QuizWindow::changeEvent(QEvent *event)
{
    // A box closed before the window is active again (the offer to go on)
    // leaves the focus with the start page's field, hidden by then.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()
        && m_pages->currentWidget() == m_questionPage && !m_questionPage->isAncestorOf(focusWidget()))
        m_answer->setFocus();
    QWidget::changeEvent(event);
}

void QuizWindow::fitReviewColumns()
{
    // The number and the verdict as wide as their longest texts, known
    // without reading the test; of the rest, the question half and each
    // answer a quarter.
    QHeaderView *columns = m_review->horizontalHeader();
    const QFontMetrics metrics = m_review->fontMetrics();
    // The delegate's margins, the grid line and room for rounding.
    const int margin
        = 2 * (m_review->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_review) + 1) + 4;
    const auto fit = [&](int column, const QStringList &texts) {
        int width = columns->sectionSizeHint(column);
        for (const QString &text : texts)
            width = std::max(width, metrics.horizontalAdvance(text) + margin);
        columns->resizeSection(column, width);
        return width;
    };
    const int rest = m_review->viewport()->width()
        - fit(ReviewModel::NumberColumn, {QString::number(m_reviewModel->rowCount())})
        - fit(ReviewModel::VerdictColumn,
              {ReviewModel::verdictText(Verdict::Right), ReviewModel::verdictText(Verdict::Wrong),
               ReviewModel::verdictText(Verdict::NotMarked)});
    for (const int column : {ReviewModel::AnswerColumn, ReviewModel::CorrectColumn})
        columns->resizeSection(column, std::max(rest / 4, columns->minimumSectionSize()));
    fitReviewRows();
}

void QuizWindow::fitReviewRows()
{
    if (m_reviewModel->rowCount() == 0)
        return;
    const int first = std::max(0, m_review->rowAt(0));
    int last = m_review->rowAt(m_review->viewport()->height() - 1);
    if (last < 0)
        last = m_reviewModel->rowCount() - 1;
    for (int row = first; row <= last; ++row)
        m_review->resizeRowToContents(row);
}

QString QuizWindow::resultsFolder() const
{
    return m_keeper ? QFile::decodeName(m_keeper->folder()) : QString();
}

void QuizWindow::openTest(const QString &path)
{
    const int error = m_flow.open(path);
    setWindowTitle(tr("Quiz: %1").arg(QFileInfo(path).fileName()));
    QString heading = m_givenHeading;
    if (heading.isEmpty())
        heading = rememberedHeading(path);
    if (heading.isEmpty())
        heading = QFileInfo(path).fileName();
    m_testName->setText(heading);
    QStringList state;
    if (error == EFBIG && m_flow.fittingQuestions() >= 0) {
        const QLocale locale;
        state << tr("This test has %1 entries: too many for one attempt, which can hold at most about %2 "
                    "of them (the teacher's journal and the class table read no larger attempt). "
                    "Split the test into smaller ones in the editor.")
                     .arg(locale.toString(qlonglong(m_flow.refusedEntries())),
                          locale.toString(qlonglong(m_flow.fittingQuestions())));
    } else if (error != 0) {
        // The heading alone would not say where the quiz looked.
        state << tr("The test %1 cannot be opened: %2.").arg(shownPath(path), systemReason(error));
    } else if (m_flow.questionCount() == 0) {
        state << tr("This test has no question to ask, so it cannot be started.");
    } else {
        state << tr("Questions: %1").arg(m_flow.questionCount());
        if (m_flow.options().timeLimit.count() > 0)
            state << tr("Time: %1 min").arg(m_flow.options().timeLimit.count() / 60000);
    }
    if (error == 0 && m_flow.trailingBytes() > 0)
        state << tr("The file ends in %1 bytes that are not a whole entry; they are left out.")
                     .arg(m_flow.trailingBytes());
    m_testState->setText(state.join(u'\n'));
    // Absolute once: the working folder may change meanwhile.
    const QString given = m_flow.options().resultsPath;
    const QByteArray folder = QFile::encodeName(
        QFileInfo(given.isEmpty() ? path + QStringLiteral(".results") : given).absoluteFilePath());
    if (!m_keeper || m_keeper->folder() != folder) {
        m_keeper = std::make_unique<AttemptKeeper>(folder);
        connect(m_keeper.get(), &AttemptKeeper::statusChanged, this, &QuizWindow::showKeeping);
        // What an earlier run could not deliver goes now.
        m_keeper->deliver();
    }
    // So that the teacher sees before the lesson that every computer
    // points to the same folder.
    m_resultsPlace->setText(tr("Results go to: %1").arg(shownPath(resultsFolder())));
    updateStartButton();
}

void QuizWindow::chooseTest()
{
    const QString chosen = QFileDialog::getOpenFileName(
        this, tr("Choose a Test"), QFileInfo(m_flow.testPath()).absolutePath(), tr("All files (*)"));
    if (chosen.isEmpty())
        return;
    QSettings().setValue(QLatin1String(TestSettingsKey), QFileInfo(chosen).absoluteFilePath());
    // The heading given on the command line was that test's.
    m_givenHeading.clear();
    openTest(chosen);
}

void QuizWindow::updateStartButton()
{
    m_start->setEnabled(m_flow.canStart(m_pupilName->text()));
}

void QuizWindow::startAttempt()
{
    if (!m_flow.canStart(m_pupilName->text()) || m_lookup.isRunning() || m_lookupPatience.isActive())
        return;
    // The test as it is now is the attempt's, read once.
    openTest(m_flow.testPath());
    if (!m_flow.canStart(m_pupilName->text()))
        return;
    m_lookingFor = m_pupilName->text();
    m_start->setEnabled(false);
    m_lookupPatience.start();
    m_lookup.setFuture(m_keeper->lookFor(m_lookingFor, m_flow.testSha256()));
}

void QuizWindow::lookedFor()
{
    if (!m_lookupPatience.isActive())
        return; // started meanwhile without it
    m_lookupPatience.stop();
    const std::vector<Attempt> found = m_lookup.result();
    if (found.empty()) {
        begin(nullptr);
        return;
    }
    // The one left off last.
    const Attempt *latest = &found.front();
    for (const Attempt &a : found)
        if (a.started > latest->started)
            latest = &a;
    std::int64_t answered = 0;
    for (const AttemptQuestion &q : latest->questions)
        answered += q.answer.isEmpty() ? 0 : 1;
    QMessageBox box(
        QMessageBox::Question, windowTitle(),
        tr("%1 has an attempt at this test in progress, begun %2 on %3, with %4 of %5 "
           "questions answered. Go on with it?")
            .arg(latest->pupil, QLocale().toString(latest->started, QLocale::ShortFormat), latest->computer)
            .arg(answered)
            .arg(latest->questions.size()),
        QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("GoOn"));
    box.setInformativeText(tr("No starts a new attempt; the one in progress stays as it is."));
    box.setDefaultButton(QMessageBox::Yes);
    const Attempt chosen = *latest;
    const bool goOn = box.exec() == QMessageBox::Yes;
    activateWindow();
    begin(goOn ? &chosen : nullptr);
}

void QuizWindow::begin(const Attempt *resumed)
{
    m_lookupPatience.stop();
    if (m_flow.isRunning() || !m_flow.canStart(m_lookingFor)) {
        updateStartButton();
        return;
    }
    if (!resumed || !m_flow.resume(*resumed))
        m_flow.start(m_lookingFor);
    m_timeRanOut = false;
    m_timeLeft->setVisible(m_flow.timeLeft().count() >= 0);
    if (m_flow.timeLeft().count() >= 0)
        m_timer.start();
    m_pages->setCurrentWidget(m_questionPage);
    showStep();
    keepAttempt();
}

void QuizWindow::keepAttempt()
{
    m_idle.stop();
    if (m_flow.isRunning() || m_flow.isFinished())
        m_keeper->keepMade(m_flow.attemptFileLater());
    showKeeping();
}

void QuizWindow::showKeeping()
{
    const AttemptKeeper::Status status = m_keeper->status();
    const QString folder = shownPath(resultsFolder());
    QString note;
    if (status.busy && status.waiting)
        note = tr("The attempt is being kept… The results folder %1 does not answer; meanwhile the attempt "
                  "is kept on this computer.")
                   .arg(folder);
    else if (status.busy)
        note = tr("The attempt is being kept…");
    else if (status.where == AttemptKeeper::Where::Folder)
        note = tr("The attempt is kept in %1.").arg(shownPath(QFile::decodeName(status.path)));
    else if (status.where == AttemptKeeper::Where::Locally)
        note = tr("The attempt is not yet with the teacher: the results folder %1 cannot take it (%2). It is "
                  "kept on this computer and delivered as soon as the folder can take it.")
                   .arg(folder, keepingReason(status.error));
    else if (status.error != 0)
        note = tr("The attempt could not be kept: the results folder %1 cannot take it (%2), nor this "
                  "computer's own folder.")
                   .arg(folder, keepingReason(status.error));
    if (status.where != AttemptKeeper::Where::Folder && m_keeper->unsentCount() > 0 && !status.busy)
        note += u'\n'
            + tr("Attempts waiting on this computer for the results folder: %1").arg(m_keeper->unsentCount());
    // While answering, only what the pupil should know of.
    const bool trouble = status.waiting || status.where == AttemptKeeper::Where::Locally
        || (status.where == AttemptKeeper::Where::Nowhere && status.error != 0);
    m_answerKeeping->setText(trouble ? note : QString());
    m_keepNote->setText(note);
    if (m_flow.isFinished()) {
        const bool kept = !status.busy || status.waiting;
        const bool somewhere = status.where != AttemptKeeper::Where::Nowhere;
        m_deliver->setVisible(status.where != AttemptKeeper::Where::Folder || m_keeper->unsentCount() > 0);
        m_deliver->setEnabled(!status.busy);
        const bool wasEnabled = m_nextPupil->isEnabled();
        m_nextPupil->setEnabled(kept && somewhere);
        if (!wasEnabled && m_nextPupil->isEnabled())
            m_nextPupil->setFocus();
    }
}

void QuizWindow::keepAndEnd()
{
    if (m_flow.isRunning()) {
        keepAnswer();
        m_keeper->keepBeforeEnd(m_flow.attempt(), std::chrono::seconds(5));
    }
    // Not quit(): it closes the window, which would ask first.
    QCoreApplication::exit(0);
}

void QuizWindow::showStep()
{
    const std::int64_t count = m_flow.questionCount();
    m_progress->setText(tr("Question %1 of %2").arg(m_flow.step() + 1).arg(count));
    const QString question = m_flow.questionText();
    m_questionText->setPlainText(question);
    m_questionText->setAccessibleDescription(question);
    m_answer->setText(m_flow.answer());
    m_back->setEnabled(m_flow.step() > 0);
    m_next->setEnabled(!m_flow.isLastStep());
    showTimeLeft();
    m_answer->setFocus();
}

void QuizWindow::keepAnswer()
{
    m_flow.setAnswer(m_answer->text());
}

void QuizWindow::goBack()
{
    keepAnswer();
    if (m_flow.back())
        showStep();
    keepAttempt();
}

void QuizWindow::goNext()
{
    keepAnswer();
    if (m_flow.next())
        showStep();
    keepAttempt();
}

void QuizWindow::enterPressed()
{
    if (m_flow.isLastStep())
        finishPressed();
    else
        goNext();
}

int QuizWindow::ask(QMessageBox &box)
{
    m_question = &box;
    const QPointer<QWidget> focus = QApplication::focusWidget();
    box.exec();
    m_question.clear();
    // Back to the page and the field the pupil was in.
    activateWindow();
    if (focus)
        focus->setFocus();
    if (m_timeRanOut)
        return QMessageBox::NoButton;
    return box.standardButton(box.clickedButton());
}

void QuizWindow::finishPressed()
{
    keepAnswer();
    keepAttempt();
    if (const std::int64_t unanswered = m_flow.unansweredCount(); unanswered > 0) {
        QMessageBox box(QMessageBox::Question, windowTitle(),
                        tr("Questions without an answer: %1. Finish all the same?").arg(unanswered),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        const int pressed = ask(box);
        if (m_timeRanOut) {
            finishAttempt(true);
            return;
        }
        if (pressed != QMessageBox::Yes) {
            // Back to answering.
            m_answer->setFocus();
            return;
        }
    }
    finishAttempt(false);
}

void QuizWindow::showTimeLeft()
{
    const auto left = m_flow.timeLeft();
    if (left.count() < 0)
        return;
    // Rounded up, so that 0:00 is the end.
    const qint64 seconds = (left.count() + 999) / 1000;
    m_timeLeft->setText(tr("Time left: %1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

void QuizWindow::checkTime()
{
    if (!m_flow.isRunning()) {
        m_timer.stop();
        return;
    }
    showTimeLeft();
    if (m_flow.timeLeft().count() > 0)
        return;
    m_timer.stop();
    m_timeRanOut = true;
    // A box that asks something gives way: the finish comes when it closes.
    if (m_question) {
        m_question->done(QMessageBox::NoButton);
        return;
    }
    finishAttempt(true);
}

void QuizWindow::finishAttempt(bool timedOut)
{
    if (!m_flow.isRunning())
        return;
    m_timer.stop();
    keepAnswer();
    const QuizFlow::Result &result = m_flow.finish(timedOut);
    if (result.marked > 0) {
        m_score->setText(tr("Right: %1 of %2 (%3 %). Mark: %4")
                             .arg(result.right)
                             .arg(result.marked)
                             .arg(result.percent)
                             .arg(result.mark));
    } else {
        m_score->setText(tr("No answer here is marked by the computer; the teacher marks them."));
    }
    QStringList notes;
    notes << tr("Pupil: %1").arg(m_flow.pupil());
    if (result.timedOut)
        notes << tr("The time ran out; the answers typed by then were marked.");
    if (result.marked > 0 && result.notMarked > 0)
        notes << tr("Not marked by the computer (open questions): %1").arg(result.notMarked);
    m_resultNote->setText(notes.join(u'\n'));
    m_reviewModel->refresh();
    m_review->setVisible(m_flow.options().review);
    m_nextPupil->setEnabled(false);
    m_pages->setCurrentWidget(m_resultPage);
    fitReviewColumns();
    keepAttempt();
}

void QuizWindow::nextPupil()
{
    if (!m_flow.isFinished() || !m_nextPupil->isEnabled())
        return;
    // The test is read again: the teacher may have changed it meanwhile.
    openTest(m_flow.testPath());
    m_pupilName->clear();
    m_answer->clear();
    m_questionText->clear();
    m_reviewModel->refresh();
    m_keepNote->clear();
    m_answerKeeping->clear();
    m_resultNote->clear();
    m_score->clear();
    m_pages->setCurrentWidget(m_startPage);
    m_pupilName->setFocus();
}

void QuizWindow::closeEvent(QCloseEvent *event)
{
    if (m_flow.isRunning()) {
        QMessageBox box(QMessageBox::Question, windowTitle(),
                        tr("A pupil is answering. Close the quiz? The answers so far are kept, and "
                           "the attempt can be gone on with later."),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        const int pressed = ask(box);
        if (m_timeRanOut) {
            event->ignore();
            finishAttempt(true);
            return;
        }
        if (pressed != QMessageBox::Yes) {
            event->ignore();
            return;
        }
        keepAnswer();
        m_keeper->keepBeforeEnd(m_flow.attempt(), std::chrono::seconds(5));
    }
    event->accept();
}
