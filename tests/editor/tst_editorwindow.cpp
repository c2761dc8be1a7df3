#include "DialogDriver.h"
#include "EditorTestSupport.h"
#include "EditorWindow.h"
#include "EntryModel.h"
#include "FileLock.h"
#include "Mounts.h"
#include "PreviousVersions.h"
#include "QuizSettingsDialog.h"
#include "Translations.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTranslator>
#include <QTreeWidget>
#include <QUndoStack>

#include <cstring>

#include <sys/file.h>
#include <unistd.h>

using namespace EditorTest;
using namespace TestSupport;

Q_DECLARE_METATYPE(QuizSettings)

namespace {

void appendTo(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write(bytes), bytes.size());
}

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

class TestEditorWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void keyboardCorrectsAndAddsPairs();
    void keyboardDeletesMovesFindsAndUndoes();
    void severalRangesMoveAndAreUndoneAsOne();
    void saveFailingUnderFaultKeepsFileAndModifiedState();
    void savedTestWhoseOldVersionWaitsIsSavedAndSaysWhere();
    void lockOfTheEntryWindowShowsABarAndRefusesSave();
    void unmodifiedDocumentReloadsWhenTheFileGrows();
    void modifiedDocumentAsksBeforeReloading();
    void ownSaveIsNoChangeAndTheNewFileIsWatched();
    void badInputShowsTheSystemsReason_data();
    void badInputShowsTheSystemsReason();
    void tornTailIsDroppedOnlyAfterAQuestion();
    void untitledTestIsSavedAsTestInTheCurrentFolder();
    void everyActionHasAnAccessibleName();
    void russianInterfaceAndQtsOwnButtons();
    void exportWritesWhatTheExporterWrites_data();
    void exportWritesWhatTheExporterWrites();
    void realExportDialogGivesTheFormatsEnding();
    void exportRefusesTheTestFile_data();
    void exportRefusesTheTestFile();
    void pdfHasTheQuestionsInOrderAndAnswersOnlyInTheKey();
    void printAndEnterAfterAKeyPrintsTheSheet();
    void printPreviewPaintsTheChosenLayout();
    void startQuizHidesTheEditorUntilTheQuizEnds_data();
    void startQuizHidesTheEditorUntilTheQuizEnds();
    void realQuizSettingsDialogGivesTheOptions();
    void quizSettingsTakeOnlyFallingMarks_data();
    void quizSettingsTakeOnlyFallingMarks();
    void startQuizWithoutTheProgramSaysSo();
    void keptVersionsAreListedNewestFirst();
    void previousVersionOpensReadOnly();
    void restoringAVersionIsOneChangeAndKeepsTheTest();

private:
    QString path(const QString &name = QStringLiteral("test")) const { return m_dir->filePath(name); }
    // A window shown and active, with a file of entries loaded.
    void open(const QByteArray &bytes);
    QTableView *view() const { return m_window->view(); }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }
    // One character at a time, as a keyboard with any layout types it.
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }

    // A window shown and active whose questions the test answers.
    void makeWindow();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<EditorWindow> m_window;
    // The window's, set by makeWindow().
    AnsweringDialogs *m_answers = nullptr;
};

void TestEditorWindow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("testmaker-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_editorwindow"));
    // Headings and lessons remembered by earlier runs are no part of this one.
    QSettings().clear();
}

void TestEditorWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestEditorWindow::cleanup()
{
    if (m_window) {
        m_window->undoStack()->setClean();
        m_window.reset();
    }
    QDir::setCurrent(QDir::tempPath());
    m_dir.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()
                || std::none_of(QApplication::topLevelWidgets().cbegin(),
                                QApplication::topLevelWidgets().cend(),
                                [](const QWidget *w) { return w->isVisible(); }));
}

void TestEditorWindow::makeWindow()
{
    m_window = std::make_unique<EditorWindow>();
    auto answers = std::make_unique<AnsweringDialogs>();
    m_answers = answers.get();
    m_window->setDialogs(std::move(answers));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestEditorWindow::open(const QByteArray &bytes)
{
    QVERIFY(writeFile(path(), bytes));
    makeWindow();
    QVERIFY(m_window->loadFile(path()));
    view()->setFocus();
}

void TestEditorWindow::keyboardCorrectsAndAddsPairs()
{
    open(samples(2));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("test[*]"));
    QVERIFY(!m_window->isWindowModified());

    // The second answer corrected: F2, a new text, Enter.
    view()->setCurrentIndex(m_window->model()->index(1, EntryModel::AnswerColumn));
    key(Qt::Key_F2);
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("Москва"));
    key(Qt::Key_Return);
    QVERIFY(m_window->isWindowModified());

    // A pair added after it: Insert, question, Enter, answer, Enter; the
    // next entry then waits for its question, and Escape takes it back.
    key(Qt::Key_Insert);
    QCOMPARE(m_window->model()->rowCount(), 3);
    QCOMPARE(view()->currentIndex(), m_window->model()->index(2, EntryModel::QuestionColumn));
    type(QStringLiteral("Столица Франции?"));
    key(Qt::Key_Return);
    QCOMPARE(view()->currentIndex(), m_window->model()->index(2, EntryModel::AnswerColumn));
    QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    type(QStringLiteral("Париж"));
    key(Qt::Key_Return);
    QCOMPARE(m_window->model()->rowCount(), 4);
    QCOMPARE(view()->currentIndex(), m_window->model()->index(3, EntryModel::QuestionColumn));
    key(Qt::Key_Escape);
    QCOMPARE(m_window->model()->rowCount(), 3);

    key(Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!m_window->isWindowModified());
    QCOMPARE(fileContents(path()),
             sample(0) + record("question 1", cp1251(QStringLiteral("Москва")))
                 + record(cp1251(QStringLiteral("Столица Франции?")), cp1251(QStringLiteral("Париж"))));
    QCOMPARE(fileContents(path(QStringLiteral("test~"))), samples(2));

    // Undo after the save: modified again; redo: clean.
    key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(m_window->isWindowModified());
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!m_window->isWindowModified());
}

