#pragma once

// What the window's and the shell's tests share: a fresh run, the window's
// controls, clicks and typing.

#include "TestSupport.h"

#include <QString>
#include <QTemporaryDir>
#include <QWidget>

namespace TestSupport {

// A fresh run of the program in a temporary folder of its own: the test
// file closed and the record buffer zero, as at program start. The folder
// is the working folder until the fixture ends.
class FreshRun
{
public:
    FreshRun();
    ~FreshRun();
    FreshRun(const FreshRun &) = delete;
    FreshRun &operator=(const FreshRun &) = delete;

    [[nodiscard]] bool isValid() const { return m_valid; }
    [[nodiscard]] QString path() const { return m_dir.path(); }
    [[nodiscard]] QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

// A control of the window by its object name.
template<typename T> T *control(const QWidget *window, const char *name)
{
    return window->findChild<T *>(QString::fromLatin1(name));
}

void click(const QWidget *window, const char *button);
// Types text into a field one character at a time, as a keyboard with any
// layout would.
void type(const QWidget *window, const char *field, const QString &text);

} // namespace TestSupport
