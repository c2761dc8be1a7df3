#pragma once

#include "Attempt.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <tuple>

// The teacher's decisions on a results folder, kept apart from the attempt
// files, which are never changed: the quiz's own verdict is the data, a
// decision is laid over it (as a spreadsheet keeps a cell's formula apart
// from the values it changes).
//
// Two kinds: on a question's answer (every attempt that gave it, those in
// and those still to come, matched by the quiz's own rule) and on one
// attempt's question, which goes before the first. A decision taken back is
// kept as "none" with its time, so that a merge with another journal's file
// carries the taking back too.
struct DecisionKey
{
    enum class Kind { Answer, Attempt };
    Kind kind = Kind::Answer;
    std::int64_t record = 0;
    // The answer in its comparable form, or the attempt's id.
    QString key;

    friend bool operator<(const DecisionKey &a, const DecisionKey &b)
    {
        return std::tie(a.kind, a.record, a.key) < std::tie(b.kind, b.record, b.key);
    }
    friend bool operator==(const DecisionKey &, const DecisionKey &) = default;
};

struct DecisionEntry
{
    // NotMarked: no decision (taken back); the quiz's verdict stands.
    Decision decision = Decision::NotMarked;
    QDateTime at; // when it was made, in UTC to the millisecond
    friend bool operator==(const DecisionEntry &, const DecisionEntry &) = default;
};

class JournalDecisions
{
public:
    // The file's name in the results folder. It does not end in ".json", so
    // that no reader of attempt files takes it for a torn attempt.
    static constexpr const char *FileName = "journal.decisions";

    [[nodiscard]] std::optional<DecisionEntry> entry(const DecisionKey &key) const;
    void set(const DecisionKey &key, const DecisionEntry &entry);

    // The decision on one asked question of an attempt: the attempt's own,
    // else the one on its answer, else what the quiz decided.
    [[nodiscard]] Decision decisionFor(const Attempt &attempt, const AttemptQuestion &question) const;
    // The attempt with every decision applied and counted again (right,
    // marked, percent and mark by its own thresholds).
    [[nodiscard]] Attempt applied(const Attempt &attempt) const;

    // Takes from other every decision made later than this one's on the
    // same key: how many were taken.
    int merge(const JournalDecisions &other);

    [[nodiscard]] QByteArray toJson() const;
    // The decisions a file holds; nullopt with error set when it is not one.
    [[nodiscard]] static std::optional<JournalDecisions> fromJson(const QByteArray &bytes, QString &error);

    [[nodiscard]] const std::map<DecisionKey, DecisionEntry> &entries() const { return m_entries; }
    friend bool operator==(const JournalDecisions &, const JournalDecisions &) = default;

private:
    std::map<DecisionKey, DecisionEntry> m_entries;
};

// Reads the decisions of a folder: an absent file is no decisions (true);
// false with error set when it cannot be read or is not whole.
[[nodiscard]] bool readDecisions(const QString &folder, JournalDecisions &decisions, QString &error);
// The same of a folder named in the file system's bytes.
[[nodiscard]] bool readDecisions(const QByteArray &folder, JournalDecisions &decisions, QString &error);
// Makes the folder's file whole with these decisions, through the store's
// TAtomicFile: 0 or errno.
[[nodiscard]] int writeDecisions(const QString &folder, const JournalDecisions &decisions);
