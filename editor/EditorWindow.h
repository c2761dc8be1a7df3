#pragma once

#include "TestDocument.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPersistentModelIndex>

#include <memory>

class EditorDialogs;
class EntryImporter;
class VersionRestorer;
class EntryModel;
class FindBar;
class GuideDialog;
class PaperOutput;
class QuizLauncher;
class RecentFiles;
class QAction;
class QLabel;
class QMenu;
class QSessionManager;
class QTableView;
class QUndoStack;
class QVBoxLayout;
class QWidget;

// The editor's document window, in the manner of Qt's Application example:
// one test file in a table, its changes on an undo stack, saved whole.
class EditorWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit EditorWindow(QWidget *parent = nullptr);
    ~EditorWindow() override;

    // Opens FILE, or "test" in the current folder, or a new test.
    void openAtStart(const QString &fileName);
    bool loadFile(const QString &fileName);
    bool saveFile(const QString &fileName);

    [[nodiscard]] TestDocument *document() const { return m_document; }
    [[nodiscard]] EntryModel *model() const { return m_model; }
    [[nodiscard]] QTableView *view() const { return m_view; }
    [[nodiscard]] QUndoStack *undoStack() const { return m_undoStack; }
    [[nodiscard]] QString currentFile() const { return m_currentFile; }
    // The quiz program that File > Start Quiz runs: the one found beside
    // this program, in the build tree or on PATH, unless one is set here.
    void setQuizProgram(const QString &program) { m_quizProgram = program; }
    [[nodiscard]] QString quizProgram() const;
    // What the dialogs answer: the real dialogs unless a test answers.
    void setDialogs(std::unique_ptr<EditorDialogs> dialogs);
    [[nodiscard]] EditorDialogs &dialogs() const { return *m_dialogs; }
    // A window that only shows its file (a kept version of a test): no
    // edits, no save under its own name.
    void setReadOnly(bool readOnly);
    [[nodiscard]] bool isReadOnly() const { return m_readOnly; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void newFile();
    void open();
    bool save();
    bool saveAs();
    void about();
    void exportTest();
    void importFile();
    void pasteEntries();
    void startQuiz();
    void showPreviousVersions();
    void addEntry();
    void deleteEntries();
    void moveEntries(bool up);
    void commitData(QSessionManager &manager);
    void enterPressed(int row, int column);
    void textCut(int characters);
    void fileChangedOnDisk(TestDocument::DiskChange change);
    void updateCounts();
    void updateLockBar();
    void updateActions();

    void createActions();
    void createMenus();
    void createToolBars();
    void createStatusBar();
    void readSettings();
    void writeSettings();
    bool maybeSave();
    // Save, Don't Save or Cancel, for the changes not saved yet.
    QMessageBox::StandardButton askToSaveChanges();
    void setCurrentFile(const QString &fileName);
    void rememberRecentFile();
    FindBar *findBar();
    // The open test's path for the paper, empty while untitled.
    [[nodiscard]] QString testFileForPaper() const;
    void editCell(int row, int column);
    // The selected rows as ascending ranges.
    [[nodiscard]] std::vector<std::pair<int, int>> selectedRanges() const;

    TestDocument *m_document;
    EntryModel *m_model;
    QUndoStack *m_undoStack;
    QTableView *m_view;
    QLabel *m_lockBar;
    QVBoxLayout *m_centralLayout = nullptr;
    FindBar *m_findBar = nullptr;
    std::unique_ptr<EditorDialogs> m_dialogs;
    PaperOutput *m_paper = nullptr;
    QuizLauncher *m_quiz = nullptr;
    RecentFiles *m_recentFiles = nullptr;
    EntryImporter *m_importer = nullptr;
    VersionRestorer *m_versions = nullptr;
    GuideDialog *m_guide = nullptr;
    QLabel *m_countsLabel;
    QLabel *m_tailLabel;
    QString m_currentFile;
    bool m_untitled = true;
    bool m_readOnly = false;
    QString m_quizProgram;
    bool m_asking = false;
    // Whether the teacher has just chosen to save over a change on disk.
    bool m_changeAnswered = false;
    bool m_countAfterPaint = false;
    bool m_painted = false;
    QPersistentModelIndex m_justAdded;

    QMenu *m_fileMenu = nullptr;
    QMenu *m_editMenu = nullptr;
    QMenu *m_helpMenu = nullptr;
    QAction *m_newAct = nullptr;
    QAction *m_openAct = nullptr;
    QAction *m_saveAct = nullptr;
    QAction *m_saveAsAct = nullptr;
    QAction *m_versionsAct = nullptr;
    QAction *m_exportAct = nullptr;
    QAction *m_importAct = nullptr;
    QAction *m_pasteAct = nullptr;
    QAction *m_printAct = nullptr;
    QAction *m_printPreviewAct = nullptr;
    QAction *m_pdfAct = nullptr;
    QAction *m_quizAct = nullptr;
    QAction *m_exitAct = nullptr;
    QAction *m_undoAct = nullptr;
    QAction *m_redoAct = nullptr;
    QAction *m_addAct = nullptr;
    QAction *m_deleteAct = nullptr;
    QAction *m_moveUpAct = nullptr;
    QAction *m_moveDownAct = nullptr;
    QAction *m_findAct = nullptr;
    QAction *m_findNextAct = nullptr;
    QAction *m_findPreviousAct = nullptr;
    QAction *m_guideAct = nullptr;
    QAction *m_aboutAct = nullptr;
    QAction *m_aboutQtAct = nullptr;
};