void TestEditorWindow::keyboardDeletesMovesFindsAndUndoes()
{
    open(samples(5));
    EntryModel *model = m_window->model();
    const auto questions = [model] {
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, EntryModel::QuestionColumn)
                         .data()
                         .toString()
                         .remove(QStringLiteral("question "));
        return texts.join(QString());
    };

    // Not selectRow(), which reads the keyboard's modifiers as the last
    // event left them.
    view()->selectionModel()->setCurrentIndex(model->index(3, EntryModel::QuestionColumn),
                                              QItemSelectionModel::ClearAndSelect
                                                  | QItemSelectionModel::Rows);
    key(Qt::Key_Up, Qt::ControlModifier);
    key(Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(questions(), QStringLiteral("03124"));
    QCOMPARE(view()->currentIndex().row(), 1);
    key(Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(questions(), QStringLiteral("01324"));
    // The menu entry reads as one phrase.
    const auto undoEntry = [this] {
        for (const QAction *action : m_window->findChildren<QAction *>())
            if (action->shortcuts().contains(QKeySequence(QKeySequence::Undo)))
                return action->text();
        return QString();
    };
    QCOMPARE(undoEntry(), QStringLiteral("&Undo move down"));
    key(Qt::Key_Delete);
    QCOMPARE(questions(), QStringLiteral("0124"));
    QCOMPARE(undoEntry(), QStringLiteral("&Undo delete entry"));

    key(Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("FindEdit"));
    type(QStringLiteral("QUESTION 4"));
    key(Qt::Key_Return);
    QCOMPARE(view()->currentIndex().row(), 3);
    QCOMPARE(QApplication::focusWidget(), view());
    key(Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(view()->currentIndex().row(), 3);

    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(questions(), QStringLiteral("01234"));
    QVERIFY(!m_window->isWindowModified());
    QVERIFY(m_window->saveFile(path()));
    QCOMPARE(fileContents(path()), samples(5));
}

void TestEditorWindow::severalRangesMoveAndAreUndoneAsOne()
{
    open(samples(7));
    EntryModel *model = m_window->model();
    const auto order = [model] {
        QString digits;
        for (int row = 0; row < model->rowCount(); ++row)
            digits += model->index(row, EntryModel::QuestionColumn)
                          .data()
                          .toString()
                          .remove(QStringLiteral("question "));
        return digits;
    };
    const auto selected = [this] {
        QList<int> rows;
        for (const QModelIndex &index : view()->selectionModel()->selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    // Entries 1 and 2 and, apart from them, 4.
    QItemSelection selection;
    selection.select(model->index(1, 0), model->index(2, EntryModel::ColumnCount - 1));
    selection.select(model->index(4, 0), model->index(4, EntryModel::ColumnCount - 1));
    view()->selectionModel()->setCurrentIndex(model->index(4, EntryModel::QuestionColumn),
                                              QItemSelectionModel::NoUpdate);
    view()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);

    key(Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(order(), QStringLiteral("0312546"));
    QCOMPARE(selected(), (QList<int> {2, 3, 5}));
    key(Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(order(), QStringLiteral("0351264"));
    QCOMPARE(selected(), (QList<int> {3, 4, 6}));
    // The last entry is selected: no further down.
    key(Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(order(), QStringLiteral("0351264"));
    QCOMPARE(m_window->undoStack()->count(), 2);

    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(order(), QStringLiteral("0312546"));
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(order(), QStringLiteral("0123456"));
    QVERIFY(!m_window->isWindowModified());
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(order(), QStringLiteral("0351264"));
    QVERIFY(m_window->saveFile(path()));
    QCOMPARE(fileContents(path()),
             sample(0) + sample(3) + sample(5) + sample(1) + sample(2) + sample(6) + sample(4));
}

void TestEditorWindow::savedTestWhoseOldVersionWaitsIsSavedAndSaysWhere()
{
    // A folder under the backup's name: the test is saved, its old version
    // waits under another name, which the box gives.
    open(samples(2));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("test~")));
    QVERIFY(m_window->model()->setData(m_window->model()->index(0, EntryModel::AnswerColumn),
                                       QStringLiteral("new")));
    BoxSeen box;
    DialogDriver driver({pressButton(QMessageBox::Ok, &box)});
    driver.run([&] { QVERIFY(m_window->saveFile(path())); });
    QVERIFY_DRIVER(driver);
    QVERIFY2(box.text.contains(QStringLiteral("is saved, but its old version could not be named test~")),
             qPrintable(box.text));
    QVERIFY(!m_window->isWindowModified());
    QCOMPARE(m_window->model()->index(0, EntryModel::AnswerColumn).data().toString(), QStringLiteral("new"));
    const QStringList waiting = QDir(m_dir->path()).entryList({QStringLiteral("test~.*")}, QDir::Files);
    QCOMPARE(waiting.size(), 1);
    QVERIFY2(box.text.contains(QDir::toNativeSeparators(path(waiting.front()))), qPrintable(box.text));
    QCOMPARE(fileContents(path(waiting.front())), samples(2));
}

void TestEditorWindow::saveFailingUnderFaultKeepsFileAndModifiedState()
{
    REQUIRE_MOUNT("fuse");
    const FaultFs faultFs(path(QStringLiteral("mnt")));
    QVERIFY2(faultFs.mounted(), "faultfs did not mount");
    const QString name = path(QStringLiteral("mnt/test"));
    QVERIFY(writeFile(name, samples(3)));
    m_window = std::make_unique<EditorWindow>();
    m_window->show();
    QVERIFY(m_window->loadFile(name));
    QVERIFY(m_window->model()->setData(m_window->model()->index(0, EntryModel::AnswerColumn),
                                       QStringLiteral("new")));
    QVERIFY(faultFs.setFault("fsync", EIO));

    BoxSeen box;
    DialogDriver driver({pressButton(QMessageBox::Ok, &box)});
    driver.run([&] { QVERIFY(!m_window->saveFile(name)); });
    QVERIFY_DRIVER(driver);
    QVERIFY(box.came);
    QVERIFY2(box.text.contains(reason(EIO)), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("not saved")), qPrintable(box.text));
    QCOMPARE(fileContents(name), samples(3));
    QVERIFY(m_window->isWindowModified());
    QCOMPARE(QDir(path(QStringLiteral("mnt"))).entryList(QDir::Files | QDir::Hidden),
             (QStringList {".fail-fsync", "test"}));

    // With the device back, the same document saves; this file system has
    // no hard links, so the old version is a copy.
    QVERIFY(faultFs.setFault("fsync", 0));
    QVERIFY(m_window->saveFile(name));
    QVERIFY(!m_window->isWindowModified());
    QCOMPARE(fileContents(name), record("question 0", "new") + sample(1) + sample(2));
    QCOMPARE(fileContents(path(QStringLiteral("mnt/test~"))), samples(3));
    m_window.reset();
}

void TestEditorWindow::lockOfTheEntryWindowShowsABarAndRefusesSave()
{
    QVERIFY(writeFile(path(), samples(2)));
    // As the entry window holds it: open for writing, locked.
    QFile entryWindow(path());
    QVERIFY(entryWindow.open(QIODevice::ReadWrite));
    QCOMPARE(::flock(entryWindow.handle(), LOCK_EX | LOCK_NB), 0);
    open(samples(2));
    auto *bar = m_window->findChild<QLabel *>(QStringLiteral("LockBar"));
    QVERIFY(bar->isVisible());
    QVERIFY(m_window->model()->setData(m_window->model()->index(0, EntryModel::AnswerColumn),
                                       QStringLiteral("x")));

    BoxSeen box;
    DialogDriver driver({pressButton(QMessageBox::Ok, &box)});
    driver.run([&] { key(Qt::Key_S, Qt::ControlModifier); });
    QVERIFY_DRIVER(driver);
    QVERIFY(box.came);
    QVERIFY2(box.text.contains(QStringLiteral("another program")), qPrintable(box.text));
    QCOMPARE(fileContents(path()), samples(2));
    QVERIFY(!QFile::exists(path(QStringLiteral("test~"))));
    QVERIFY(m_window->isWindowModified());

    // The lock gone with the window's close, the bar goes, and the save
    // goes through.
    entryWindow.close();
    QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 3000);
    QVERIFY(m_window->saveFile(path()));
    QCOMPARE(fileContents(path()).left(512), record("question 0", "x"));
}

void TestEditorWindow::unmodifiedDocumentReloadsWhenTheFileGrows()
{
    open(samples(3));
    view()->setCurrentIndex(m_window->model()->index(2, EntryModel::AnswerColumn));
    appendTo(path(), sample(3));
    QTRY_COMPARE(m_window->model()->rowCount(), 4);
    QCOMPARE(view()->currentIndex(), m_window->model()->index(2, EntryModel::AnswerColumn));
    QCOMPARE(m_window->model()->index(3, EntryModel::QuestionColumn).data().toString(),
             QStringLiteral("question 3"));
    QVERIFY(!m_window->isWindowModified());
}

void TestEditorWindow::modifiedDocumentAsksBeforeReloading()
{
    open(samples(2));
    QVERIFY(m_window->model()->setData(m_window->model()->index(0, EntryModel::AnswerColumn),
                                       QStringLiteral("mine")));

    BoxSeen box;
    DialogDriver driver({pressButton(QMessageBox::No, &box)});
    driver.run([&] { appendTo(path(), sample(2)); });
    QVERIFY_DRIVER(driver);
    QVERIFY(box.came);
    QVERIFY2(box.text.contains(QStringLiteral("changed on disk")), qPrintable(box.text));
    QCOMPARE(m_window->model()->rowCount(), 2);
    QCOMPARE(m_window->model()->index(0, EntryModel::AnswerColumn).data().toString(), QStringLiteral("mine"));
    QVERIFY(m_window->isWindowModified());

    box = {};
    DialogDriver again({pressButton(QMessageBox::Yes, &box)});
    again.run([&] { appendTo(path(), sample(3)); });
    QVERIFY_DRIVER(again);
    QVERIFY(box.came);
    QTRY_COMPARE(m_window->model()->rowCount(), 4);
    QCOMPARE(m_window->model()->index(0, EntryModel::AnswerColumn).data().toString(),
             QStringLiteral("answer 0"));
    QVERIFY(!m_window->isWindowModified());
}

void TestEditorWindow::ownSaveIsNoChangeAndTheNewFileIsWatched()
{
    open(samples(2));
    QVERIFY(m_window->model()->setData(m_window->model()->index(0, EntryModel::AnswerColumn),
                                       QStringLiteral("mine")));
    QVERIFY(m_window->model()->setData(m_window->model()->index(1, EntryModel::AnswerColumn),
                                       QStringLiteral("too")));
    QVERIFY(m_window->saveFile(path()));
    // Its own rename is no change: no box, and the undo history stays.
    DialogDriver noBox({pressButton(QMessageBox::No)});
    noBox.run([] { QTest::qWait(600); }, false);
    QCOMPARE(noBox.answered(), 0);
    QCOMPARE(m_window->undoStack()->count(), 2);

    // The renamed-over file is watched: a change to it is seen.
    appendTo(path(), sample(2));
    QTRY_COMPARE(m_window->model()->rowCount(), 3);
    QCOMPARE(m_window->model()->index(0, EntryModel::AnswerColumn).data().toString(), QStringLiteral("mine"));
}

void TestEditorWindow::badInputShowsTheSystemsReason_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error");
    QTest::newRow("a missing file") << "missing" << ENOENT;
    QTest::newRow("a folder") << "folder" << EISDIR;
    QTest::newRow("a FIFO, which cannot be read at will") << "fifo" << EINVAL;
}

void TestEditorWindow::badInputShowsTheSystemsReason()
{
    QFETCH(QString, name);
    QFETCH(int, error);
    QVERIFY(QDir().mkdir(QStringLiteral("folder")));
    QCOMPARE(::mkfifo("fifo", 0600), 0);
    open(samples(1));
    BoxSeen box;
    DialogDriver driver({pressButton(QMessageBox::Ok, &box)});
    driver.run([&] { QVERIFY(!m_window->loadFile(path(name))); });
    QVERIFY_DRIVER(driver);
    QVERIFY(box.came);
    QVERIFY2(box.text.contains(reason(error)), qPrintable(box.text));
    // The test that was open stays open and usable.
    QCOMPARE(m_window->currentFile(), path());
    QCOMPARE(m_window->model()->rowCount(), 1);
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             (QStringList {"fifo", "folder", "test"}));
}

