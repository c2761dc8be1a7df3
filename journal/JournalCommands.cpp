#include "JournalCommands.h"

#include "ComparableAnswer.h"
#include "Journal.h"

#include <QCoreApplication>

namespace {

// The state before a decision: a decision taken back or never made is
// "none".
Decision decisionBefore(const Journal *journal, const DecisionKey &key)
{
    const auto entry = journal->entry(key);
    return entry ? entry->decision : Decision::NotMarked;
}

// Undoing writes the earlier state with the time of the undo, so that a
// merge with another journal's file takes the undo as the later decision.
DecisionEntry now(Decision decision)
{
    return {decision, QDateTime::currentDateTimeUtc()};
}

QString verb(Decision decision)
{
    switch (decision) {
    case Decision::Right:
        return QCoreApplication::translate("JournalCommands", "right");
    case Decision::Wrong:
        return QCoreApplication::translate("JournalCommands", "wrong");
    case Decision::NotMarked:
        break;
    }
    return QCoreApplication::translate("JournalCommands", "as the quiz did");
}

} // namespace

AnswerDecisionCommand::AnswerDecisionCommand(Journal *journal, std::int64_t record, const QString &answer,
                                             Decision decision)
    : m_journal(journal)
    , m_key {DecisionKey::Kind::Answer, record, comparableAnswer(answer)}
    , m_decision(decision)
    , m_before(decisionBefore(journal, m_key))
{
    setText(QCoreApplication::translate("JournalCommands", "count «%1» to question %2 %3")
                .arg(answer.trimmed(), QString::number(record), verb(decision)));
}

void AnswerDecisionCommand::redo()
{
    m_journal->apply(m_key, now(m_decision));
}

void AnswerDecisionCommand::undo()
{
    m_journal->apply(m_key, now(m_before));
}

AttemptDecisionCommand::AttemptDecisionCommand(Journal *journal, const QString &attemptId,
                                               std::int64_t record, Decision decision)
    : m_journal(journal)
    , m_key {DecisionKey::Kind::Attempt, record, attemptId}
    , m_decision(decision)
    , m_before(decisionBefore(journal, m_key))
{
    setText(QCoreApplication::translate("JournalCommands", "mark question %1 of one attempt %2")
                .arg(QString::number(record), verb(decision)));
}

void AttemptDecisionCommand::redo()
{
    m_journal->apply(m_key, now(m_decision));
}

void AttemptDecisionCommand::undo()
{
    m_journal->apply(m_key, now(m_before));
}
