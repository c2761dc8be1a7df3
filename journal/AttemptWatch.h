#pragma once

#include "Attempt.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

// Keeps up with a results folder while the lesson goes on: the folder is
// watched, and its listing polled as well, since a network share brings no
// notice of another computer's writes. Only a file whose size or time
// changed is read again.
class AttemptWatch : public QObject
{
    Q_OBJECT

public:
    struct Problem
    {
        QString name;
        QString reason;
    };

    // watch: whether to ask for change notifications as well as polling
    // (a test turns them off to see the poll alone).
    explicit AttemptWatch(const QString &folder, bool watch = true, QObject *parent = nullptr);

    [[nodiscard]] QString folder() const { return m_folder; }
    void setPollInterval(int milliseconds) { m_poll.setInterval(milliseconds); }

    // One attempt per id, by file name; a finished one hides the in-progress
    // file it left behind. An attempt whose file did not change is the same
    // object from one call to the next.
    [[nodiscard]] std::vector<std::shared_ptr<const Attempt>> attempts() const;
    // The files that hold no attempt, by name.
    [[nodiscard]] std::vector<Problem> problems() const;

public slots:
    // Lists the folder and reads what is new or changed; emits changed() if
    // anything was.
    void scan();

signals:
    void changed();

private:
    struct FileState
    {
        qint64 size = -1;
        QDateTime modified;
        std::shared_ptr<const Attempt> attempt;
        QString problem;
    };

    // texts: those of the attempts read so far, shared with this one.
    [[nodiscard]] FileState read(const QString &name, qint64 size, const QDateTime &modified,
                                 QSet<QString> &texts) const;

    QString m_folder;
    bool m_watch = true;
    QFileSystemWatcher m_watcher;
    QTimer m_poll;
    std::map<QString, FileState> m_files;
};

// What is wrong with a file that holds no attempt, in words.
[[nodiscard]] QString attemptProblemText(const AttemptError &error);
