#include "WindowSupport.h"

#include "Unit1.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace TestSupport {

FreshRun::FreshRun()
{
    m_valid = m_dir.isValid() && QDir::setCurrent(m_dir.path());
    TestFile.assign({});
    Entry = TTestEntry {};
}

FreshRun::~FreshRun()
{
    TestFile.assign({});
    QDir::setCurrent(QDir::tempPath());
}

void click(const QWidget *window, const char *button)
{
    QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
}

void type(const QWidget *window, const char *field, const QString &text)
{
    auto *edit = control<QLineEdit>(window, field);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
        i += length - 1;
    }
}

} // namespace TestSupport
