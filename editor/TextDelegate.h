#pragma once

#include <QStyledItemDelegate>
#include <QValidator>

// Keeps a field's text to what the record can hold, as it is typed or
// pasted: a character that Windows-1251 lacks becomes '?', and the text
// stops at 255 characters (the code page has one byte per character). A
// character typed beyond that is refused; a longer paste is cut, and
// textCut() says by how much.
class FieldValidator : public QValidator
{
    Q_OBJECT

public:
    explicit FieldValidator(QObject *parent = nullptr);
    State validate(QString &input, int &position) const override;

Q_SIGNALS:
    void textCut(int characters) const;
};

// Edits the question and answer cells with a line edit under that
// validator. Enter commits, as usual, and then says so through
// enterPressed(), so that the window can go on to the next field.
class TextDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TextDelegate(QObject *parent = nullptr);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

Q_SIGNALS:
    void enterPressed(int row, int column) const;
    void textCut(int characters) const;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
};
