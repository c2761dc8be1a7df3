#pragma once

#include "TestSheet.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;

// Asked before every print and PDF: the heading at the top of the page
// (the file's name unless the teacher gave another) and which of the two
// layouts to put on paper.
class SheetDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SheetDialog(const QString &heading, TestSheet::Layout layout, QWidget *parent = nullptr);

    [[nodiscard]] QString heading() const;
    [[nodiscard]] TestSheet::Layout layout() const;

private:
    QLineEdit *m_heading;
    QRadioButton *m_sheet;
    QRadioButton *m_answerKey;
};
