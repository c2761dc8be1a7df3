#include "DialogDriver.h"
#include "EditorTestSupport.h"
#include "EditorWindow.h"
#include "EntryCommands.h"
#include "EntryModel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace EditorTest;
using namespace TestSupport;

namespace {

// Answers the one message box that action opens (or a timer of the window
// opens after it) with button, through the shared driver and its deadline.
BoxSeen answerBox(const std::function<void()> &action, QMessageBox::StandardButton button)
{
    BoxSeen seen;
    DialogDriver driver({pressButton(button, &seen)});
    driver.run(action);
    if (!driver.failure().isEmpty())
        QTest::qFail(qPrintable(driver.failure()), __FILE__, __LINE__);
    return seen;
}

} // namespace

// The window over its document: what the teacher is told and asked when the
// file changes under it, and before a save over something else.
class TestEditorDocumentWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void fileEmptiedUnderUnsavedEditsStaysShownAndSaves();
    void fileWrittenOverInPlaceWithoutABackupIsNotSaved();
    void textFileOpensWithAWordAndIsNotSavedOverUnasked();
    void secondWindowOnATestAsksBeforeSaving();
    void lockIsLookedForOnlyWhenTheFileChanges();

private:
    QString path(const QString &name = QStringLiteral("test")) const { return m_dir->filePath(name); }
    [[nodiscard]] std::unique_ptr<EditorWindow> window(const QString &fileName) const;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestEditorDocumentWindow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("testmaker-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_editordocument_window"));
}

void TestEditorDocumentWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestEditorDocumentWindow::cleanup()
{
    m_dir.reset();
}

std::unique_ptr<EditorWindow> TestEditorDocumentWindow::window(const QString &fileName) const
{
    auto window = std::make_unique<EditorWindow>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()) || !window->loadFile(fileName))
        return nullptr;
    return window;
}

void TestEditorDocumentWindow::fileEmptiedUnderUnsavedEditsStaysShownAndSaves()
{
    QVERIFY(writeFile(path(), samples(0, 5)));
    const auto editor = window(path());
    QVERIFY(editor);
    EntryModel *model = editor->model();
    // The pass after the first paint, which the document needs to know the
    // file's records again.
    QTRY_VERIFY_WITH_TIMEOUT(model->source()->Passed, 5000);
    QVERIFY(model->setData(model->index(0, EntryModel::AnswerColumn), QStringLiteral("mine")));

    // A start of the entry window: its lock, test kept as test~, the file
    // emptied in place, a new entry written.
    QFile entryWindow(path());
    BoxSeen box = answerBox(
        [&] {
            QVERIFY(entryWindow.open(QIODevice::ReadWrite));
            QCOMPARE(::flock(entryWindow.handle(), LOCK_EX | LOCK_NB), 0);
            QVERIFY(QFile::copy(path(), path(QStringLiteral("test~"))));
            QVERIFY(entryWindow.resize(0));
            // Painted before the change is looked at: rows the file no
            // longer has, read with pread (a mapping would die of SIGBUS).
            editor->view()->viewport()->repaint();
            QCOMPARE(entryWindow.write(sample(10)), 512);
            QVERIFY(entryWindow.flush());
        },
        QMessageBox::Ignore);
    QVERIFY(box.came);
    QVERIFY2(box.text.contains(QStringLiteral("was emptied or cut short")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QDir::toNativeSeparators(path(QStringLiteral("test~")))),
             qPrintable(box.text));
    // Kept on screen, with the edit, and modified.
    QCOMPARE(model->rowCount(), 5);
    QCOMPARE(model->index(3, EntryModel::QuestionColumn).data().toString(), QStringLiteral("question 3"));
    QCOMPARE(model->index(0, EntryModel::AnswerColumn).data().toString(), QStringLiteral("mine"));
    QVERIFY(editor->isWindowModified());
    editor->view()->viewport()->repaint();
    auto *bar = editor->findChild<QLabel *>(QStringLiteral("LockBar"));
    QVERIFY(bar->isVisible());

    // Once the entry window is closed, Save writes the table and keeps what
    // the window wrote as the backup, after the question.
    entryWindow.close();
    QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 5000);
    box = answerBox([&] { QVERIFY(editor->saveFile(path())); }, QMessageBox::Save);
    QVERIFY(box.came);
    QVERIFY2(box.text.contains(QStringLiteral("changed since it was read")), qPrintable(box.text));
    QCOMPARE(fileContents(path()), record("question 0", "mine") + samples(1, 4));
    QCOMPARE(fileContents(path(QStringLiteral("test~"))), sample(10));
    QVERIFY(!editor->isWindowModified());
}

void TestEditorDocumentWindow::fileWrittenOverInPlaceWithoutABackupIsNotSaved()
{
    QVERIFY(writeFile(path(), samples(0, 5)));
    const auto editor = window(path());
    QVERIFY(editor);
    EntryModel *model = editor->model();
    QTRY_VERIFY_WITH_TIMEOUT(model->source()->Passed, 5000);
    QVERIFY(model->setData(model->index(1, EntryModel::AnswerColumn), QStringLiteral("mine")));

    // cp other test: the same file, other records, no backup.
    const QByteArray other = samples(20, 5);
    BoxSeen box = answerBox([&] { QVERIFY(writeFile(path(), other)); }, QMessageBox::Ignore);
    QVERIFY(box.came);
    QVERIFY2(box.text.contains(QStringLiteral("changed in place")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("no longer be shown or saved")), qPrintable(box.text));

    box = answerBox([&] { QVERIFY(!editor->saveFile(path())); }, QMessageBox::Ok);
    QVERIFY(box.came);
    QVERIFY2(box.text.contains(QStringLiteral("nothing was written")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("(1, 3\u20135)")), qPrintable(box.text));
    QCOMPARE(fileContents(path()), other);
    QVERIFY(!QFile::exists(path(QStringLiteral("test~"))));
    QVERIFY(editor->isWindowModified());
    editor->undoStack()->setClean();
}

