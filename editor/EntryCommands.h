#pragma once

#include "EntryModel.h"

#include <QUndoCommand>

#include <utility>
#include <vector>

// One command per kind of change, as in Qt's Undo Framework example. Each
// keeps the pieces it took out, so that undo puts back the very records
// (a file's unchanged ones included), not copies of their texts.

// A row's question or answer changed.
class EditCommand : public QUndoCommand
{
public:
    EditCommand(EntryModel *model, int row, const TTestEntry &after, bool question);
    void undo() override;
    void redo() override;

private:
    EntryModel *m_model;
    int m_row;
    TEntryPieces m_other;
};

// New, empty entries inserted at a row.
class InsertCommand : public QUndoCommand
{
public:
    InsertCommand(EntryModel *model, int row, int count);
    void undo() override;
    void redo() override;

private:
    EntryModel *m_model;
    int m_row;
    int m_count;
    TEntryPieces m_pieces;
};

// Rows as ranges of (first, count), in ascending order, not overlapping.
using RowRanges = std::vector<std::pair<int, int>>;

class DeleteCommand : public QUndoCommand
{
public:
    DeleteCommand(EntryModel *model, RowRanges ranges);
    void undo() override;
    void redo() override;

private:
    EntryModel *m_model;
    RowRanges m_ranges;
    std::vector<TEntryPieces> m_taken;
};

// Moves each range one row up or down: the row beside it goes to its
// other end.
class MoveCommand : public QUndoCommand
{
public:
    MoveCommand(EntryModel *model, RowRanges ranges, bool up);
    void undo() override;
    void redo() override;

private:
    void move(bool up, bool ascending);
    EntryModel *m_model;
    RowRanges m_ranges;
    bool m_up;
};
