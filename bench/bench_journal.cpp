// The journal's benchmark: the journal's window opened on a results folder
// as File › Open Results… opens it. It reports the first paint of the class
// table that shows a row (of an empty folder, its first paint at all), then,
// once the window has settled for a second, its peak memory, and ends:
//   bench_journal FOLDER
// Its standard error gets "first row PAINT_US" (CLOCK_REALTIME in
// microseconds) and "peak KIB" (VmHWM).

#include "JournalWindow.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

class FirstRow : public QObject
{
public:
    FirstRow(QTableView *table, bool empty, QObject *parent)
        : QObject(parent)
        , m_table(table)
        , m_empty(empty)
    { }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted && (m_empty || m_table->model()->rowCount() > 0)) {
            m_painted = true;
            timespec now {};
            ::clock_gettime(CLOCK_REALTIME, &now);
            std::fprintf(stderr, "first row %lld\n", (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000);
            // The paint itself is over once the event is handled.
            QTimer::singleShot(1000, qApp, [] {
                QFile status(QStringLiteral("/proc/self/status"));
                if (status.open(QIODevice::ReadOnly))
                    for (const QByteArray &line : status.readAll().split('\n'))
                        if (line.startsWith("VmHWM:"))
                            std::fprintf(stderr, "peak %s\n",
                                         line.mid(6).trimmed().split(' ').front().constData());
                QApplication::quit();
            });
        }
        return QObject::eventFilter(object, event);
    }

private:
    QTableView *m_table;
    bool m_empty;
    bool m_painted = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: bench_journal FOLDER\n", stderr);
        return 2;
    }
    JournalWindow window(QFile::decodeName(argv[1]));
    // On the stack, not closed by the user.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    auto *table = window.findChild<QTableView *>(QStringLiteral("ClassTable"));
    if (!table)
        return 1;
    table->viewport()->installEventFilter(
        new FirstRow(table, window.journal()->model()->rowCount() == 0, &window));
    window.show();
    return app.exec();
}
