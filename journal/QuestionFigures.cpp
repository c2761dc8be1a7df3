#include "QuestionFigures.h"

#include "ComparableAnswer.h"

#include <algorithm>
#include <cmath>
#include <map>

bool QuestionFigure::isDoubtful() const
{
    return (facility && *facility < 0.5) || (discrimination && *discrimination < 0);
}

std::optional<double> correlation(const std::vector<double> &x, const std::vector<double> &y)
{
    const std::size_t n = std::min(x.size(), y.size());
    if (n < 2)
        return std::nullopt;
    double meanX = 0, meanY = 0;
    for (std::size_t i = 0; i < n; ++i) {
        meanX += x[i];
        meanY += y[i];
    }
    meanX /= double(n);
    meanY /= double(n);
    double sxy = 0, sxx = 0, syy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sxy += (x[i] - meanX) * (y[i] - meanY);
        sxx += (x[i] - meanX) * (x[i] - meanX);
        syy += (y[i] - meanY) * (y[i] - meanY);
    }
    if (sxx <= 1e-12 || syy <= 1e-12)
        return std::nullopt;
    return sxy / std::sqrt(sxx * syy);
}

std::vector<QuestionFigure> questionFigures(const std::vector<Attempt> &attempts)
{
    std::vector<const Attempt *> pointers;
    pointers.reserve(attempts.size());
    for (const Attempt &attempt : attempts)
        pointers.push_back(&attempt);
    return questionFigures(pointers);
}

std::vector<QuestionFigure> questionFigures(const std::vector<const Attempt *> &attempts)
{
    struct Work
    {
        QuestionFigure figure;
        std::map<QString, std::size_t> groupOf;
        std::vector<double> item, rest;
    };
    std::map<std::int64_t, Work> works;
    int finished = 0;
    for (const Attempt *each : attempts) {
        const Attempt &attempt = *each;
        if (attempt.state != Attempt::State::Finished)
            continue;
        ++finished;
        for (const AttemptQuestion &question : attempt.questions) {
            Work &work = works[question.record];
            QuestionFigure &figure = work.figure;
            if (figure.asked == 0) {
                figure.record = question.record;
                figure.question = question.question;
                figure.correct = question.correct;
                // A class of thousands: the series at their size, not grown
                // past it in doublings.
                work.item.reserve(attempts.size());
                work.rest.reserve(attempts.size());
            }
            ++figure.asked;
            if (!question.answer.trimmed().isEmpty())
                ++figure.answered;
            const QString comparable = comparableAnswer(question.answer);
            auto [found, added] = work.groupOf.try_emplace(comparable, figure.answers.size());
            if (added)
                figure.answers.push_back({question.answer, comparable});
            AnswerGroup &group = figure.answers[found->second];
            ++group.count;
            switch (question.decision) {
            case Decision::Right:
                ++group.right;
                break;
            case Decision::Wrong:
                ++group.wrong;
                break;
            case Decision::NotMarked:
                ++group.notMarked;
                break;
            }
            if (question.decision == Decision::NotMarked)
                continue;
            ++figure.marked;
            const int score = question.decision == Decision::Right ? 1 : 0;
            figure.right += score;
            // The rest of the attempt as a share, since pupils may be asked
            // different numbers of questions.
            if (attempt.marked > 1) {
                work.item.push_back(score);
                work.rest.push_back(double(attempt.right - score) / double(attempt.marked - 1));
            }
        }
    }
    std::vector<QuestionFigure> figures;
    for (auto &[record, work] : works) {
        QuestionFigure &figure = work.figure;
        if (figure.marked > 0)
            figure.facility = double(figure.right) / double(figure.marked);
        if (finished >= DiscriminationFrom)
            figure.discrimination = correlation(work.item, work.rest);
        std::stable_sort(figure.answers.begin(), figure.answers.end(),
                         [](const AnswerGroup &a, const AnswerGroup &b) { return a.count > b.count; });
        figures.push_back(std::move(figure));
    }
    return figures;
}
