#include "EditorTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringEncoder>
#include <QTest>
#include <QTimer>

#include <sys/mount.h>
#include <sys/stat.h>

namespace EditorTest {

namespace {

QByteArray slot(const QByteArray &text, char filler)
{
    QByteArray s(256, filler);
    s[0] = char(text.size());
    s.replace(1, text.size(), text);
    return s;
}

} // namespace

QByteArray staleRecord(const QByteArray &question, const QByteArray &answer)
{
    return slot(question, 'x') + slot(answer, 'y');
}

QByteArray freshRecord(const QByteArray &question, const QByteArray &answer)
{
    return slot(question, '\0') + slot(answer, '\0');
}

QByteArray cp1251(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

void writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

ino_t inodeOf(const QString &name)
{
    struct stat status
    {
    };
    return ::stat(name.toLocal8Bit().constData(), &status) == 0 ? status.st_ino : 0;
}

FaultFs::FaultFs(const QString &mountPoint)
    : m_mountPoint(mountPoint)
{
    if (QStringLiteral(FAULTFS).isEmpty())
        return;
    QDir().mkpath(mountPoint);
    m_process.start(QStringLiteral(FAULTFS), {QStringLiteral("-f"), QStringLiteral("-s"), mountPoint});
    for (int i = 0; i < 500 && !mounted(); ++i)
        QTest::qWait(10);
}

FaultFs::~FaultFs()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000) || mounted())
        ::umount2(m_mountPoint.toLocal8Bit().constData(), MNT_DETACH);
    m_process.waitForFinished(5000);
}

bool FaultFs::mounted() const
{
    struct stat inside
    {
    }, outside {};
    return ::stat(m_mountPoint.toLocal8Bit().constData(), &inside) == 0
        && ::stat(QFileInfo(m_mountPoint).absolutePath().toLocal8Bit().constData(), &outside) == 0
        && inside.st_dev != outside.st_dev;
}

BoxSeen answerBox(const std::function<void()> &action, int button)
{
    BoxSeen seen;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer.stop();
        seen.Came = true;
        seen.Text = box->text();
        for (QAbstractButton *b : box->buttons())
            seen.Buttons << b->text();
        if (QAbstractButton *b = box->button(QMessageBox::StandardButton(button)))
            b->click();
        else
            box->reject();
    });
    timer.start();
    action();
    // A box opened by a timer of the program comes after action() returns.
    for (int i = 0; i < 100 && !seen.Came; ++i)
        QTest::qWait(20);
    timer.stop();
    return seen;
}

} // namespace EditorTest