void TestEditorDocumentWindow::textFileOpensWithAWordAndIsNotSavedOverUnasked()
{
    const QString csv = path(QStringLiteral("questions.csv"));
    const QByteArray text = QStringLiteral("Вопрос;Ответ\nВопрос;Ответ\n").toUtf8();
    QVERIFY(writeFile(csv, text));
    auto editor = std::make_unique<EditorWindow>();
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    BoxSeen box = answerBox([&] { QVERIFY(editor->loadFile(csv)); }, QMessageBox::Ok);
    QVERIFY(box.came);
    QVERIFY2(box.text.contains(QStringLiteral("is not a test file")), qPrintable(box.text));

    editor->undoStack()->push(new InsertCommand(editor->model(), 0, 1));
    box = answerBox([&] { QVERIFY(!editor->saveFile(csv)); }, QMessageBox::Cancel);
    QVERIFY(box.came);
    QVERIFY2(box.text.contains(QStringLiteral("a text file, not a test")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("binary test of 1 ")), qPrintable(box.text));
    QCOMPARE(fileContents(csv), text);
    QVERIFY(editor->isWindowModified());

    box = answerBox([&] { QVERIFY(editor->saveFile(csv)); }, QMessageBox::Save);
    QVERIFY(box.came);
    QCOMPARE(fileContents(csv), record("", ""));
    QCOMPARE(fileContents(csv + QLatin1Char('~')), text);
    editor->undoStack()->setClean();
}

void TestEditorDocumentWindow::secondWindowOnATestAsksBeforeSaving()
{
    QVERIFY(writeFile(path(), samples(0, 3)));
    const auto first = window(path());
    const auto second = window(path());
    QVERIFY(first && second);
    QVERIFY(
        first->model()->setData(first->model()->index(2, EntryModel::AnswerColumn), QStringLiteral("1st")));

    // The second teacher saves first; the first is asked about reloading,
    // and keeps the edit.
    QVERIFY(
        second->model()->setData(second->model()->index(0, EntryModel::AnswerColumn), QStringLiteral("2nd")));
    BoxSeen box = answerBox([&] { QVERIFY(second->saveFile(path())); }, QMessageBox::No);
    QVERIFY(box.came);
    QVERIFY2(box.text.contains(QStringLiteral("changed on disk")), qPrintable(box.text));
    const QByteArray saved = record("question 0", "2nd") + samples(1, 2);
    QCOMPARE(fileContents(path()), saved);

    // Its Save asks before it writes over the other teacher's edit.
    box = answerBox([&] { QVERIFY(!first->saveFile(path())); }, QMessageBox::Cancel);
    QVERIFY(box.came);
    QVERIFY2(box.text.contains(QStringLiteral("changed since it was read")), qPrintable(box.text));
    QCOMPARE(fileContents(path()), saved);
    box = answerBox([&] { QVERIFY(first->saveFile(path())); }, QMessageBox::Save);
    QVERIFY(box.came);
    QCOMPARE(fileContents(path()), samples(0, 2) + record("question 2", "1st"));
    QCOMPARE(fileContents(path(QStringLiteral("test~"))), saved);
}

void TestEditorDocumentWindow::lockIsLookedForOnlyWhenTheFileChanges()
{
    QVERIFY(writeFile(path(), samples(0, 2)));
    QFile entryWindow(path());
    QVERIFY(entryWindow.open(QIODevice::ReadWrite));
    QCOMPARE(::flock(entryWindow.handle(), LOCK_EX | LOCK_NB), 0);
    const auto editor = window(path());
    QVERIFY(editor);
    auto *bar = editor->findChild<QLabel *>(QStringLiteral("LockBar"));
    QVERIFY(bar->isVisible());

    // A look for the lock opens the file and takes its lock for a moment,
    // which can fail a start of the entry window at that moment: while
    // nothing changes, the file is not even opened.
    const int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(inotify >= 0);
    const auto closing = qScopeGuard([&] { ::close(inotify); });
    QVERIFY(::inotify_add_watch(inotify, QFile::encodeName(path()).constData(), IN_OPEN) >= 0);
    int opened = 0;
    const auto opens = [&] {
        char events[4096];
        while (::read(inotify, events, sizeof events) > 0)
            ++opened;
        return opened;
    };
    QTest::qWait(2500);
    QCOMPARE(opens(), 0);

    // A change is looked at, and the lock with it.
    QVERIFY(entryWindow.seek(entryWindow.size()));
    QCOMPARE(entryWindow.write(sample(2)), 512);
    QVERIFY(entryWindow.flush());
    QTRY_VERIFY_WITH_TIMEOUT(opens() > 0, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(editor->model()->rowCount(), 3, 5000);
    QVERIFY(bar->isVisible());
}

QTEST_MAIN(TestEditorDocumentWindow)
#include "tst_editordocument_window.moc"
