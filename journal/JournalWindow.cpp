#include "JournalWindow.h"

#include "BarView.h"
#include "JournalPaper.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QTableView *newTable(const QString &name, const QString &accessibleName, QAbstractItemModel *model)
{
    auto *table = new QTableView;
    table->setObjectName(name);
    table->setAccessibleName(accessibleName);
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->setTabKeyNavigation(false);
    // Wide enough for the headers and the figures (a Russian header is long),
    // but a long question never pushes the rest off the screen. Fitted when
    // the rows are new, not as attempts come in, so that a width the teacher
    // set stays.
    const auto fit = [table] {
        const int widest = table->fontMetrics().averageCharWidth() * 40;
        // The last column takes the room that is left.
        for (int column = 0; column + 1 < table->model()->columnCount(); ++column) {
            table->resizeColumnToContents(column);
            table->setColumnWidth(column, std::min(table->columnWidth(column), widest));
        }
    };
    QObject::connect(model, &QAbstractItemModel::modelReset, table, fit);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, table,
                     [table, fit](const QModelIndex &, int first) {
                         if (first == 0)
                             fit();
                     });
    fit();
    return table;
}

QPushButton *newButton(const QString &name, const QString &text)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    // Outside a dialog a button ignores Enter unless it is asked to.
    button->setAutoDefault(true);
    return button;
}

QLabel *newFigureLabel(const QString &name)
{
    // No accessible name: a screen reader speaks the figure itself.
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    return label;
}

} // namespace

QString resultsFolderOf(const QString &testFile)
{
    return testFile + u".results"_s;
}

QByteArray fileSha256(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result();
}

