#include "AttemptWatch.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <set>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Every attempt at a test repeats its name, questions and correct answers,
// a room its computers' names, and a class gives the same answers many
// times over: the same text is held once. The questions take no more room
// than they need, since thousands of attempts stay in memory.
void compact(Attempt &attempt, QSet<QString> &texts)
{
    const auto share = [&texts](QString &text) {
        const auto known = texts.constFind(text);
        if (known != texts.constEnd())
            text = *known;
        else
            texts.insert(text);
    };
    share(attempt.testName);
    share(attempt.computer);
    for (AttemptQuestion &question : attempt.questions) {
        share(question.question);
        share(question.correct);
        share(question.answer);
    }
    attempt.questions.shrink_to_fit();
}

} // namespace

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

AttemptWatch::FileState AttemptWatch::read(const QString &name, qint64 size, const QDateTime &modified,
                                           QSet<QString> &texts) const
{
    FileState state {size, modified, nullptr, {}};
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
    // As much as the file opened holds, and a byte more to see it growing:
    // a buffer of the limit's size for each file costs the threads below
    // their time in mapping and unmapping it.
    if (auto attempt = attemptFromJson(file.read(std::min<qint64>(file.size(), MaxAttemptBytes) + 1), error)) {
        compact(*attempt, texts);
        state.attempt = std::make_shared<const Attempt>(std::move(*attempt));
    } else {
        state.problem = attemptProblemText(error);
    }
    return state;
}

void AttemptWatch::scan()
{
    // A folder made only now (by the first attempt), or made again, is
    // watched from then on.
    if (m_watch && m_watcher.directories().isEmpty() && QFileInfo(m_folder).isDir())
        m_watcher.addPath(m_folder);
    std::set<QString> seen;
    struct Changed
    {
        QString name;
        qint64 size;
        QDateTime modified;
        FileState state;
    };
    std::vector<Changed> toRead;
    // One entry at a time: a list of thousands of QFileInfo costs more than
    // what is kept of them.
    for (QDirIterator entries(m_folder, {u"*.json"_s}, QDir::Files | QDir::Hidden); entries.hasNext();) {
        entries.next();
        const QFileInfo info = entries.fileInfo();
        if (info.isSymLink())
            continue;
        const QString name = info.fileName();
        seen.insert(name);
        const qint64 size = info.size();
        const QDateTime modified = info.lastModified();
        const auto known = m_files.find(name);
        if (known != m_files.end() && known->second.size == size && known->second.modified == modified)
            continue;
        toRead.push_back({name, size, modified, {}});
    }
    // A class's folder opened after the lesson holds thousands of files,
    // each parsed on its own: a few threads read a run of them each.
    constexpr std::size_t FilesPerThread = 64;
    const std::size_t threads = std::clamp<std::size_t>(toRead.size() / FilesPerThread, 1,
                                                        std::max(1U, std::thread::hardware_concurrency()));
    const auto readPart = [&](std::size_t part) {
        QSet<QString> texts;
        for (std::size_t i = toRead.size() * part / threads, end = toRead.size() * (part + 1) / threads;
             i < end; ++i) {
            Changed &file = toRead[i];
            file.state = read(file.name, file.size, file.modified, texts);
        }
    };
    std::vector<std::thread> readers;
    for (std::size_t part = 1; part < threads; ++part)
        readers.emplace_back(readPart, part);
    readPart(0);
    for (std::thread &reader : readers)
        reader.join();
    bool changedAny = false;
    for (Changed &file : toRead) {
        // Gone between the listing and the read: an in-progress file whose
        // attempt has just finished, not a problem to report.
        if (!file.state.attempt && !QFileInfo::exists(QDir(m_folder).filePath(file.name))) {
            seen.erase(file.name);
            continue;
        }
        m_files[file.name] = std::move(file.state);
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

std::vector<std::shared_ptr<const Attempt>> AttemptWatch::attempts() const
{
    std::set<QString> finished;
    for (const auto &[name, state] : m_files)
        if (state.attempt && state.attempt->state == Attempt::State::Finished)
            finished.insert(state.attempt->id);
    std::vector<std::shared_ptr<const Attempt>> result;
    for (const auto &[name, state] : m_files) {
        if (!state.attempt)
            continue;
        if (state.attempt->state == Attempt::State::InProgress && finished.count(state.attempt->id) > 0)
            continue;
        result.push_back(state.attempt);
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
