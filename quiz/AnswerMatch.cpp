#include "AnswerMatch.h"

#include "TestEntry.h"
#include "StoreText.h"

bool answerMatches(const QString &typed, const QString &correct)
{
    return comparableAnswer(typed) == comparableAnswer(correct);
}

Verdict verdictOn(const QString &typed, std::string_view correct)
{
    if (isBlank(correct))
        return Verdict::NotMarked;
    return answerMatches(typed, fromCodePage(correct)) ? Verdict::Right : Verdict::Wrong;
}