void TestEditorWindow::tornTailIsDroppedOnlyAfterAQuestion()
{
    open(samples(2) + QByteArray(10, 'z'));
    auto *tail = m_window->findChild<QLabel *>(QStringLiteral("TailLabel"));
    QVERIFY(tail->isVisible());
    QVERIFY2(tail->text().contains(QStringLiteral("10")), qPrintable(tail->text()));

    BoxSeen box;
    DialogDriver driver({pressButton(QMessageBox::Cancel, &box)});
    driver.run([&] { QVERIFY(!m_window->saveFile(path())); });
    QVERIFY_DRIVER(driver);
    QVERIFY(box.came);
    QCOMPARE(fileContents(path()).size(), 1034);
    box = {};
    DialogDriver again({pressButton(QMessageBox::Save, &box)});
    again.run([&] { QVERIFY(m_window->saveFile(path())); });
    QVERIFY_DRIVER(again);
    QVERIFY(box.came);
    QCOMPARE(fileContents(path()), samples(2));
    QVERIFY(!tail->isVisible());
}

void TestEditorWindow::untitledTestIsSavedAsTestInTheCurrentFolder()
{
    makeWindow();
    m_window->openAtStart(QString());
    QCOMPARE(m_window->model()->rowCount(), 0);
    view()->setFocus();
    key(Qt::Key_Insert);
    type(QStringLiteral("q"));
    key(Qt::Key_Return);
    type(QStringLiteral("a"));
    key(Qt::Key_Return);
    key(Qt::Key_Escape);

    // The real dialog, which proposes the name.
    QString proposed;
    DialogDriver driver({[&](QWidget *modal) {
        if (auto *dialog = qobject_cast<QFileDialog *>(modal); dialog && proposed.isEmpty())
            proposed = dialog->selectedFiles().value(0);
        acceptFile(path())(modal);
    }});
    driver.run([&] { key(Qt::Key_S, Qt::ControlModifier); });
    QVERIFY_DRIVER(driver);
    QCOMPARE(proposed, path());
    QCOMPARE(fileContents(path()), record("q", "a"));
    QCOMPARE(m_window->currentFile(), path());
}

