#include "QuestionFigures.h"

#include "ComparableAnswer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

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
    // Each question's answers are gathered first and grouped one question at
    // a time, so that the forms answers are matched by are held for one
    // question only: with every pupil's answer their own, those forms for
    // the whole class were most of the journal's memory.
    struct Given
    {
        const Attempt *attempt;
        const AttemptQuestion *question;
    };
    std::map<std::int64_t, std::vector<Given>> byRecord;
    int finished = 0;
    for (const Attempt *attempt : attempts) {
        if (attempt->state != Attempt::State::Finished)
            continue;
        ++finished;
        for (const AttemptQuestion &question : attempt->questions) {
            std::vector<Given> &given = byRecord[question.record];
            // A class of thousands: at its size, not grown past it in doublings.
            if (given.empty())
                given.reserve(attempts.size());
            given.push_back({attempt, &question});
        }
    }
    std::vector<QuestionFigure> figures;
    figures.reserve(byRecord.size());
    for (auto &[record, given] : byRecord) {
        QuestionFigure figure;
        figure.record = record;
        figure.question = given.front().question->question;
        figure.correct = given.front().question->correct;
        std::unordered_map<QString, std::size_t> groupOf;
        std::vector<double> item, rest;
        item.reserve(given.size());
        rest.reserve(given.size());
        for (const auto &[attempt, question] : given) {
            ++figure.asked;
            if (!question->answer.trimmed().isEmpty())
                ++figure.answered;
            const auto [found, added] = groupOf.try_emplace(comparableAnswer(question->answer),
                                                            figure.answers.size());
            if (added)
                figure.answers.push_back({question->answer});
            AnswerGroup &group = figure.answers[found->second];
            ++group.count;
            switch (question->decision) {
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
            if (question->decision == Decision::NotMarked)
                continue;
            ++figure.marked;
            const int score = question->decision == Decision::Right ? 1 : 0;
            figure.right += score;
            // The rest of the attempt as a share, since pupils may be asked
            // different numbers of questions.
            if (attempt->marked > 1) {
                item.push_back(score);
                rest.push_back(double(attempt->right - score) / double(attempt->marked - 1));
            }
        }
        std::vector<Given>().swap(given);
        if (figure.marked > 0)
            figure.facility = double(figure.right) / double(figure.marked);
        if (finished >= DiscriminationFrom)
            figure.discrimination = correlation(item, rest);
        std::stable_sort(figure.answers.begin(), figure.answers.end(),
                         [](const AnswerGroup &a, const AnswerGroup &b) { return a.count > b.count; });
        figures.push_back(std::move(figure));
    }
    return figures;
}
