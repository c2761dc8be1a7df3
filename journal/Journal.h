#pragma once

#include "AttemptWatch.h"
#include "JournalDecisions.h"
#include "JournalModels.h"

#include <QObject>
#include <QTimer>
#include <QUndoStack>

// A journal open on a results folder: its attempts as they come, the
// teacher's decisions laid over them and kept in the folder's decisions
// file at every change, and the undo stack of those decisions. No widgets:
// the window shows it, a test drives it.
class Journal : public QObject
{
    Q_OBJECT

public:
    // testSha256: the open test's, or empty to count the version most
    // attempts were sat with. watch: as AttemptWatch's.
    explicit Journal(const QString &folder, const QByteArray &testSha256 = {}, bool watch = true,
                     QObject *parent = nullptr);

    [[nodiscard]] QString folder() const { return m_watch.folder(); }
    [[nodiscard]] JournalModel *model() { return &m_model; }
    [[nodiscard]] const JournalModel *model() const { return &m_model; }
    [[nodiscard]] QUndoStack *undoStack() { return &m_undo; }
    [[nodiscard]] AttemptWatch *watch() { return &m_watch; }
    [[nodiscard]] const JournalDecisions &decisions() const { return m_decisions; }

    // How often the folder is listed and the decisions file looked at.
    void setPollInterval(int milliseconds);

    // Pushes the command that makes the decision (NotMarked takes it back).
    void decideAnswer(std::int64_t record, const QString &answer, Decision decision);
    void decideAttempt(const QString &attemptId, std::int64_t record, Decision decision);

    // Sets a decision now and keeps it: what the commands call.
    void apply(const DecisionKey &key, const DecisionEntry &entry);
    [[nodiscard]] std::optional<DecisionEntry> entry(const DecisionKey &key) const
    {
        return m_decisions.entry(key);
    }

    // The class table of the counted version's finished attempts with the
    // decisions applied, in the exporter's columns, as CSV or as an XLSX
    // workbook, made whole at path: empty, or why it was not written (also
    // while the decisions file cannot be read).
    [[nodiscard]] QString exportClassTable(const QString &path, bool xlsx) const;

public slots:
    // Takes in the decisions another journal saved meanwhile.
    void reloadDecisions();

signals:
    // A line for the window's status bar: decisions merged, a file that
    // could not be written or read.
    void message(const QString &text);

private:
    // Re-reads the file, takes the later decisions of another journal, and
    // makes the file whole with the result.
    void save();
    void merged(int taken);

    AttemptWatch m_watch;
    JournalModel m_model;
    JournalDecisions m_decisions;
    QUndoStack m_undo;
    QTimer m_decisionsPoll;
    bool m_loaded = false;
    QString m_decisionsError; // why the decisions file was last unreadable
};
