#pragma once

#include "Attempt.h"

#include <QByteArray>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Keeps one pupil's attempt in the results folder, on worker threads, so that
// a share that hangs never freezes the window. What the folder cannot take
// (the share gone, the server restarted) is kept in a folder of this user's
// own (the unsent folder) and delivered to the results folder as soon as it
// can be: on the next keeping, on deliver(), at the next start. The same id
// always gives the same file name, so a delivery repeated replaces its file
// and never adds a second one. A results folder once seen and then missing
// is the share gone (an ended mount's bare mount point), and is not made
// again.
class AttemptKeeper : public QObject
{
    Q_OBJECT

public:
    enum class Where {
        Nowhere, // nothing kept yet, or neither folder took it
        Folder, // in the results folder
        Locally, // in the unsent folder, not yet with the teacher
    };

    struct Status
    {
        Where where = Where::Nowhere;
        int error = 0; // why the results folder did not take it
        QByteArray path; // the file in the results folder, or what refused it
        bool waiting = false; // a keeping is under way and the folder has not answered for a while
        bool busy = false; // a keeping is under way
    };

    // unsent: empty for the user's own (unsentFolderFor()).
    explicit AttemptKeeper(const QByteArray &folder, const QByteArray &unsent = {},
                           QObject *parent = nullptr);
    ~AttemptKeeper() override;

    [[nodiscard]] QByteArray folder() const { return m_folder; }
    [[nodiscard]] QByteArray unsentFolder() const { return m_unsent; }
    // Under QStandardPaths::AppDataLocation, one folder per results folder.
    [[nodiscard]] static QByteArray unsentFolderFor(const QByteArray &folder);

    // Keeps the attempt as it stands now; a later one replaces one not yet
    // begun.
    void keep(Attempt attempt);
    // The same, with the attempt made on the worker thread that keeps it
    // (QuizFlow::attemptLater()): that of a large test takes a while.
    void keep(std::function<Attempt()> attempt);
    // The same, with its file made on that thread (QuizFlow::attemptFileLater()).
    void keepMade(std::function<MadeAttempt()> made);
    // Keeps it before the program ends (a signal to end): waits for the
    // results folder at most wait, else keeps it in the unsent folder.
    void keepBeforeEnd(const Attempt &attempt, std::chrono::milliseconds wait);
    // Delivers what the unsent folder holds.
    void deliver();

    [[nodiscard]] Status status() const { return m_status; }
    // Attempts waiting in the unsent folder (as last seen).
    [[nodiscard]] int unsentCount() const { return m_unsentCount; }

    // The attempts in progress of this pupil at the test of these bytes,
    // from both folders, the newest copy of each id, on a worker thread.
    [[nodiscard]] QFuture<std::vector<Attempt>> lookFor(const QString &pupil,
                                                        const QByteArray &testSha256) const;

    // How long the folder may be silent before the attempt is kept locally
    // as well.
    void setPatience(std::chrono::milliseconds patience) { m_waitTimer.setInterval(patience); }

signals:
    void statusChanged();

private:
    struct Outcome
    {
        Where where = Where::Nowhere;
        int error = 0;
        QByteArray path;
        int unsent = 0;
    };
    struct Shared;
    struct Made;

    void startNext();
    void finished();
    void folderSilent();
    void copyLocally();

    QByteArray m_folder;
    QByteArray m_unsent;
    std::shared_ptr<Shared> m_shared;
    std::shared_ptr<Made> m_next; // none waiting
    bool m_deliverNext = false;
    std::shared_ptr<Made> m_current; // the one being kept
    QFutureWatcher<Outcome> m_watcher;
    QTimer m_waitTimer;
    Status m_status;
    int m_unsentCount = 0;
};