void TestEditorWindow::everyActionHasAnAccessibleName()
{
    open(samples(1));
    const QList<QAction *> actions = m_window->findChildren<QAction *>();
    QVERIFY(actions.size() > 15);
    for (const QAction *action : actions) {
        // Qt's own, inside its widgets, have theirs.
        if (action->isSeparator() || action->menu() || !action->isVisible()
            || action->objectName().startsWith(QLatin1String("_q_")))
            continue;
        QVERIFY2(!action->text().remove(QLatin1Char('&')).trimmed().isEmpty(),
                 qPrintable(action->objectName()));
        QVERIFY2(!action->statusTip().isEmpty() || action->parent() != m_window.get()
                     || action->data().isValid(),
                 qPrintable(action->text()));
    }
    for (const QToolBar *bar : m_window->findChildren<QToolBar *>())
        for (QAction *action : bar->actions())
            QVERIFY2(!bar->widgetForAction(action)->accessibleName().isEmpty(), qPrintable(action->text()));
    QVERIFY(!view()->accessibleName().isEmpty());
    // A label that shows figures speaks them: an accessible name would be
    // read in their place.
    for (const char *name : {"CountsLabel", "TailLabel"}) {
        auto *label = m_window->findChild<QLabel *>(QLatin1String(name));
        QVERIFY2(label && !label->text().isEmpty(), name);
        QVERIFY2(label->accessibleName().isEmpty() || label->accessibleName() == label->text(), name);
    }
    key(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(!m_window->findChild<QLineEdit *>(QStringLiteral("FindEdit"))->accessibleName().isEmpty());
}

void TestEditorWindow::russianInterfaceAndQtsOwnButtons()
{
    REQUIRE_CATALOGUE("testmaker-editor");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    installTranslators(*qApp);
    const auto restore = qScopeGuard([] {
        for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        QLocale::setDefault(QLocale::c());
    });
    open(samples(1));
    QCOMPARE(m_window->menuBar()->actions().value(0)->text(), QStringLiteral("&Файл"));
    const QAbstractItemModel *model = view()->model();
    QCOMPARE(model->headerData(EntryModel::QuestionColumn, Qt::Horizontal).toString(),
             QStringLiteral("Вопрос"));
    QCOMPARE(model->headerData(EntryModel::AnswerColumn, Qt::Horizontal).toString(),
             QStringLiteral("Правильный ответ"));
    QVERIFY(m_window->model()->setData(m_window->model()->index(0, EntryModel::AnswerColumn),
                                       QStringLiteral("x")));
    BoxSeen box;
    DialogDriver driver({pressButton(QMessageBox::Cancel, &box)});
    driver.run([&] { m_window->close(); });
    QVERIFY_DRIVER(driver);
    QVERIFY(box.came);
    QCOMPARE(box.text, QStringLiteral("Тест изменён.\nСохранить изменения?"));
    QVERIFY2(box.buttons.contains(QStringLiteral("Сохранить")), qPrintable(box.buttons.join(u',')));
    QVERIFY(m_window->isVisible());
}

namespace {

// Every kind of record an export meets: Cyrillic, a question that is empty
// or only white space (the no-break space too), an empty answer, the
// characters each format escapes, a line break, a field of 255 characters,
// an all-zero record; the slots' unused bytes are not zero.
QByteArray everyKindOfRecord()
{
    return staleRecord(cp1251(QStringLiteral("Столица Франции?")), cp1251(QStringLiteral("Париж")))
        + staleRecord("", "an answer without a question")
        + staleRecord(" \t\xA0", "a question of white space")
        + staleRecord("Quotes \"here\", commas, a\ttab; and \\ a backslash", "")
        + staleRecord("GIFT's own {~=#:} and [html]<b>tags</b>?", "4 = four ~ #{}")
        + staleRecord("line one\nline two\r\n", "answer\non two lines")
        + staleRecord(QByteArray(255, 'q'), QByteArray(255, 'a')) + QByteArray(512, '\0');
}

// A step that presses Enter in a dialog, as the teacher does.
DialogDriver::Step pressEnter()
{
    return [](QWidget *modal) {
        QTimer::singleShot(0, modal, [modal] {
            QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Return);
        });
    };
}

// Stands for the quiz: notes its folder, its arguments one a line and what
// the test file (its last argument) held when it started, then runs until
// NAME.end appears (or its folder is gone with a failed test).
QString fakeQuiz(const QString &name)
{
    const QByteArray script = R"(#!/bin/sh
for last; do :; done
cat "$last" > "$0.read"
{ pwd; printf '%s\n' "$@"; } > "$0.tmp" && mv "$0.tmp" "$0.ran"
while [ ! -e "$0.end" ] && [ -e "$0" ]; do sleep 0.05; done
rm -f "$0.end"
)";
    if (!writeFile(name, script)
        || !QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    return name;
}

struct Exported
{
    QByteArray bytes;
    QByteArray messages;
    int status = -1;
};

// The real exporter on a file.
Exported exporter(const QString &format, const QString &input)
{
    QProcess process;
    process.start(QStringLiteral(EXPORTER), {QStringLiteral("--format"), format, input});
    Exported result;
    if (!process.waitForFinished(30000))
        return result;
    result.bytes = process.readAllStandardOutput();
    result.messages = process.readAllStandardError();
    result.status = process.exitCode();
    return result;
}

QString pdfText(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

void TestEditorWindow::exportWritesWhatTheExporterWrites_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("leavesOut");
    QTest::newRow("Anki") << "tsv"
                          << "cards.txt" << true;
    QTest::newRow("Moodle") << "gift"
                            << "cards.txt" << true;
    QTest::newRow("CSV") << "csv"
                         << "cards.csv" << false;
    QTest::newRow("JSON Lines") << "jsonl"
                                << "cards.jsonl" << false;
    QTest::newRow("text") << "text"
                          << "cards.txt" << false;
}

void TestEditorWindow::exportWritesWhatTheExporterWrites()
{
    QFETCH(QString, format);
    QFETCH(QString, fileName);
    QFETCH(bool, leavesOut);
    const QByteArray fixture = everyKindOfRecord();
    open(fixture);
    // An edit not saved yet: the export takes the table as it is.
    QVERIFY(m_window->model()->setData(m_window->model()->index(3, EntryModel::AnswerColumn),
                                       QStringLiteral("ответ, \"в кавычках\"")));
    QByteArray edited = fixture;
    edited.replace(3 * 512 + 256, 256, slot(cp1251(QStringLiteral("ответ, \"в кавычках\""))));
    QVERIFY(writeFile(path(QStringLiteral("edited")), edited));
    const Exported expected = exporter(format, path(QStringLiteral("edited")));
    QCOMPARE(expected.status, 0);

    m_answers->exportAnswer = EditorDialogs::ExportTarget {path(fileName), format};
    BoxSeen box;
    DialogDriver driver(leavesOut ? QList<DialogDriver::Step> {pressButton(QMessageBox::Ok, &box)}
                                  : QList<DialogDriver::Step> {});
    driver.run([&] { m_window->findChild<QAction *>(QStringLiteral("ExportAction"))->trigger(); });
    QVERIFY_DRIVER(driver);
    QCOMPARE(m_answers->exportFolders, QStringList {m_dir->path()});
    QCOMPARE(fileContents(path(fileName)), expected.bytes);
    QCOMPARE(fileContents(path()), fixture);
    QVERIFY(!m_window->undoStack()->isClean());
    if (leavesOut) {
        // The exporter's own line, after the input's name.
        const QByteArray prefix
            = "testmaker-export: " + QFile::encodeName(path(QStringLiteral("edited"))) + ": ";
        QVERIFY2(expected.messages.startsWith(prefix), expected.messages.constData());
        const QString reason = QString::fromUtf8(expected.messages.mid(prefix.size()).trimmed());
        QVERIFY2(reason.contains(QLatin1String("entries 2-3")), qPrintable(reason));
        QVERIFY2(box.text.contains(reason), qPrintable(box.text));
    }
}

void TestEditorWindow::realExportDialogGivesTheFormatsEnding()
{
    const QByteArray fixture = everyKindOfRecord();
    open(fixture);
    const Exported expected = exporter(QStringLiteral("jsonl"), path());
    QCOMPARE(expected.status, 0);
    // Typed without an ending; the chosen format's is added.
    DialogDriver driver({acceptFile(path(QStringLiteral("cards")), QStringLiteral("JSON"))});
    driver.run([&] { m_window->findChild<QAction *>(QStringLiteral("ExportAction"))->trigger(); });
    QVERIFY_DRIVER(driver);
    QCOMPARE(fileContents(path(QStringLiteral("cards.jsonl"))), expected.bytes);
}

void TestEditorWindow::exportRefusesTheTestFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("its own name") << "week.csv";
    QTest::newRow("a hard link") << "link.csv";
    QTest::newRow("a symbolic link") << "symlink.csv";
}

