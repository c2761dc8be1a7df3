// The quiz's window from the start of main() to the first paint of its
// first question, and the peak memory by then:
//   bench_quiz [--shuffle] [--kept | --refused] FILE
// prints "MILLISECONDS PEAK_KIB"; with --kept, to the attempt's first
// in-progress file being in place, and then also its size in bytes; with
// --refused, to the start page of a test too large for one attempt, and then
// how many of its questions one attempt holds. The pupil's name is typed and
// the start pressed as soon as the start page is up, as a test program can.
// The attempt goes to a results folder of its own.
//   bench_quiz --answered [--tree] FILE
// without the window: every question answered with the longest answer of
// the costliest characters, finished, and its file kept as the window keeps
// it, a question at a time (with --tree: made as one attempt and its JSON
// tree, as Attempt::toJson() makes it); prints "MILLISECONDS PEAK_KIB BYTES"
// from the start of main() to the file in place.

#include "AttemptKeeper.h"
#include "Catalogues.h"
#include "QuizFlow.h"
#include "QuizOptions.h"
#include "QuizWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

namespace {

// Not quit(), which would close the window, and the window asks first
// while a pupil is answering.
void leave()
{
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

class FirstPaint : public QObject
{
public:
    using QObject::QObject;
    bool painted = false;
    bool leaveOnPaint = true;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            if (leaveOnPaint)
                leave();
        }
        return QObject::eventFilter(watched, event);
    }
};

int finishedAttempt(const QElapsedTimer &clock, const QString &test, bool tree)
{
    QuizFlow flow;
    if (flow.open(test) != 0) {
        std::fprintf(stderr, "bench_quiz: %s cannot be opened\n", qPrintable(test));
        return 1;
    }
    flow.start(QStringLiteral("Bench"));
    const QString typed(MaxAnswerLength, QChar(u'\x01'));
    for (std::int64_t step = 0; step < flow.questionCount(); ++step) {
        flow.setAnswer(typed);
        flow.next();
    }
    flow.finish(false);
    const QTemporaryDir results;
    AttemptKeeper keeper(QFile::encodeName(results.path()), QFile::encodeName(results.filePath(QStringLiteral("unsent"))));
    QObject::connect(&keeper, &AttemptKeeper::statusChanged, &keeper, [&keeper] {
        if (!keeper.status().busy)
            leave();
    });
    if (tree)
        keeper.keep(flow.attemptLater());
    else
        keeper.keepMade(flow.attemptFileLater());
    QCoreApplication::exec();
    const qint64 elapsed = clock.elapsed();
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const QFileInfo kept(QFile::decodeName(keeper.status().path));
    std::printf("%lld %ld %lld\n", static_cast<long long>(elapsed), usage.ru_maxrss,
                static_cast<long long>(kept.size()));
    return keeper.status().where == AttemptKeeper::Where::Folder ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer clock;
    clock.start();
    QApplication application(argc, argv);
    installCatalogues(application, {QStringLiteral("testmaker-quiz")});
    QStringList arguments = application.arguments();
    QuizOptions options;
    options.shuffle = arguments.removeAll(QStringLiteral("--shuffle")) > 0;
    const bool untilKept = arguments.removeAll(QStringLiteral("--kept")) > 0;
    const bool refused = arguments.removeAll(QStringLiteral("--refused")) > 0;
    const bool answered = arguments.removeAll(QStringLiteral("--answered")) > 0;
    const bool tree = arguments.removeAll(QStringLiteral("--tree")) > 0;
    if (answered && arguments.size() == 2)
        return finishedAttempt(clock, arguments.at(1), tree);
    if (arguments.size() != 2 || (untilKept && refused)) {
        std::fprintf(stderr, "usage: bench_quiz [--shuffle] [--kept | --refused] FILE\n"
                             "       bench_quiz --answered [--tree] FILE\n");
        return 2;
    }
    options.testPath = arguments.at(1);
    // A results folder of each run's own: an attempt an earlier run left in
    // progress would make this one ask whether to go on with it.
    const QTemporaryDir results;
    options.resultsPath = results.path();
    QuizWindow window(options);
    window.show();
    if (refused) {
        // The start page is made with the window: the test is read by then.
        const qint64 elapsed = clock.elapsed();
        rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        const std::int64_t fitting = window.flow().fittingQuestions();
        std::printf("%lld %ld %lld\n", static_cast<long long>(elapsed), usage.ru_maxrss,
                    static_cast<long long>(fitting));
        return fitting >= 0 ? 0 : 1;
    }
    auto *question = window.findChild<QPlainTextEdit *>(QStringLiteral("QuestionText"));
    FirstPaint firstPaint;
    firstPaint.leaveOnPaint = !untilKept;
    question->viewport()->installEventFilter(&firstPaint);
    // The file is made whole under its name: once listed, it is in place.
    qint64 keptBytes = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        const QFileInfoList kept
            = QDir(results.path()).entryInfoList({QStringLiteral("*.inprogress.json")}, QDir::Files);
        if (!kept.isEmpty() && keptBytes < 0) {
            keptBytes = kept.first().size();
            leave();
        }
    });
    if (untilKept)
        poll.start(10);
    window.findChild<QLineEdit *>(QStringLiteral("PupilName"))->setText(QStringLiteral("Bench"));
    auto *start = window.findChild<QPushButton *>(QStringLiteral("Start"));
    if (!start->isEnabled()) {
        std::fprintf(stderr, "bench_quiz: %s cannot be started\n", qPrintable(options.testPath));
        return 1;
    }
    start->click();
    application.exec();
    const qint64 elapsed = clock.elapsed();
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    if (untilKept)
        std::printf("%lld %ld %lld\n", static_cast<long long>(elapsed), usage.ru_maxrss,
                    static_cast<long long>(keptBytes));
    else
        std::printf("%lld %ld\n", static_cast<long long>(elapsed), usage.ru_maxrss);
    return firstPaint.painted && (!untilKept || keptBytes >= 0) ? 0 : 1;
}
