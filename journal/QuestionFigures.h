#pragma once

#include "Attempt.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The figures of each question over the finished attempts of one version of
// the test, as a statistics report of a learning system gives them.

// Discrimination is given from this many finished attempts on: below it,
// one pupil's slip moves it too far to mean anything.
constexpr int DiscriminationFrom = 10;

// One distinct answer to a question, after the quiz's own matching rule.
struct AnswerGroup
{
    // As the first pupil who gave it typed it; the others' match it by the
    // quiz's rule.
    QString text;
    int count = 0;
    int right = 0;
    int wrong = 0;
    int notMarked = 0;
};

struct QuestionFigure
{
    std::int64_t record = 0;
    QString question;
    QString correct; // blank: an open question
    int asked = 0;
    int answered = 0; // with an answer that is not blank
    int marked = 0;
    int right = 0;
    // right of marked, 0 to 1: absent while nothing is marked.
    std::optional<double> facility;
    // The correlation, -1 to 1, of the question's 1 or 0 with the share right
    // of the rest of the attempt: absent below DiscriminationFrom attempts
    // or where either never varies.
    std::optional<double> discrimination;
    std::vector<AnswerGroup> answers; // most given first
    // Most of the class got it wrong, or the better pupils did worse on it:
    // the key or the question may be wrong.
    [[nodiscard]] bool isDoubtful() const;
};

// The figures of every question asked in attempts (finished ones only are
// counted; decisions already applied), by record.
[[nodiscard]] std::vector<QuestionFigure> questionFigures(const std::vector<Attempt> &attempts);
// The same over attempts held elsewhere, such as the journal's rows.
[[nodiscard]] std::vector<QuestionFigure> questionFigures(const std::vector<const Attempt *> &attempts);

// The Pearson correlation of two series of the same length: absent when
// either has no spread.
[[nodiscard]] std::optional<double> correlation(const std::vector<double> &x, const std::vector<double> &y);
