// The editor benchmark's baseline: a bare QTableView over a model with as
// many rows as FILE has records, which reads nothing. It reports its first
// paint as the editor does:
//   bench_editor_baseline FILE
// (QT_LOGGING_RULES=testmaker.editor.timing.info=true)

#include <QAbstractTableModel>
#include <QApplication>
#include <QLoggingCategory>
#include <QTableView>

#include <ctime>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcTiming, "testmaker.editor.timing", QtWarningMsg)

namespace {

class BareModel : public QAbstractTableModel
{
public:
    explicit BareModel(int rows)
        : m_rows(rows)
    { }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &, int) const override { return {}; }

private:
    int m_rows;
};

class FirstPaint : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            timespec now {};
            ::clock_gettime(CLOCK_REALTIME, &now);
            qCInfo(lcTiming, "first paint %lld", (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000);
        }
        return QObject::eventFilter(object, event);
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    struct stat status
    {
    };
    if (argc != 2 || ::stat(argv[1], &status) != 0)
        return 2;
    BareModel model(int(status.st_size / 512));
    QTableView view;
    view.setModel(&model);
    FirstPaint firstPaint;
    view.viewport()->installEventFilter(&firstPaint);
    view.resize(900, 600);
    view.show();
    return app.exec();
}