void TestEditorWindow::exportRefusesTheTestFile()
{
    QFETCH(QString, target);
    const QByteArray fixture = everyKindOfRecord();
    const QString test = path(QStringLiteral("week.csv"));
    QVERIFY(writeFile(test, fixture));
    QVERIFY(::link(QFile::encodeName(test).constData(),
                   QFile::encodeName(path(QStringLiteral("link.csv"))).constData())
            == 0);
    QVERIFY(QFile::link(test, path(QStringLiteral("symlink.csv"))));
    makeWindow();
    QVERIFY(m_window->loadFile(test));

    m_answers->exportAnswer = EditorDialogs::ExportTarget {path(target), QStringLiteral("csv")};
    BoxSeen box;
    DialogDriver driver({pressButton(QMessageBox::Ok, &box)});
    driver.run([&] { m_window->findChild<QAction *>(QStringLiteral("ExportAction"))->trigger(); });
    QVERIFY_DRIVER(driver);
    QVERIFY2(box.text.contains(QLatin1String("is the input file")), qPrintable(box.text));
    QCOMPARE(fileContents(test), fixture);
    QCOMPARE(inodeOf(test), inodeOf(path(QStringLiteral("link.csv"))));
    QVERIFY(QFileInfo(path(QStringLiteral("symlink.csv"))).isSymLink());
}

namespace {

QByteArray paperFixture()
{
    return staleRecord(cp1251(QStringLiteral("Столица Франции?")), cp1251(QStringLiteral("Париж")))
        + staleRecord("", cp1251(QStringLiteral("Ответ без вопроса")))
        + staleRecord(cp1251(QStringLiteral("Сколько будет дважды два?")), cp1251(QStringLiteral("Четыре")))
        + staleRecord(cp1251(QStringLiteral("Кто написал «Войну и мир»?")),
                      cp1251(QStringLiteral("Толстой")));
}

const QStringList paperQuestions
    = {QStringLiteral("Столица Франции?"), QStringLiteral("Сколько будет дважды два?"),
       QStringLiteral("Кто написал «Войну и мир»?")};
const QStringList paperAnswers
    = {QStringLiteral("Париж"), QStringLiteral("Четыре"), QStringLiteral("Толстой")};

// Whether a PDF's text is the sheet of paperFixture(): the questions in
// order and none of the answers.
QString notTheSheet(const QString &text)
{
    qsizetype at = 0;
    for (const QString &question : paperQuestions) {
        const qsizetype found = text.indexOf(question, at);
        if (found < at)
            return question + QLatin1String(" is missing in\n") + text;
        at = found;
    }
    for (const QString &answer : paperAnswers + QStringList {QStringLiteral("Answers")})
        if (text.contains(answer))
            return answer + QLatin1String(" is on the sheet:\n") + text;
    return {};
}

} // namespace

