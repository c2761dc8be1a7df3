#pragma once

#include "Attempt.h"
#include "JournalDecisions.h"
#include "QuestionFigures.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QSortFilterProxyModel>

#include <memory>
#include <vector>

// The role that gives a cell's value to sort and to draw by (a number or a
// time), where the display text is words.
constexpr int ValueRole = Qt::UserRole + 1;
// The class table's role: whether the row is an attempt at another version
// of the test than the one counted.
constexpr int OtherVersionRole = Qt::UserRole + 2;

// One row per attempt of the results folder, with the teacher's decisions
// applied. Attempts of every version are rows; OtherVersionRole tells the
// ones that are not counted, so that a proxy shows them apart.
class JournalModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Pupil, Computer, Started, Finished, Time, Right, Percent, Mark, ColumnCount };

    explicit JournalModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;

    // The version counted: the open test's SHA-256, or, when empty, the one
    // most attempts were sat with.
    void setTestSha256(const QByteArray &sha256);
    [[nodiscard]] QByteArray countedSha256() const { return m_counted; }

    // The folder's attempts now: rows of the same id are updated in place,
    // new ones added, gone ones removed. The rows share the attempts.
    void setAttempts(const std::vector<std::shared_ptr<const Attempt>> &attempts);
    void setDecisions(const JournalDecisions &decisions);

    [[nodiscard]] const Attempt &attempt(int row) const
    {
        const Row &r = m_rows[std::size_t(row)];
        return r.applied ? *r.applied : *r.original;
    }
    [[nodiscard]] int rowOf(const QString &id) const;
    [[nodiscard]] bool isOtherVersion(int row) const;
    // The counted version's attempts, decisions applied.
    [[nodiscard]] std::vector<Attempt> countedAttempts() const;
    // The same as the rows hold them, without a copy of thousands: valid
    // until the attempts or the decisions change.
    [[nodiscard]] std::vector<const Attempt *> countedInPlace() const;

signals:
    // The rows or the decisions changed: the figures drawn from them are due.
    void attemptsChanged();

private:
    struct Row
    {
        std::shared_ptr<const Attempt> original;
        // Only where a decision changes the attempt: a class of thousands
        // is not held twice.
        std::unique_ptr<const Attempt> applied;
    };
    void apply(Row &row) const;
    void recount();

    std::vector<Row> m_rows;
    JournalDecisions m_decisions;
    QByteArray m_testSha256;
    QByteArray m_counted;
};

// What a row of the class table says of the attempt's end: the time, or
// "in progress: question k of N".
[[nodiscard]] QString finishedText(const Attempt &attempt);
// A decision in words, with a symbol that tells it apart without colour.
[[nodiscard]] QString decisionText(Decision decision);

// One attempt's asked questions: the question, the pupil's answer, the
// correct answer as sat and the decision.
class AttemptModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Number, Question, Answer, Correct, Decided, ColumnCount };

    explicit AttemptModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // A column's title, for the view's header and for paper.
    [[nodiscard]] static QString columnTitle(int column);
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;

    // Another attempt resets the rows; the same one again (new decisions,
    // more answers) changes them in place.
    void setAttempt(const Attempt &attempt);
    [[nodiscard]] const Attempt &attempt() const { return m_attempt; }

private:
    Attempt m_attempt;
};

// A row per question: how many answered it, the share right, the
// discrimination and a note where the question or its key may be wrong.
class QuestionModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Number, Question, Correct, Answered, ShareRight, Discrimination, Note, ColumnCount };

    explicit QuestionModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;

    void setFigures(std::vector<QuestionFigure> figures);
    [[nodiscard]] const std::vector<QuestionFigure> &figures() const { return m_figures; }

private:
    std::vector<QuestionFigure> m_figures;
};

// The distinct answers to one question, with how many gave each and how it
// is marked.
class AnswerModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Answer, Count, Marked, ColumnCount };

    explicit AnswerModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;

    void setQuestion(const QuestionFigure &figure);
    [[nodiscard]] std::int64_t record() const { return m_record; }
    [[nodiscard]] const std::vector<AnswerGroup> &answers() const { return m_answers; }

private:
    std::int64_t m_record = 0;
    std::vector<AnswerGroup> m_answers;
};

// How many finished attempts have each mark, 5 down to 2: the histogram's
// rows.
class MarksModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Mark, Count, ColumnCount };

    explicit MarksModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;

    void setAttempts(const std::vector<const Attempt *> &attempts);

private:
    std::array<int, 4> m_counts {}; // marks 5, 4, 3, 2
};

// The class table's rows of one side: the counted version's attempts, or
// the other versions', filtered by pupil and sorted by ValueRole.
class VersionProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit VersionProxy(bool otherVersions, QObject *parent = nullptr);

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool m_otherVersions;
};
