#pragma once

#include "TestFile.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TForm1;
}

// The program's one window: a question field, an answer field and the three
// commands that write them into the test file.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    void Button1Click();
    void Button2Click();
    void Button3Click();

private:
    std::unique_ptr<Ui::TForm1> ui;
};

// The main window, set by the application when it creates it.
extern TForm1 *Form1;
// The test file and the record buffer live for the whole run, outside the
// window: closed and zero at start.
extern TTestFile TestFile;
extern TTestEntry Entry;
