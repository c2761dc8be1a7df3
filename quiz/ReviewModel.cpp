#include "ReviewModel.h"

#include <QBrush>
#include <QColor>

#include <limits>

ReviewModel::ReviewModel(QuizFlow &flow, QObject *parent)
    : QAbstractTableModel(parent)
    , m_flow(flow)
{ }

void ReviewModel::refresh()
{
    beginResetModel();
    // A view counts rows in int.
    m_rows = m_flow.isFinished()
        ? int(std::min<std::int64_t>(m_flow.questionCount(), std::numeric_limits<int>::max()))
        : 0;
    endResetModel();
}

int ReviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int ReviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ReviewModel::verdictText(QuizFlow::Verdict verdict)
{
    switch (verdict) {
    case QuizFlow::Verdict::Right:
        return tr("✓ right");
    case QuizFlow::Verdict::Wrong:
        return tr("✗ wrong");
    case QuizFlow::Verdict::NotMarked:
        break;
    }
    return tr("not marked");
}

QVariant ReviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::ForegroundRole
        && role != Qt::AccessibleTextRole)
        return {};
    const QuizFlow::Review review = m_flow.review(index.row());
    if (role == Qt::ForegroundRole) {
        if (index.column() != VerdictColumn || review.verdict == QuizFlow::Verdict::NotMarked)
            return {};
        return QBrush(review.verdict == QuizFlow::Verdict::Right ? QColor(0x1b, 0x7a, 0x2e)
                                                                 : QColor(0xb3, 0x1b, 0x1b));
    }
    switch (index.column()) {
    case NumberColumn:
        return index.row() + 1;
    case QuestionColumn:
        return review.question;
    case AnswerColumn:
        return review.answer;
    case CorrectColumn:
        return review.correct;
    case VerdictColumn:
        return verdictText(review.verdict);
    }
    return {};
}

QVariant ReviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NumberColumn:
        return tr("No.");
    case QuestionColumn:
        return tr("Question");
    case AnswerColumn:
        return tr("Answer given");
    case CorrectColumn:
        return tr("Correct answer");
    case VerdictColumn:
        return tr("Result");
    }
    return {};
}