void TestEditorWindow::pdfHasTheQuestionsInOrderAndAnswersOnlyInTheKey()
{
    REQUIRE_TOOL("pdftotext");
    const QByteArray fixture = paperFixture();
    open(fixture);
    QAction *pdf = m_window->findChild<QAction *>(QStringLiteral("PdfAction"));
    const auto exportAs = [&](const QString &heading, TestSheet::Layout layout, const QString &name) {
        m_answers->sheetAnswer = EditorDialogs::SheetChoice {heading, layout};
        m_answers->pdfAnswer = path(name);
        pdf->trigger();
    };

    exportAs(QStringLiteral("Контрольная №5"), TestSheet::Layout::Sheet, QStringLiteral("sheet.pdf"));
    // The key is proposed with the heading the sheet was given, remembered.
    exportAs(QStringLiteral("Контрольная №5"), TestSheet::Layout::AnswerKey, QStringLiteral("key.pdf"));
    QCOMPARE(m_answers->headingsProposed,
             (QStringList {QStringLiteral("test"), QStringLiteral("Контрольная №5")}));
    QCOMPARE(m_answers->pdfNamesProposed,
             (QStringList {QStringLiteral("test.pdf"), QStringLiteral("test-key.pdf")}));
    const QString sheet = pdfText(path(QStringLiteral("sheet.pdf")));
    const QString key = pdfText(path(QStringLiteral("key.pdf")));
    QVERIFY2(sheet.contains(QStringLiteral("Контрольная №5")), qPrintable(sheet));
    const QString fault = notTheSheet(sheet);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY2(key.contains(QStringLiteral("Контрольная №5")), qPrintable(key));
    QVERIFY2(key.contains(QStringLiteral("Answers")), qPrintable(key));
    qsizetype at = 0;
    for (int i = 0; i < paperQuestions.size(); ++i) {
        const qsizetype question = key.indexOf(paperQuestions[i], at);
        QVERIFY2(question >= at, qPrintable(paperQuestions[i] + QLatin1String(" in\n") + key));
        at = key.indexOf(paperAnswers[i], question);
        QVERIFY2(at > question, qPrintable(paperAnswers[i] + QLatin1String(" in\n") + key));
    }
    QVERIFY(!key.contains(QStringLiteral("Ответ без вопроса")));

    // Never over the test file itself, by any name.
    QVERIFY(::link(QFile::encodeName(path()).constData(),
                   QFile::encodeName(path(QStringLiteral("test.pdf"))).constData())
            == 0);
    BoxSeen box;
    DialogDriver driver({pressButton(QMessageBox::Ok, &box)});
    driver.run([&] { exportAs(QString(), TestSheet::Layout::Sheet, QStringLiteral("test.pdf")); });
    QVERIFY_DRIVER(driver);
    QVERIFY2(box.text.contains(QLatin1String("test file itself")), qPrintable(box.text));
    QCOMPARE(fileContents(path()), fixture);
}

void TestEditorWindow::printAndEnterAfterAKeyPrintsTheSheet()
{
    REQUIRE_TOOL("pdftotext");
    open(paperFixture());
    // The key, through the real dialogs.
    QString keyShown;
    DialogDriver driver(
        {[&](QWidget *modal) {
             QCOMPARE(modal->objectName(), QStringLiteral("SheetDialog"));
             modal->findChild<QRadioButton *>(QStringLiteral("AnswerKeyButton"))->setChecked(true);
             QMetaObject::invokeMethod(modal, "accept", Qt::QueuedConnection);
         },
         acceptFile(path(QStringLiteral("key.pdf")))});
    driver.run([&] { m_window->findChild<QAction *>(QStringLiteral("PdfAction"))->trigger(); });
    QVERIFY_DRIVER(driver);
    QVERIFY2(pdfText(path(QStringLiteral("key.pdf"))).contains(paperAnswers[0]),
             qPrintable(pdfText(path(QStringLiteral("key.pdf")))));

    // Then Ctrl+P and Enter in the real layout question, and the real print
    // dialog printing to a file: the sheet.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    view()->setFocus();
    const QString printed = path(QStringLiteral("printed.pdf"));
    bool sheetOffered = false;
    DialogDriver print(
        {[&](QWidget *modal) {
             auto *sheetButton = modal->findChild<QRadioButton *>(QStringLiteral("SheetButton"));
             sheetOffered = sheetButton && sheetButton->isChecked();
             pressEnter()(modal);
         },
         [&](QWidget *modal) {
             QVERIFY2(qobject_cast<QPrintDialog *>(modal), modal->metaObject()->className());
             auto *printers = modal->findChild<QComboBox *>(QStringLiteral("printers"));
             const int toFile = printers ? printers->findText(QStringLiteral("PDF"), Qt::MatchContains) : -1;
             auto *name = modal->findChild<QLineEdit *>(QStringLiteral("filename"));
             if (toFile < 0 || !name) {
                 QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
                 QFAIL("the print dialog offers no printing to a PDF file");
             }
             printers->setCurrentIndex(toFile);
             name->setText(printed);
             QMetaObject::invokeMethod(modal, "accept", Qt::QueuedConnection);
         }});
    print.run([&] { key(Qt::Key_P, Qt::ControlModifier); });
    QVERIFY_DRIVER(print);
    QVERIFY(sheetOffered);
    const QString fault = notTheSheet(pdfText(printed));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestEditorWindow::printPreviewPaintsTheChosenLayout()
{
    // Enough questions for a second page of the sheet; the key is shorter.
    QByteArray fixture;
    for (int n = 1; n <= 14; ++n)
        fixture += staleRecord("Question " + QByteArray::number(n) + '?', "Answer " + QByteArray::number(n));
    open(fixture);
    QAction *preview = m_window->findChild<QAction *>(QStringLiteral("PrintPreviewAction"));
    const auto pagesShown = [&](TestSheet::Layout layout) {
        m_answers->sheetAnswer = EditorDialogs::SheetChoice {QString(), layout};
        int pages = -1;
        DialogDriver driver({[&](QWidget *modal) {
            auto *widget = modal->findChild<QPrintPreviewWidget *>();
            if (widget)
                QTRY_VERIFY(widget->pageCount() > 0);
            pages = widget ? widget->pageCount() : -1;
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
        }});
        driver.run([&] { preview->trigger(); });
        [&] { QVERIFY_DRIVER(driver); }();
        return pages;
    };
    const int sheetPages = pagesShown(TestSheet::Layout::Sheet);
    const int keyPages = pagesShown(TestSheet::Layout::AnswerKey);
    QVERIFY2(sheetPages > keyPages && keyPages >= 1,
             qPrintable(QStringLiteral("%1 %2").arg(sheetPages).arg(keyPages)));
}

void TestEditorWindow::startQuizHidesTheEditorUntilTheQuizEnds_data()
{
    QTest::addColumn<bool>("untitled");
    QTest::addColumn<QuizSettings>("settings");
    QTest::addColumn<QStringList>("options");
    QuizSettings lesson;
    lesson.shuffle = true;
    lesson.minutes = 20;
    lesson.review = false;
    lesson.marks = {80, 60, 40};
    QTest::newRow("a modified test, a lesson of its own")
        << false << lesson
        << QStringList {"--shuffle", "--minutes", "20", "--no-review", "--marks", "80,60,40"};
    QTest::newRow("a new test, not yet named, as the quiz would run it")
        << true << QuizSettings {} << QStringList {"--marks", "90,75,50"};
}

void TestEditorWindow::startQuizHidesTheEditorUntilTheQuizEnds()
{
    QFETCH(bool, untitled);
    QFETCH(QuizSettings, settings);
    QFETCH(QStringList, options);
    const QString quiz = fakeQuiz(path(QStringLiteral("quiz-stub")));
    QVERIFY(!quiz.isEmpty());
    const QString folder = path(QStringLiteral("class 5"));
    QVERIFY(QDir().mkpath(folder));
    const QString test = folder + QStringLiteral("/test");
    makeWindow();
    QString heading = QStringLiteral("test");
    if (untitled) {
        m_window->model()->insertPieces(0, EntryModel::newEntry({}));
        m_answers->testFileAnswer = test;
    } else {
        QVERIFY(writeFile(test, staleRecord("q", "a")));
        QVERIFY(m_window->loadFile(test));
        // The heading remembered for the paper is the quiz's too.
        heading = QStringLiteral("Контрольная №5");
        m_answers->sheetAnswer = EditorDialogs::SheetChoice {heading, TestSheet::Layout::Sheet};
        m_answers->pdfAnswer = path(QStringLiteral("sheet.pdf"));
        m_window->findChild<QAction *>(QStringLiteral("PdfAction"))->trigger();
    }
    QVERIFY(m_window->model()->setData(m_window->model()->index(0, EntryModel::AnswerColumn),
                                       QStringLiteral("changed")));
    // A second window of the editor, which the class must not see either.
    EditorWindow other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    m_window->setQuizProgram(quiz);
    m_answers->quizAnswer = settings;
    m_window->findChild<QAction *>(QStringLiteral("StartQuizAction"))->trigger();

    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(quiz + QStringLiteral(".ran")), 30000);
    QCOMPARE(
        QString::fromLocal8Bit(fileContents(quiz + QStringLiteral(".ran"))).split(u'\n', Qt::SkipEmptyParts),
        (QStringList {folder} + options
         + QStringList {QStringLiteral("--maximized"), QStringLiteral("--heading"), heading, test}));
    QVERIFY(m_window->undoStack()->isClean());
    QCOMPARE(fileContents(quiz + QStringLiteral(".read")), fileContents(test));
    QCOMPARE(fileContents(test).mid(257, 7), QByteArray("changed"));
    QCOMPARE(m_answers->quizRemembered, (QList<QuizSettings> {QuizSettings {}}));
    QVERIFY(!m_window->isVisible());
    QVERIFY(!other.isVisible());

    QVERIFY(writeFile(quiz + QStringLiteral(".end"), {}));
    QTRY_VERIFY_WITH_TIMEOUT(m_window->isVisible() && other.isVisible(), 30000);

    // The next lesson on this test starts from these settings.
    QVERIFY(QFile::remove(quiz + QStringLiteral(".ran")));
    m_answers->quizAnswer = std::optional<QuizSettings> {};
    m_window->findChild<QAction *>(QStringLiteral("StartQuizAction"))->trigger();
    QCOMPARE(m_answers->quizRemembered.value(1), settings);
    QVERIFY(m_window->isVisible());
    QVERIFY(!QFileInfo::exists(quiz + QStringLiteral(".ran")));
}