JournalWindow::JournalWindow(const QString &folder, const QByteArray &testSha256, bool watch, QWidget *parent)
    : QMainWindow(parent)
    , m_journal(folder, testSha256, watch)
{
    setObjectName(u"JournalWindow"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Results: %1").arg(QDir::toNativeSeparators(folder)));
    m_counted.setSourceModel(m_journal.model());
    m_others.setSourceModel(m_journal.model());
    createPages();
    createActions();
    connect(m_journal.model(), &JournalModel::attemptsChanged, this, &JournalWindow::refresh);
    connect(&m_journal, &Journal::message, this,
            [this](const QString &text) { statusBar()->showMessage(text); });
    refresh();
    resize(900, 600);
}

void JournalWindow::createPages()
{
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    m_summary = newFigureLabel(u"SummaryLabel"_s);
    m_skipped = newFigureLabel(u"SkippedLabel"_s);
    layout->addWidget(m_summary);
    layout->addWidget(m_skipped);
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(u"JournalTabs"_s);
    layout->addWidget(m_tabs);
    setCentralWidget(central);

    // The class.
    auto *classPage = new QWidget;
    auto *classLayout = new QVBoxLayout(classPage);
    m_filter = new QLineEdit;
    m_filter->setObjectName(u"PupilFilter"_s);
    m_filter->setPlaceholderText(tr("Filter by pupil"));
    m_filter->setAccessibleName(tr("Filter by pupil"));
    m_filter->setClearButtonEnabled(true);
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_counted.setFilterFixedString(text);
        m_others.setFilterFixedString(text);
    });
    classLayout->addWidget(m_filter);
    m_classTable = newTable(u"ClassTable"_s, tr("Attempts"), &m_counted);
    m_classTable->setSortingEnabled(true);
    m_classTable->sortByColumn(JournalModel::Started, Qt::AscendingOrder);
    classLayout->addWidget(m_classTable, 3);
    m_othersLabel = newFigureLabel(u"OtherVersionsLabel"_s);
    classLayout->addWidget(m_othersLabel);
    m_othersTable
        = newTable(u"OtherVersionsTable"_s, tr("Attempts at another version of the test"), &m_others);
    m_othersTable->setSortingEnabled(true);
    classLayout->addWidget(m_othersTable, 1);
    m_tabs->addTab(classPage, tr("&Class"));
    for (QTableView *table : {m_classTable, m_othersTable}) {
        connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, table](const QModelIndex &current) {
                    if (!current.isValid())
                        return;
                    const auto *proxy = static_cast<const QSortFilterProxyModel *>(table->model());
                    showAttempt(m_journal.model()->attempt(proxy->mapToSource(current).row()).id);
                });
        connect(table, &QTableView::activated, this, [this] { m_tabs->setCurrentIndex(1); });
    }

    // One attempt.
    auto *attemptPage = new QWidget;
    auto *attemptLayout = new QVBoxLayout(attemptPage);
    m_attemptLabel = newFigureLabel(u"AttemptLabel"_s);
    attemptLayout->addWidget(m_attemptLabel);
    m_attemptTable = newTable(u"AttemptTable"_s, tr("Questions of the attempt"), &m_attemptModel);
    attemptLayout->addWidget(m_attemptTable);
    auto *attemptButtons = new QHBoxLayout;
    const struct
    {
        const char *name;
        QString text;
        Decision decision;
    } attemptChoices[] = {
        {"MarkRightButton", tr("Mark &right"), Decision::Right},
        {"MarkWrongButton", tr("Mark &wrong"), Decision::Wrong},
        {"MarkAsQuizButton", tr("As the quiz marked i&t"), Decision::NotMarked},
    };
    for (const auto &choice : attemptChoices) {
        QPushButton *button = newButton(QString::fromLatin1(choice.name), choice.text);
        connect(button, &QPushButton::clicked, this, [this, d = choice.decision] { decideOnAttempt(d); });
        attemptButtons->addWidget(button);
    }
    attemptButtons->addStretch();
    attemptLayout->addLayout(attemptButtons);
    m_tabs->addTab(attemptPage, tr("&Attempt"));

    // The questions.
    auto *questionPage = new QWidget;
    auto *questionLayout = new QVBoxLayout(questionPage);
    m_questionTable = newTable(u"QuestionTable"_s, tr("Questions"), &m_questionModel);
    questionLayout->addWidget(m_questionTable, 2);
    connect(m_questionTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { showQuestion(current.row()); });
    m_questionLabel = newFigureLabel(u"QuestionLabel"_s);
    questionLayout->addWidget(m_questionLabel);
    m_answerTable = newTable(u"AnswerTable"_s, tr("Answers given"), &m_answerModel);
    questionLayout->addWidget(m_answerTable, 1);
    auto *answerButtons = new QHBoxLayout;
    const struct
    {
        const char *name;
        QString text;
        Decision decision;
    } answerChoices[] = {
        {"CountRightButton", tr("Count as r&ight"), Decision::Right},
        {"CountWrongButton", tr("Count as wr&ong"), Decision::Wrong},
        {"CountAsQuizButton", tr("As the quiz &marked it"), Decision::NotMarked},
    };
    for (const auto &choice : answerChoices) {
        QPushButton *button = newButton(QString::fromLatin1(choice.name), choice.text);
        connect(button, &QPushButton::clicked, this, [this, d = choice.decision] { decideOnAnswer(d); });
        answerButtons->addWidget(button);
    }
    answerButtons->addStretch();
    questionLayout->addLayout(answerButtons);
    m_tabs->addTab(questionPage, tr("&Questions"));

    // The charts.
    auto *chartPage = new QWidget;
    auto *chartLayout = new QVBoxLayout(chartPage);
    chartLayout->addWidget(new QLabel(tr("Marks of the finished attempts")));
    m_marksChart = new BarView;
    m_marksChart->setObjectName(u"MarksChart"_s);
    m_marksChart->setAccessibleName(tr("Marks of the finished attempts"));
    m_marksChart->setModel(&m_marksModel);
    m_marksChart->setColumns(MarksModel::Mark, MarksModel::Count);
    chartLayout->addWidget(m_marksChart);
    // The bars' figures as text as well, for a screen reader and for the eye.
    m_marksFigures = newFigureLabel(u"MarksFigures"_s);
    chartLayout->addWidget(m_marksFigures);
    chartLayout->addWidget(new QLabel(tr("Share right of each question")));
    m_shareChart = new BarView;
    m_shareChart->setObjectName(u"ShareChart"_s);
    m_shareChart->setAccessibleName(tr("Share right of each question"));
    m_shareChart->setModel(&m_questionModel);
    m_shareChart->setColumns(QuestionModel::Number, QuestionModel::ShareRight, 1.0);
    chartLayout->addWidget(m_shareChart);
    m_shareFigures = newFigureLabel(u"ShareFigures"_s);
    chartLayout->addWidget(m_shareFigures);
    m_tabs->addTab(chartPage, tr("C&harts"));
}

