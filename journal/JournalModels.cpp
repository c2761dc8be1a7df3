#include "JournalModels.h"

#include <QColor>
#include <QLocale>

#include <algorithm>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace {

QString durationText(std::int64_t seconds)
{
    const std::int64_t h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    const QString ms = u"%1:%2"_s.arg(m, h > 0 ? 2 : 1, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return h > 0 ? u"%1:%2"_s.arg(h).arg(ms) : ms;
}

QString percentText(std::optional<double> share)
{
    return share ? u"%1%"_s.arg(qRound(*share * 100)) : u"—"_s;
}

QVariant decisionColour(Decision decision)
{
    switch (decision) {
    case Decision::Right:
        return QColor(0xd4, 0xed, 0xd4);
    case Decision::Wrong:
        return QColor(0xf6, 0xd0, 0xd0);
    case Decision::NotMarked:
        break;
    }
    return QColor(0xf6, 0xec, 0xc4);
}

} // namespace

QString finishedText(const Attempt &attempt)
{
    if (attempt.state == Attempt::State::Finished)
        return QLocale().toString(attempt.finished, QLocale::ShortFormat);
    const auto at = std::find_if(attempt.questions.begin(), attempt.questions.end(),
                                 [&](const AttemptQuestion &q) { return q.record == attempt.current; });
    const auto k = at == attempt.questions.end() ? attempt.questions.size()
                                                 : std::size_t(at - attempt.questions.begin()) + 1;
    return JournalModel::tr("in progress: question %1 of %2").arg(k).arg(attempt.questions.size());
}

QString decisionText(Decision decision)
{
    switch (decision) {
    case Decision::Right:
        return JournalModel::tr("✓ right");
    case Decision::Wrong:
        return JournalModel::tr("✗ wrong");
    case Decision::NotMarked:
        break;
    }
    return JournalModel::tr("? not marked");
}

// The class table.

JournalModel::JournalModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

int JournalModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int JournalModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant JournalModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Attempt &a = attempt(index.row());
    if (role == OtherVersionRole)
        return isOtherVersion(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Pupil:
            return a.pupil;
        case Computer:
            return a.computer;
        case Started:
            return QLocale().toString(a.started, QLocale::ShortFormat);
        case Finished:
            return finishedText(a);
        case Time:
            return durationText(a.seconds);
        case Right:
            return tr("%1 of %2").arg(a.right).arg(a.marked);
        case Percent:
            return a.percent ? u"%1%"_s.arg(*a.percent) : u"—"_s;
        case Mark:
            return a.mark ? QString::number(*a.mark) : u"—"_s;
        }
    }
    if (role == ValueRole) {
        switch (index.column()) {
        case Pupil:
            return a.pupil;
        case Computer:
            return a.computer;
        case Started:
            return a.started;
        case Finished:
            return a.state == Attempt::State::Finished ? QVariant(a.finished) : QVariant(QDateTime());
        case Time:
            return qint64(a.seconds);
        case Right:
            return qint64(a.right);
        case Percent:
            return a.percent ? QVariant(*a.percent) : QVariant(-1);
        case Mark:
            return a.mark ? QVariant(*a.mark) : QVariant(0);
        }
    }
    return {};
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Pupil:
        return tr("Pupil");
    case Computer:
        return tr("Computer");
    case Started:
        return tr("Started");
    case Finished:
        return tr("Finished");
    case Time:
        return tr("Time taken");
    case Right:
        return tr("Right of marked");
    case Percent:
        return tr("Per cent");
    case Mark:
        return tr("Mark");
    }
    return {};
}

void JournalModel::setTestSha256(const QByteArray &sha256)
{
    m_testSha256 = sha256;
    recount();
}

int JournalModel::rowOf(const QString &id) const
{
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].original->id == id)
            return int(row);
    return -1;
}

bool JournalModel::isOtherVersion(int row) const
{
    return m_rows[std::size_t(row)].original->testSha256 != m_counted;
}

std::vector<Attempt> JournalModel::countedAttempts() const
{
    std::vector<Attempt> counted;
    for (const Attempt *attempt : countedInPlace())
        counted.push_back(*attempt);
    return counted;
}

std::vector<const Attempt *> JournalModel::countedInPlace() const
{
    std::vector<const Attempt *> counted;
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].original->testSha256 == m_counted)
            counted.push_back(&attempt(int(row)));
    return counted;
}

