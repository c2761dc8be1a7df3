// One computer of a classroom, without its window: the quiz's own flow and
// keeping of attempts, as the real quiz runs them. It answers every question
// of TEST with a long sentence, keeping the attempt in progress after each,
// waits until the moment given (milliseconds since the epoch), so that every
// computer finishes within the same second, finishes, and prints the file it
// wrote. Status 0 once the results folder has the finished attempt.
//   room_pupil TEST RESULTS_FOLDER PUPIL FINISH_AT_MS
// Its environment:
//   ROOM_WORK=DIR     the unsent folder is DIR/unsent-PUPIL; without it, the
//                     user's own under AppDataLocation, as the quiz's
//   ROOM_PACE=MS      it waits that long after each answer kept
//   ROOM_HALT=N:PATH[,N:PATH...]
//                     once N answers are kept it makes PATH.reached and
//                     waits for PATH; after the first halt the folder may
//                     refuse (the share stopped): what it refuses must be
//                     kept locally
//   ROOM_RETRY=PATH   a finished attempt kept locally: it prints "kept
//                     locally", makes PATH.reached, waits for PATH and
//                     delivers (the result page's button); status 0 once
//                     the unsent folder is empty and the attempt in the
//                     results folder

#include "AttemptFolder.h"
#include "AttemptKeeper.h"
#include "QuizFlow.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

AttemptKeeper::Where keepAndWait(AttemptKeeper &keeper, const Attempt &attempt)
{
    keeper.keep(attempt);
    while (keeper.status().busy)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return keeper.status().where;
}

void waitFor(const QString &path)
{
    QFile reached(path + QStringLiteral(".reached"));
    (void)reached.open(QIODevice::WriteOnly);
    reached.close();
    while (!QFileInfo::exists(path))
        QThread::msleep(10);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // The quiz's names: the same unsent folder as the quiz's own.
    application.setOrganizationName(QStringLiteral("testmaker"));
    application.setApplicationName(QStringLiteral("testmaker-quiz"));
    const QStringList arguments = application.arguments();
    if (arguments.size() != 5) {
        std::fputs("usage: room_pupil TEST RESULTS_FOLDER PUPIL FINISH_AT_MS\n", stderr);
        return 2;
    }
    QuizFlow flow;
    if (const int error = flow.open(arguments[1]); error != 0) {
        std::fprintf(stderr, "room_pupil: cannot open the test: %s\n", qPrintable(qt_error_string(error)));
        return 1;
    }
    const QString pupil = arguments[3];
    flow.start(pupil);
    // The unsent folder of this computer alone.
    const QString work = qEnvironmentVariable("ROOM_WORK");
    AttemptKeeper keeper(QFile::encodeName(arguments[2]),
                         work.isEmpty() ? QByteArray()
                                        : QFile::encodeName(QStringLiteral("%1/unsent-%2").arg(work, pupil)));
    // The share may be slow with twenty computers at once: never kept
    // locally only because it answers late.
    keeper.setPatience(std::chrono::minutes(5));
    std::map<int, QString> halts;
    for (const QString &halt : qEnvironmentVariable("ROOM_HALT").split(u',', Qt::SkipEmptyParts))
        halts[halt.section(u':', 0, 0).toInt()] = halt.section(u':', 1);
    const QString retry = qEnvironmentVariable("ROOM_RETRY");
    bool mayBeRefused = false;
    int answered = 0;
    const auto kept = [&](AttemptKeeper::Where where, const char *what) {
        if (where == AttemptKeeper::Where::Folder || (mayBeRefused && where == AttemptKeeper::Where::Locally))
            return true;
        std::fprintf(stderr, "room_pupil %s: the %s attempt was not kept: %s\n", qPrintable(pupil), what,
                     qPrintable(qt_error_string(keeper.status().error)));
        return false;
    };
    do {
        flow.setAnswer(QStringLiteral("%1 отвечает на вопрос %2: %3")
                           .arg(pupil)
                           .arg(flow.step() + 1)
                           .arg(QString(180, u'ж')));
        if (!kept(keepAndWait(keeper, flow.attempt()), "in-progress"))
            return 1;
        if (const auto halt = halts.find(++answered); halt != halts.end()) {
            waitFor(halt->second);
            mayBeRefused = true;
        }
        QThread::msleep(qEnvironmentVariableIntValue("ROOM_PACE"));
    } while (flow.next());
    const qint64 at = arguments[4].toLongLong();
    while (QDateTime::currentMSecsSinceEpoch() < at)
        QThread::msleep(1);
    flow.finish(false);
    const AttemptKeeper::Where where = keepAndWait(keeper, flow.attempt());
    if (!kept(where, "finished"))
        return 1;
    if (where == AttemptKeeper::Where::Locally) {
        std::printf("kept locally in %s: %s\n", keeper.unsentFolder().constData(),
                    qPrintable(qt_error_string(keeper.status().error)));
        std::fflush(stdout);
        if (retry.isEmpty())
            return 1;
        waitFor(retry);
        keeper.deliver();
        while (keeper.status().busy)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const AttemptListing delivered = readAttempts(keeper.folder());
        const bool there
            = std::any_of(delivered.attempts.begin(), delivered.attempts.end(),
                          [&](const AttemptFile &file) { return file.attempt == flow.attempt(); });
        if (keeper.unsentCount() != 0 || !there) {
            std::fprintf(stderr, "room_pupil %s: not delivered, %d attempts left in the unsent folder\n",
                         qPrintable(pupil), keeper.unsentCount());
            return 1;
        }
        std::printf("delivered\n");
        return 0;
    }
    std::printf("%s\n", keeper.status().path.constData());
    return 0;
}
