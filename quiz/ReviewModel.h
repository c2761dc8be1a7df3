#pragma once

#include "QuizFlow.h"

#include <QAbstractTableModel>

// The finished attempt's questions for the result page, read from the test
// file as the view shows them: a test of any size costs only its rows on
// screen.
class ReviewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NumberColumn, QuestionColumn, AnswerColumn, CorrectColumn, VerdictColumn, ColumnCount };

    explicit ReviewModel(QuizFlow &flow, QObject *parent = nullptr);

    // After a finish: the rows of the attempt; before one, none.
    void refresh();

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;

    [[nodiscard]] static QString verdictText(QuizFlow::Verdict verdict);

private:
    QuizFlow &m_flow;
    int m_rows = 0;
};
