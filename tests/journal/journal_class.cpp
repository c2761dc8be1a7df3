// A class sitting a test, without a window: each pupil's attempt made by the
// quiz's own flow (its order, its marking, its attempt file) and written by
// the quiz's writer into the results folder, for the journal's end-to-end
// test. Standard input gives one pupil a line, tab-separated:
//   PUPIL  MINUTES  ANSWER...
// one answer per question in the test's order. The attempts are dated as a
// lesson of 25 December 2026 from 9:00, the first pupil finishing first.
//   journal_class TEST RESULTS_FOLDER <CLASS

#include "AttemptFolder.h"
#include "QuizFlow.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QTimeZone>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: journal_class TEST RESULTS_FOLDER <CLASS\n", stderr);
        return 2;
    }
    QuizFlow flow;
    if (const int error = flow.open(arguments[1]); error != 0) {
        std::fprintf(stderr, "journal_class: cannot open the test: %s\n", qPrintable(qt_error_string(error)));
        return 1;
    }
    const QDateTime lesson({2026, 12, 25}, {9, 0}, QTimeZone(3 * 3600));
    QTextStream in(stdin);
    in.setEncoding(QStringConverter::Utf8);
    int pupils = 0;
    for (QString line; in.readLineInto(&line);) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 2 + flow.questionCount()) {
            std::fprintf(stderr, "journal_class: line %d has %lld fields, not %lld\n", pupils + 1,
                         qlonglong(fields.size()), qlonglong(2 + flow.questionCount()));
            return 2;
        }
        if (pupils > 0 && flow.reset() != 0)
            return 1;
        flow.start(fields[0]);
        for (int q = 2; q < fields.size(); ++q) {
            flow.setAnswer(fields[q]);
            flow.next();
        }
        flow.finish(false);
        Attempt attempt = flow.attempt();
        // The flow took no time; the lesson did.
        attempt.computer = QStringLiteral("kab12-pc%1").arg(pupils + 1, 2, 10, QLatin1Char('0'));
        attempt.seconds = fields[1].toLongLong() * 60 + 17 * pupils % 50;
        attempt.started = lesson.addSecs(20 * pupils);
        attempt.finished = attempt.started.addSecs(attempt.seconds);
        const AttemptWrite written = writeAttempt(QFile::encodeName(arguments[2]), attempt);
        if (written.error != 0) {
            std::fprintf(stderr, "journal_class: %s: %s\n", written.path.constData(),
                         qPrintable(qt_error_string(written.error)));
            return 1;
        }
        ++pupils;
    }
    std::printf("%d attempts\n", pupils);
    return 0;
}
