#pragma once

// What the editor's tests share: records with their slots' unused bytes
// filled, files of them, the fault-making file system, message boxes.

#include "TestEntry.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace EditorTest {

// A record as an older, longer text leaves it: the bytes behind each
// length are not zero, so a rewrite that clears them shows.
[[nodiscard]] QByteArray staleRecord(const QByteArray &question, const QByteArray &answer);
// A record as the editor writes a changed or new one: zeros behind.
[[nodiscard]] QByteArray freshRecord(const QByteArray &question, const QByteArray &answer);
// Windows-1251 bytes of a text, through Qt's own converter, not the store's.
[[nodiscard]] QByteArray cp1251(const QString &text);

void writeFile(const QString &name, const QByteArray &bytes);
[[nodiscard]] QByteArray readFile(const QString &name);
[[nodiscard]] ino_t inodeOf(const QString &name);

// faultfs mounted on a folder while the object lives.
class FaultFs
{
public:
    explicit FaultFs(const QString &mountPoint);
    ~FaultFs();
    FaultFs(const FaultFs &) = delete;
    FaultFs &operator=(const FaultFs &) = delete;
    [[nodiscard]] bool mounted() const;

private:
    QString m_mountPoint;
    QProcess m_process;
};

// Answers the next modal message box: records its text, presses the button
// whose standard role is given, and returns the text (empty when no box came
// in time). Runs while action() opens the box.
struct BoxSeen
{
    bool Came = false;
    QString Text;
    QStringList Buttons;
};
BoxSeen answerBox(const std::function<void()> &action, int button);

} // namespace EditorTest
