/*
 * Turns question and answer pairs into the fixed-size records of a test file, writes them with an
 * optional tail, and reads a file back whole. writeTest() takes its bytes from records() and
 * returns false when the open, the write or the flush fails.
 */
#pragma once

// Test files for the quiz's tests, written as the window writes them.

#include "TestEntry.h"
#include "Windows1251.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

using Pairs = QList<QPair<QString, QString>>;

inline QByteArray records(const Pairs &pairs)
{
    QByteArray bytes;
    for (const auto &[question, answer] : pairs) {
        TTestEntry entry {};
        storeText(entry.Question, Windows1251::fromUtf16(question.toStdU16String()));
        storeText(entry.Answer, Windows1251::fromUtf16(answer.toStdU16String()));
        bytes.append(reinterpret_cast<const char *>(&entry), sizeof entry);
    }
    return bytes;
}

inline bool writeTest(const QString &path, const Pairs &pairs, const QByteArray &tail = {})
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(records(pairs) + tail) >= 0
        && file.flush();
}

inline QByteArray contents(const QString &path)
{
    QFile file(path);
    // The marker lets a comparison tell an unreadable file from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
