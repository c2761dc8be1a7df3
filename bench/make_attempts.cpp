// Writes N finished attempts of a class at one test of Q questions into a
// results folder, as the quiz writes them, for the class table's benchmark:
//   make_attempts N Q FOLDER [distinct]
// Each pupil gives one of two answers to a question; with "distinct", an
// answer of the pupil's own.
// The files are written straight, without the wait for the disk that the
// quiz makes for each.

#include "AttemptFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 4 && !(argc == 5 && std::strcmp(argv[4], "distinct") == 0)) {
        std::fprintf(stderr, "usage: make_attempts ATTEMPTS QUESTIONS FOLDER [distinct]\n");
        return 2;
    }
    const bool distinct = argc == 5;
    const int attempts = std::atoi(argv[1]);
    const int questions = std::atoi(argv[2]);
    const QString folder = QFile::decodeName(argv[3]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "%s: cannot make the folder\n", argv[3]);
        return 1;
    }
    const QDateTime start({2026, 12, 25}, {9, 0, 0}, QTimeZone(3 * 3600));
    for (int i = 0; i < attempts; ++i) {
        Attempt a;
        a.computer = QStringLiteral("pc-%1").arg(i % 30, 2, 10, QLatin1Char('0'));
        a.id = newAttemptId(a.computer);
        a.testName = QStringLiteral("/srv/школа/7б/test");
        a.testSha256 = QCryptographicHash::hash("the test", QCryptographicHash::Sha256);
        a.pupil = QStringLiteral("Ученик %1 Фамилия").arg(i);
        a.started = start.addSecs(i);
        a.seconds = 600 + i % 300;
        a.finished = a.started.addSecs(a.seconds);
        a.state = Attempt::State::Finished;
        for (int q = 0; q < questions; ++q) {
            const bool open = q % 10 == 9;
            const bool right = (i + q) % 3 != 0;
            const QString own = distinct ? QStringLiteral(" (%1)").arg(i) : QString();
            a.questions.push_back(
                {q + 1, QStringLiteral("Вопрос номер %1: что это такое?").arg(q + 1),
                 open ? QString() : QStringLiteral("Ответ %1").arg(q + 1),
                 (right ? QStringLiteral("ответ %1").arg(q + 1) : QStringLiteral("не знаю")) + own,
                 open        ? Decision::NotMarked
                     : right ? Decision::Right
                             : Decision::Wrong});
        }
        a.tally();
        QFile file(folder + u'/' + QFile::decodeName(attemptFileName(a)));
        if (!file.open(QIODevice::WriteOnly) || file.write(a.toJson()) < 0) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(file.fileName()), qPrintable(file.errorString()));
            return 1;
        }
    }
    return 0;
}
