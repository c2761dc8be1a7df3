#include "AttemptWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <set>

using namespace Qt::StringLiterals;

QString attemptProblemText(const AttemptError &error)
{
    switch (error.kind) {
    case AttemptError::Kind::None:
        break;
    case AttemptError::Kind::Empty:
        return AttemptWatch::tr("empty");
    case AttemptError::Kind::NotJson:
        return AttemptWatch::tr("not whole (%1 at byte %2)").arg(error.detail).arg(error.offset);
    case AttemptError::Kind::NotAnAttempt:
        return AttemptWatch::tr("not an attempt");
    case AttemptError::Kind::Version:
        return AttemptWatch::tr("an attempt of another version of the format (%1)").arg(error.detail);
    case AttemptError::Kind::Missing:
        return AttemptWatch::tr("%1 is missing").arg(error.member);
    case AttemptError::Kind::Invalid:
        return AttemptWatch::tr("%1 is not valid").arg(error.member);
    case AttemptError::Kind::NotAFile:
        return AttemptWatch::tr("not a file");
    case AttemptError::Kind::TooLarge:
        return AttemptWatch::tr("too large for an attempt");
    }
    return {};
}

AttemptWatch::AttemptWatch(const QString &folder, bool watch, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
    , m_watch(watch)
{
    if (watch)
        connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &AttemptWatch::scan);
    // Well within the five seconds in which a new attempt is to be seen.
    m_poll.setInterval(2000);
    connect(&m_poll, &QTimer::timeout, this, &AttemptWatch::scan);
    m_poll.start();
    scan();
}

AttemptWatch::FileState AttemptWatch::read(const QString &name, qint64 size, const QDateTime &modified) const
{
    FileState state {size, modified, std::nullopt, {}};
    if (size > MaxAttemptBytes) {
        state.problem = attemptProblemText({AttemptError::Kind::TooLarge, {}, {}, 0});
        return state;
    }
    QFile file(QDir(m_folder).filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        state.problem = file.errorString();
        return state;
    }
    AttemptError error;
    state.attempt = attemptFromJson(file.read(MaxAttemptBytes + 1), error);
    if (!state.attempt)
        state.problem = attemptProblemText(error);
    return state;
}

void AttemptWatch::scan()
{
    // A folder made only now (by the first attempt), or made again, is
    // watched from then on.
    if (m_watch && m_watcher.directories().isEmpty() && QFileInfo(m_folder).isDir())
        m_watcher.addPath(m_folder);
    const QFileInfoList listing
        = QDir(m_folder).entryInfoList({u"*.json"_s}, QDir::Files | QDir::Hidden, QDir::Name);
    std::set<QString> seen;
    bool changedAny = false;
    for (const QFileInfo &info : listing) {
        if (info.isSymLink())
            continue;
        const QString name = info.fileName();
        seen.insert(name);
        const qint64 size = info.size();
        const QDateTime modified = info.lastModified();
        const auto known = m_files.find(name);
        if (known != m_files.end() && known->second.size == size && known->second.modified == modified)
            continue;
        FileState state = read(name, size, modified);
        // Gone between the listing and the read: an in-progress file whose
        // attempt has just finished, not a problem to report.
        if (!state.attempt && !QFileInfo::exists(info.filePath())) {
            seen.erase(name);
            continue;
        }
        m_files[name] = std::move(state);
        changedAny = true;
    }
    for (auto file = m_files.begin(); file != m_files.end();) {
        if (seen.count(file->first) == 0) {
            file = m_files.erase(file);
            changedAny = true;
        } else {
            ++file;
        }
    }
    if (changedAny)
        emit changed();
}

std::vector<Attempt> AttemptWatch::attempts() const
{
    std::set<QString> finished;
    for (const auto &[name, state] : m_files)
        if (state.attempt && state.attempt->state == Attempt::State::Finished)
            finished.insert(state.attempt->id);
    std::vector<Attempt> result;
    for (const auto &[name, state] : m_files) {
        if (!state.attempt)
            continue;
        if (state.attempt->state == Attempt::State::InProgress && finished.count(state.attempt->id) > 0)
            continue;
        result.push_back(*state.attempt);
    }
    return result;
}

std::vector<AttemptWatch::Problem> AttemptWatch::problems() const
{
    std::vector<Problem> result;
    for (const auto &[name, state] : m_files)
        if (!state.attempt)
            result.push_back({name, state.problem});
    return result;
}