void JournalWindow::createActions()
{
    QMenu *fileMenu = menuBar()->addMenu(tr("&File"));
    QAction *exportAct = fileMenu->addAction(tr("&Export Class Table..."));
    exportAct->setObjectName(u"ExportClassTableAction"_s);
    exportAct->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    exportAct->setStatusTip(tr("Write the finished attempts, the decisions applied, as CSV or XLSX"));
    connect(exportAct, &QAction::triggered, this, &JournalWindow::exportClassTable);
    QAction *printAct = fileMenu->addAction(tr("&Print..."));
    printAct->setObjectName(u"PrintAction"_s);
    printAct->setShortcuts(QKeySequence::Print);
    printAct->setStatusTip(tr("Print the class list, or on the Attempt page the attempt shown"));
    connect(printAct, &QAction::triggered, this, [this] {
        QPrinter printer;
        printer.setPageSize(QPageSize(QPageSize::A4));
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted)
            printHtml(&printer, paperHtml());
    });
    QAction *previewAct = fileMenu->addAction(tr("Print Pre&view..."));
    previewAct->setObjectName(u"PrintPreviewAction"_s);
    previewAct->setStatusTip(tr("Show the pages as they will be printed"));
    connect(previewAct, &QAction::triggered, this, [this] {
        QPrinter printer;
        printer.setPageSize(QPageSize(QPageSize::A4));
        QPrintPreviewDialog dialog(&printer, this);
        const QString html = paperHtml();
        connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
                [html](QPrinter *device) { printHtml(device, html); });
        dialog.exec();
    });
    QAction *pdfAct = fileMenu->addAction(tr("Export as P&DF..."));
    pdfAct->setObjectName(u"PdfAction"_s);
    pdfAct->setStatusTip(tr("Write the class list, or the attempt shown, as a PDF file"));
    connect(pdfAct, &QAction::triggered, this, [this] {
        const QString path = QFileDialog::getSaveFileName(
            this, tr("Export as PDF"),
            QDir(QFileInfo(m_journal.folder()).absolutePath()).filePath(u"results.pdf"_s), tr("PDF (*.pdf)"));
        if (path.isEmpty())
            return;
        const QString error = writeHtmlPdf(path, paperHtml());
        statusBar()->showMessage(
            error.isEmpty()
                ? tr("The PDF was written to %1").arg(QDir::toNativeSeparators(path))
                : tr("The PDF was not written to %1: %2").arg(QDir::toNativeSeparators(path), error));
    });
    fileMenu->addSeparator();
    QAction *closeAct = fileMenu->addAction(tr("&Close"));
    closeAct->setShortcuts(QKeySequence::Close);
    connect(closeAct, &QAction::triggered, this, &QWidget::close);

    QMenu *editMenu = menuBar()->addMenu(tr("&Edit"));
    QAction *undoAct = m_journal.undoStack()->createUndoAction(this, tr("&Undo"));
    undoAct->setObjectName(u"UndoAction"_s);
    undoAct->setShortcuts(QKeySequence::Undo);
    QAction *redoAct = m_journal.undoStack()->createRedoAction(this, tr("&Redo"));
    redoAct->setObjectName(u"RedoAction"_s);
    redoAct->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    editMenu->addAction(undoAct);
    editMenu->addAction(redoAct);
}

void JournalWindow::exportClassTable()
{
    const QString csv = tr("CSV (*.csv)"), xlsx = tr("Excel workbook (*.xlsx)");
    QString filter = csv;
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Export Class Table"),
        QDir(QFileInfo(m_journal.folder()).absolutePath()).filePath(u"results.csv"_s), csv + u";;"_s + xlsx,
        &filter);
    if (path.isEmpty())
        return;
    const bool asXlsx = filter == xlsx || path.endsWith(u".xlsx"_s, Qt::CaseInsensitive);
    const QString error = m_journal.exportClassTable(path, asXlsx);
    statusBar()->showMessage(
        error.isEmpty()
            ? tr("The class table was written to %1").arg(QDir::toNativeSeparators(path))
            : tr("The class table was not written to %1: %2").arg(QDir::toNativeSeparators(path), error));
}

QString JournalWindow::paperHtml() const
{
    const QString heading = QFileInfo(m_journal.folder()).fileName();
    const int row = m_journal.model()->rowOf(m_attemptId);
    if (m_tabs->currentIndex() == 1 && row >= 0)
        return attemptHtml(m_journal.model()->attempt(row), heading, QDate::currentDate());
    return classListHtml(m_journal.model()->countedAttempts(), heading, QDate::currentDate());
}

void JournalWindow::showAttempt(const QString &attemptId)
{
    m_attemptId = attemptId;
    refresh();
}

