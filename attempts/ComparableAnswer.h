#pragma once

#include <QString>

// The form in which two answers are compared: NFC, trimmed, every run of
// white space one space, case-folded, and «ё» taken as «е». "*" is a
// character like any other. The quiz marks by it, and the teacher's
// decisions on an answer are keyed by it.
[[nodiscard]] QString comparableAnswer(const QString &text);