void JournalModel::apply(Row &row) const
{
    Attempt applied = m_decisions.applied(*row.original);
    if (applied == *row.original)
        row.applied.reset();
    else
        row.applied = std::make_unique<const Attempt>(std::move(applied));
}

void JournalModel::setAttempts(const std::vector<std::shared_ptr<const Attempt>> &attempts)
{
    std::map<QString, std::size_t> incoming;
    for (std::size_t i = 0; i < attempts.size(); ++i)
        incoming[attempts[i]->id] = i;
    for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
        if (incoming.count(m_rows[std::size_t(row)].original->id) == 0) {
            beginRemoveRows({}, row, row);
            m_rows.erase(m_rows.begin() + row);
            endRemoveRows();
        }
    }
    std::set<QString> present;
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        Row &existing = m_rows[row];
        present.insert(existing.original->id);
        const std::shared_ptr<const Attempt> &fresh = attempts[incoming[existing.original->id]];
        if (fresh == existing.original || *fresh == *existing.original)
            continue;
        existing.original = fresh;
        apply(existing);
        emit dataChanged(index(int(row), 0), index(int(row), ColumnCount - 1));
    }
    std::vector<Row> added;
    for (const std::shared_ptr<const Attempt> &attempt : attempts) {
        if (present.count(attempt->id) > 0)
            continue;
        added.push_back({attempt, nullptr});
        apply(added.back());
    }
    if (!added.empty()) {
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + added.size()) - 1);
        std::move(added.begin(), added.end(), std::back_inserter(m_rows));
        endInsertRows();
    }
    recount();
}

void JournalModel::setDecisions(const JournalDecisions &decisions)
{
    m_decisions = decisions;
    for (Row &row : m_rows)
        apply(row);
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    emit attemptsChanged();
}

void JournalModel::recount()
{
    QByteArray counted = m_testSha256;
    if (counted.isEmpty()) {
        // The most attempts; of two as many, the one sat last.
        std::map<QByteArray, std::pair<int, QDateTime>> versions;
        for (const Row &row : m_rows) {
            auto &[count, latest] = versions[row.original->testSha256];
            ++count;
            latest = std::max(latest, row.original->started);
        }
        std::pair<int, QDateTime> best;
        for (const auto &[sha256, figures] : versions) {
            if (figures > best) {
                best = figures;
                counted = sha256;
            }
        }
    }
    if (counted != m_counted) {
        m_counted = counted;
        if (!m_rows.empty())
            // Every role: a proxy filters again only when its filter role is
            // among those said to change.
            emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    }
    emit attemptsChanged();
}

// One attempt.

AttemptModel::AttemptModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

int AttemptModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_attempt.questions.size());
}

int AttemptModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AttemptModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const AttemptQuestion &q = m_attempt.questions[std::size_t(index.row())];
    if (role == Qt::BackgroundRole && index.column() == Decided)
        return decisionColour(q.decision);
    if (role == ValueRole)
        return index.column() == Number ? QVariant(qint64(q.record)) : QVariant(int(q.decision));
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Number:
        return qint64(q.record);
    case Question:
        return q.question;
    case Answer:
        return q.answer;
    case Correct:
        return q.correct.isEmpty() ? tr("(open question)") : q.correct;
    case Decided:
        return decisionText(q.decision);
    }
    return {};
}

QString AttemptModel::columnTitle(int column)
{
    switch (column) {
    case Number:
        return tr("No.");
    case Question:
        return tr("Question");
    case Answer:
        return tr("Pupil's answer");
    case Correct:
        return tr("Correct answer");
    case Decided:
        return tr("Decision");
    }
    return {};
}

QVariant AttemptModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString title = columnTitle(section);
    return title.isEmpty() ? QVariant() : QVariant(title);
}

void AttemptModel::setAttempt(const Attempt &attempt)
{
    if (attempt.id != m_attempt.id || attempt.questions.size() != m_attempt.questions.size()) {
        beginResetModel();
        m_attempt = attempt;
        endResetModel();
        return;
    }
    m_attempt = attempt;
    if (!m_attempt.questions.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

// The questions.

QuestionModel::QuestionModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

int QuestionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_figures.size());
}

int QuestionModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QuestionModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const QuestionFigure &f = m_figures[std::size_t(index.row())];
    if (role == ValueRole) {
        switch (index.column()) {
        case ShareRight:
            return f.facility ? QVariant(*f.facility) : QVariant();
        case Discrimination:
            return f.discrimination ? QVariant(*f.discrimination) : QVariant();
        default:
            return data(index, Qt::DisplayRole);
        }
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Number:
        return qint64(f.record);
    case Question:
        return f.question;
    case Correct:
        return f.correct.isEmpty() ? tr("(open question)") : f.correct;
    case Answered:
        return tr("%1 of %2").arg(f.answered).arg(f.asked);
    case ShareRight:
        return percentText(f.facility);
    case Discrimination:
        // As a learning system's statistics report gives it: in per cent.
        return f.discrimination ? u"%1%"_s.arg(qRound(*f.discrimination * 100)) : u"—"_s;
    case Note:
        if (f.discrimination && *f.discrimination < 0)
            return tr("Better pupils did worse here: check the key");
        if (f.facility && *f.facility < 0.5)
            return tr("Most got it wrong: check the key");
        return QString();
    }
    return {};
}

QVariant QuestionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Number:
        return tr("No.");
    case Question:
        return tr("Question");
    case Correct:
        return tr("Correct answer");
    case Answered:
        return tr("Answered");
    case ShareRight:
        return tr("Share right");
    case Discrimination:
        return tr("Discrimination");
    case Note:
        return tr("Note");
    }
    return {};
}

void QuestionModel::setFigures(std::vector<QuestionFigure> figures)
{
    const bool sameRows
        = std::equal(figures.begin(), figures.end(), m_figures.begin(), m_figures.end(),
                     [](const QuestionFigure &a, const QuestionFigure &b) { return a.record == b.record; });
    if (!sameRows) {
        beginResetModel();
        m_figures = std::move(figures);
        endResetModel();
        return;
    }
    m_figures = std::move(figures);
    if (!m_figures.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

// One question's answers.

AnswerModel::AnswerModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

int AnswerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_answers.size());
}

int AnswerModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AnswerModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const AnswerGroup &g = m_answers[std::size_t(index.row())];
    const Decision all = g.right == g.count ? Decision::Right
        : g.wrong == g.count                ? Decision::Wrong
                                            : Decision::NotMarked;
    const bool mixed = g.right != g.count && g.wrong != g.count && g.notMarked != g.count;
    if (role == Qt::BackgroundRole && index.column() == Marked && !mixed)
        return decisionColour(all);
    if (role == ValueRole && index.column() == Count)
        return g.count;
    if (role != Qt::DisplayRole && role != ValueRole)
        return {};
    switch (index.column()) {
    case Answer:
        return g.text.trimmed().isEmpty() ? tr("(no answer)") : g.text;
    case Count:
        return g.count;
    case Marked:
        if (mixed)
            return tr("%1 right, %2 wrong, %3 not marked").arg(g.right).arg(g.wrong).arg(g.notMarked);
        return decisionText(all);
    }
    return {};
}

QVariant AnswerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Answer:
        return tr("Answer");
    case Count:
        return tr("Given by");
    case Marked:
        return tr("Marked");
    }
    return {};
}

void AnswerModel::setQuestion(const QuestionFigure &figure)
{
    const bool same = figure.record == m_record
        && std::equal(figure.answers.begin(), figure.answers.end(), m_answers.begin(), m_answers.end(),
                      [](const AnswerGroup &a, const AnswerGroup &b) {
                          return a.text == b.text;
                      });
    if (!same) {
        beginResetModel();
        m_record = figure.record;
        m_answers = figure.answers;
        endResetModel();
        return;
    }
    m_answers = figure.answers;
    if (!m_answers.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

// The marks.

MarksModel::MarksModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

int MarksModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_counts.size());
}

int MarksModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MarksModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || (role != Qt::DisplayRole && role != ValueRole))
        return {};
    if (index.column() == Mark)
        return 5 - index.row();
    return m_counts[std::size_t(index.row())];
}

QVariant MarksModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == Mark ? tr("Mark") : tr("Attempts");
}

void MarksModel::setAttempts(const std::vector<const Attempt *> &attempts)
{
    std::array<int, 4> counts {};
    for (const Attempt *attempt : attempts)
        if (attempt->state == Attempt::State::Finished && attempt->mark)
            ++counts[std::size_t(5 - *attempt->mark)];
    if (counts == m_counts)
        return;
    m_counts = counts;
    emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

// A side of the class table.

VersionProxy::VersionProxy(bool otherVersions, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_otherVersions(otherVersions)
{
    setSortRole(ValueRole);
    setFilterKeyColumn(JournalModel::Pupil);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    setDynamicSortFilter(true);
}

bool VersionProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    return index.data(OtherVersionRole).toBool() == m_otherVersions
        && QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}