void JournalWindow::refresh()
{
    JournalModel *model = m_journal.model();
    // Thousands of attempts are not copied for the figures.
    const std::vector<const Attempt *> counted = model->countedInPlace();
    int finished = 0, inProgress = 0, notMarked = 0;
    double percents = 0;
    int withPercent = 0;
    for (const Attempt *each : counted) {
        const Attempt &attempt = *each;
        if (attempt.state == Attempt::State::Finished) {
            ++finished;
            if (attempt.percent) {
                percents += *attempt.percent;
                ++withPercent;
            }
        } else {
            ++inProgress;
        }
        for (const AttemptQuestion &question : attempt.questions)
            notMarked += question.decision == Decision::NotMarked && attempt.state == Attempt::State::Finished
                ? 1
                : 0;
    }
    QString summary = tr("%1 finished, %2 in progress").arg(finished).arg(inProgress);
    if (withPercent > 0)
        summary += tr("; mean %1% right").arg(qRound(percents / withPercent));
    if (notMarked > 0)
        summary += tr("; answers not marked: %1").arg(notMarked);
    m_summary->setText(summary);

    const int others = model->rowCount() - int(counted.size());
    m_othersLabel->setText(others > 0
                               ? tr("Attempts at another version of the test, not counted: %1").arg(others)
                               : tr("No attempts at another version of the test"));
    m_othersTable->setVisible(others > 0);

    QStringList skipped;
    for (const AttemptWatch::Problem &problem : m_journal.watch()->problems())
        skipped << tr("%1 (%2)").arg(problem.name, problem.reason);
    m_skipped->setText(skipped.isEmpty() ? QString() : tr("Skipped: %1").arg(skipped.join(u"; "_s)));
    m_skipped->setVisible(!skipped.isEmpty());

    m_questionModel.setFigures(questionFigures(counted));
    m_marksModel.setAttempts(counted);
    QStringList marks, shares;
    for (int row = 0; row < m_marksModel.rowCount(); ++row)
        marks << tr("mark %1: %2")
                     .arg(m_marksModel.index(row, MarksModel::Mark).data().toString(),
                          m_marksModel.index(row, MarksModel::Count).data().toString());
    m_marksFigures->setText(marks.join(u", "_s));
    for (int row = 0; row < m_questionModel.rowCount(); ++row)
        shares << tr("question %1: %2")
                      .arg(m_questionModel.index(row, QuestionModel::Number).data().toString(),
                           m_questionModel.index(row, QuestionModel::ShareRight).data().toString());
    m_shareFigures->setText(shares.join(u", "_s));
    showQuestion(m_questionTable->currentIndex().row());

    const int row = model->rowOf(m_attemptId);
    if (row >= 0) {
        const Attempt &attempt = model->attempt(row);
        m_attemptModel.setAttempt(attempt);
        QString text = tr("%1: %2 of %3 right").arg(attempt.pupil).arg(attempt.right).arg(attempt.marked);
        if (attempt.mark)
            text += tr(", %1%, mark %2").arg(*attempt.percent).arg(*attempt.mark);
        if (model->isOtherVersion(row))
            text += tr(" (another version of the test, not counted)");
        m_attemptLabel->setText(text);
    } else {
        m_attemptModel.setAttempt({});
        m_attemptLabel->setText(tr("Choose an attempt on the Class page"));
    }
}

void JournalWindow::showQuestion(int row)
{
    const auto &figures = m_questionModel.figures();
    if (row < 0 || row >= int(figures.size())) {
        m_answerModel.setQuestion({});
        m_questionLabel->setText(tr("Choose a question to see its answers"));
        return;
    }
    const QuestionFigure &figure = figures[std::size_t(row)];
    m_answerModel.setQuestion(figure);
    m_questionLabel->setText(
        tr("Question %1: distinct answers: %2").arg(figure.record).arg(figure.answers.size()));
}

void JournalWindow::decideOnAttempt(Decision decision)
{
    const QModelIndex current = m_attemptTable->currentIndex();
    if (m_attemptId.isEmpty() || !current.isValid())
        return;
    m_journal.decideAttempt(m_attemptId,
                            m_attemptModel.attempt().questions[std::size_t(current.row())].record, decision);
}

void JournalWindow::decideOnAnswer(Decision decision)
{
    const QModelIndex current = m_answerTable->currentIndex();
    if (!current.isValid())
        return;
    m_journal.decideAnswer(m_answerModel.record(), m_answerModel.answers()[std::size_t(current.row())].text,
                           decision);
}
