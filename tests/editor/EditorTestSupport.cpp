#include "EditorTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QStringEncoder>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

namespace EditorTest {

namespace {

QByteArray filledSlot(const QByteArray &text, char filler)
{
    return TestSupport::slot(int(text.size()), text + QByteArray(255 - text.size(), filler));
}

} // namespace

QByteArray staleRecord(const QByteArray &question, const QByteArray &answer)
{
    return filledSlot(question, 'x') + filledSlot(answer, 'y');
}

QByteArray cp1251(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

ino_t inodeOf(const QString &name)
{
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(name).constData(), &status) == 0 ? status.st_ino : 0;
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
