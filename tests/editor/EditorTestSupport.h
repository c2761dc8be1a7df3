#pragma once

// What the editor's tests share beyond TestSupport: records with their
// slots' unused bytes filled, an independent encoder, message boxes.

#include "TestSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <sys/types.h>

namespace EditorTest {

// A record as an older, longer text leaves it: the bytes behind each
// length are not zero, so a rewrite that clears them shows. A record as the
// editor writes a changed or new one is TestSupport::record.
[[nodiscard]] QByteArray staleRecord(const QByteArray &question, const QByteArray &answer);
// Windows-1251 bytes of a text, through Qt's own converter, not the store's.
[[nodiscard]] QByteArray cp1251(const QString &text);

[[nodiscard]] ino_t inodeOf(const QString &name);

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
