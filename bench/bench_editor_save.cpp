// Times the editor's save of FILE after one edit, in the middle of it, as
// File > Save does it: prints the seconds taken.
//   bench_editor_save FILE

#include "EntryModel.h"
#include "SaveTest.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString name = QString::fromLocal8Bit(argv[1]);
    EntryModel model;
    if (model.load(name) != 0 || model.rowCount() == 0)
        return 1;
    const QModelIndex middle = model.index(model.rowCount() / 2, EntryModel::AnswerColumn);
    model.setData(middle, model.data(middle).toString() + QStringLiteral(" (исправлено)"));
    QElapsedTimer timer;
    timer.start();
    const SaveFailure failure = saveTest(model, name);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (failure.FailedStep != SaveFailure::None) {
        std::fprintf(stderr, "bench_editor_save: step %d failed: errno %d\n", int(failure.FailedStep),
                     failure.Error);
        return 1;
    }
    std::printf("%.4f\n", seconds);
    return 0;
}
