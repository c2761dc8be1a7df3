#pragma once

// What the window's, the shell's and the store's tests share.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <csignal>
#include <sys/resource.h>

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

// A record's text slot as a fresh run stores it: the length byte, the bytes,
// zeros after them.
[[nodiscard]] QByteArray slot(const QByteArray &bytes);
// A file's bytes, or "<unreadable>".
[[nodiscard]] QByteArray fileContents(const QString &name = QStringLiteral("test"));

// Lowers the file size limit for this process, with SIGXFSZ ignored as the
// program ignores it; both come back when the guard ends, also when an
// assertion returns early.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    [[nodiscard]] bool isSet() const { return m_set; }
    // Lifts the limit again before the guard ends.
    void lift();

private:
    rlimit m_previous {};
    void (*m_previousHandler)(int) = SIG_DFL;
    bool m_set = false;
};

} // namespace TestSupport