void TestEditorWindow::realQuizSettingsDialogGivesTheOptions()
{
    const QString quiz = fakeQuiz(path(QStringLiteral("quiz-stub")));
    QVERIFY(!quiz.isEmpty());
    open(staleRecord("q", "a"));
    m_window->setQuizProgram(quiz);
    const auto spin = [](QWidget *dialog, const char *name) {
        return dialog->findChild<QSpinBox *>(QLatin1String(name));
    };
    const auto check = [](QWidget *dialog, const char *name) {
        return dialog->findChild<QCheckBox *>(QLatin1String(name));
    };
    DialogDriver driver({[&](QWidget *dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("QuizSettingsDialog"));
        check(dialog, "ShuffleBox")->setChecked(true);
        spin(dialog, "MinutesBox")->setValue(15);
        check(dialog, "ReviewBox")->setChecked(false);
        spin(dialog, "Mark5Box")->setValue(85);
        spin(dialog, "Mark4Box")->setValue(70);
        spin(dialog, "Mark3Box")->setValue(45);
        pressEnter()(dialog);
    }});
    driver.run([&] { m_window->findChild<QAction *>(QStringLiteral("StartQuizAction"))->trigger(); });
    QVERIFY_DRIVER(driver);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(quiz + QStringLiteral(".ran")), 30000);
    QCOMPARE(
        QString::fromLocal8Bit(fileContents(quiz + QStringLiteral(".ran"))).split(u'\n', Qt::SkipEmptyParts),
        (QStringList {m_dir->path(), "--shuffle", "--minutes", "15", "--no-review", "--marks", "85,70,45",
                      "--maximized", "--heading", "test", path()}));
    QVERIFY(writeFile(quiz + QStringLiteral(".end"), {}));
    QTRY_VERIFY_WITH_TIMEOUT(m_window->isVisible(), 30000);
}

void TestEditorWindow::quizSettingsTakeOnlyFallingMarks_data()
{
    QTest::addColumn<int>("five");
    QTest::addColumn<int>("four");
    QTest::addColumn<int>("three");
    QTest::addColumn<bool>("taken");
    QTest::newRow("the quiz's own 90, 75, 50") << 90 << 75 << 50 << true;
    QTest::newRow("the whole range, 100, 1, 0") << 100 << 1 << 0 << true;
    QTest::newRow("two marks from one share") << 90 << 75 << 75 << false;
    QTest::newRow("rising") << 50 << 75 << 90 << false;
}

void TestEditorWindow::quizSettingsTakeOnlyFallingMarks()
{
    QFETCH(int, five);
    QFETCH(int, four);
    QFETCH(int, three);
    QFETCH(bool, taken);
    QuizSettingsDialog dialog(QuizSettings {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const char *const names[] = {"Mark5Box", "Mark4Box", "Mark3Box"};
    const int values[] = {five, four, three};
    for (int i = 0; i < 3; ++i)
        dialog.findChild<QSpinBox *>(QLatin1String(names[i]))->setValue(values[i]);
    QCOMPARE(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled(), taken);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("MarksProblem"))->isVisible(), !taken);
}

