#pragma once

#include "ComparableAnswer.h"

#include <QString>

#include <string_view>

// Whether the pupil's answer is the correct one by comparableAnswer's rule.
[[nodiscard]] bool answerMatches(const QString &typed, const QString &correct);

enum class Verdict { Right, Wrong, NotMarked };

// The verdict on a typed answer against an entry's answer field, as the
// flow, the result page and the results row give it: an entry without an
// answer (a blank one) is an open question, which the teacher marks.
[[nodiscard]] Verdict verdictOn(const QString &typed, std::string_view correct);