void TestEditorWindow::startQuizWithoutTheProgramSaysSo()
{
    open(staleRecord("q", "a"));
    m_window->setQuizProgram(path(QStringLiteral("no-such-quiz")));
    m_answers->quizAnswer = QuizSettings {};
    BoxSeen box;
    DialogDriver driver({pressButton(QMessageBox::Ok, &box)});
    driver.run([&] { m_window->findChild<QAction *>(QStringLiteral("StartQuizAction"))->trigger(); });
    QVERIFY_DRIVER(driver);
    QVERIFY2(box.text.contains(QLatin1String("could not be started")), qPrintable(box.text));
    QVERIFY(m_window->isVisible());
}

void TestEditorWindow::keptVersionsAreListedNewestFirst()
{
    // As GNU cp --backup=numbered names them, and names that only look so.
    const QStringList kept {"test~", "test.~10~", "test.~2~", "test.~1~"};
    const QStringList others {"test.~x~", "test.~~", "test.~1", "other~", "test~~", "test.~-1~", "atest~"};
    const QDateTime start = QDateTime::currentDateTime().addDays(-1);
    for (qsizetype i = 0; i < kept.size(); ++i) {
        QVERIFY(writeFile(path(kept[i]), samples(int(i) + 1)));
        QFile file(path(kept[i]));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(start.addSecs(-3600 * i), QFileDevice::FileModificationTime));
    }
    for (const QString &name : others)
        QVERIFY(writeFile(path(name), samples(1)));
    QVERIFY(writeFile(path(), samples(9)));

    const QList<PreviousVersion> versions = previousVersions(path());
    QStringList names;
    for (const PreviousVersion &version : versions)
        names << QFileInfo(version.path).fileName();
    QCOMPARE(names, kept);
    for (qsizetype i = 0; i < versions.size(); ++i) {
        QCOMPARE(versions[i].entries, i + 1);
        QCOMPARE(versions[i].saved.toSecsSinceEpoch(), start.addSecs(-3600 * i).toSecsSinceEpoch());
    }
    QVERIFY(previousVersions(path(QStringLiteral("other"))).size() == 1);
    QVERIFY(previousVersions(path(QStringLiteral("missing"))).isEmpty());
}

void TestEditorWindow::previousVersionOpensReadOnly()
{
    QVERIFY(writeFile(path(QStringLiteral("test~")), samples(3)));
    QVERIFY(writeFile(path(QStringLiteral("test.~1~")), samples(2)));
    open(samples(5));
    // The real dialog: the versions with their entries, the first chosen.
    QStringList rows;
    DialogDriver driver({[&](QWidget *dialog) {
        auto *list = dialog->findChild<QTreeWidget *>(QStringLiteral("VersionsList"));
        for (int i = 0; list && i < list->topLevelItemCount(); ++i)
            rows << list->topLevelItem(i)->text(0) + u' ' + list->topLevelItem(i)->text(2);
        if (list && list->topLevelItemCount() > 1)
            list->setCurrentItem(list->topLevelItem(1));
        QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QStringLiteral("OpenReadOnlyButton")),
                                  "click", Qt::QueuedConnection);
    }});
    driver.run([&] { m_window->findChild<QAction *>(QStringLiteral("PreviousVersionsAction"))->trigger(); });
    QVERIFY_DRIVER(driver);
    QCOMPARE(rows, (QStringList {"test~ 3", "test.~1~ 2"}));

    EditorWindow *shown = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<EditorWindow *>(widget); window && window != m_window.get())
            shown = window;
    QVERIFY(shown);
    const std::unique_ptr<EditorWindow> version(shown);
    QVERIFY(version->isReadOnly());
    QCOMPARE(version->currentFile(), path(QStringLiteral("test.~1~")));
    QCOMPARE(version->model()->rowCount(), 2);
    QVERIFY(version->windowTitle().contains(QStringLiteral("read-only")));
    // Nothing in it changes: no editor opens, no entry is added, nothing saves.
    version->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(version.get()));
    version->view()->setFocus();
    version->view()->setCurrentIndex(version->model()->index(0, EntryModel::AnswerColumn));
    key(Qt::Key_F2);
    type(QStringLiteral("x"));
    key(Qt::Key_Insert);
    key(Qt::Key_Delete);
    QCOMPARE(version->model()->rowCount(), 2);
    QCOMPARE(version->model()->index(0, EntryModel::AnswerColumn).data().toString(),
             QStringLiteral("answer 0"));
    QVERIFY(!version->isWindowModified());
    for (const char *name : {"StartQuizAction", "PreviousVersionsAction"})
        QVERIFY2(!version->findChild<QAction *>(QLatin1String(name))->isEnabled(), name);
    QCOMPARE(fileContents(path(QStringLiteral("test.~1~"))), samples(2));
    QCOMPARE(m_window->model()->rowCount(), 5);
}

void TestEditorWindow::restoringAVersionIsOneChangeAndKeepsTheTest()
{
    const QByteArray version
        = samples(3) + staleRecord(cp1251(QStringLiteral("Столица?")), cp1251(QStringLiteral("Москва")));
    QVERIFY(writeFile(path(QStringLiteral("test.~1~")), version));
    QVERIFY(writeFile(path(QStringLiteral("test~")), samples(1)));
    const QByteArray current = samples(6);
    open(current);
    m_answers->versionAnswer = EditorDialogs::VersionChoice {path(QStringLiteral("test.~1~")), true};
    m_window->findChild<QAction *>(QStringLiteral("PreviousVersionsAction"))->trigger();

    QCOMPARE(m_answers->versionsAskedFor, QStringList {path()});
    QCOMPARE(fileContents(path()), version);
    QCOMPARE(m_window->model()->rowCount(), 4);
    QVERIFY(!m_window->isWindowModified());
    // The test as it was is kept first, as every save keeps it.
    QCOMPARE(fileContents(path(QStringLiteral("test~"))), current);
    QCOMPARE(fileContents(path(QStringLiteral("test.~1~"))), version);
    // One change, taken back whole.
    QCOMPARE(m_window->undoStack()->count(), 1);
    m_window->undoStack()->undo();
    QCOMPARE(m_window->model()->rowCount(), 6);
    QCOMPARE(m_window->model()->index(5, EntryModel::QuestionColumn).data().toString(),
             QStringLiteral("question 5"));
    QVERIFY(m_window->isWindowModified());
    QVERIFY(m_window->saveFile(path()));
    QCOMPARE(fileContents(path()), current);
}

QTEST_MAIN(TestEditorWindow)
#include "tst_editorwindow.moc"
