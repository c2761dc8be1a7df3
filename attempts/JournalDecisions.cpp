/*
 * Holds decisions in a map from key to timed entry, lays them over attempts, and carries them to
 * and from a JSON file. readDecisions() opens and checks the file and hands its bytes to
 * fromJson(), which fills a fresh map; writeDecisions() goes the other way through toJson() and
 * TAtomicFile. Both directions share entryName(), the format name and the version, so a change to
 * one of these changes what is written and what is accepted together. Verdicts flow from applied()
 * through decisionFor() to entry(), the one lookup they use.
 */
#include "JournalDecisions.h"

#include "AtomicFile.h"
#include "ComparableAnswer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString FormatName = u"testmaker-journal"_s;
constexpr int FormatVersion = 1;

// As an attempt file names a decision, but for one taken back: "none".
QString entryName(Decision decision)
{
    return decision == Decision::NotMarked ? u"none"_s : decisionName(decision);
}

std::optional<Decision> entryNamed(const QString &name)
{
    // Compares against entryName() itself, so reading accepts just the spellings that writing
    // makes. A new Decision value must be added to this list too, or fromJson() refuses files that
    // hold it.
    for (const Decision decision : {Decision::Right, Decision::Wrong, Decision::NotMarked}) {
        if (name == entryName(decision))
            return decision;
    }
    return std::nullopt;
}

} // namespace

std::optional<DecisionEntry> JournalDecisions::entry(const DecisionKey &key) const
{
    const auto found = m_entries.find(key);
    if (found == m_entries.end())
        return std::nullopt;
    return found->second;
}

void JournalDecisions::set(const DecisionKey &key, const DecisionEntry &entry)
{
    // Overwrites whatever the time of the old entry, unlike merge(); the time given here is what
    // later merges compare.
    m_entries[key] = entry;
}

Decision JournalDecisions::decisionFor(const Attempt &attempt, const AttemptQuestion &question) const
{
    const auto own = entry({DecisionKey::Kind::Attempt, question.record, attempt.id});
    // An own entry of "none" does not stop the search: with "none" on the attempt and Right on its
    // answer, the result is Right.
    if (own && own->decision != Decision::NotMarked)
        return own->decision;
    // The lookup is exact, so an entry on an answer is found only if its key was put through
    // comparableAnswer() as well.
    const auto onAnswer
        = entry({DecisionKey::Kind::Answer, question.record, comparableAnswer(question.answer)});
    if (onAnswer && onAnswer->decision != Decision::NotMarked)
        return onAnswer->decision;
    return question.decision;
}

Attempt JournalDecisions::applied(const Attempt &attempt) const
{
    Attempt result = attempt;
    if (!m_entries.empty()) {
        for (AttemptQuestion &question : result.questions)
            question.decision = decisionFor(attempt, question);
    }
    // Counted again even when there are no entries, so the totals follow from the questions and
    // not from what the attempt came with.
    result.tally();
    return result;
}

int JournalDecisions::merge(const JournalDecisions &other)
{
    int taken = 0;
    for (const auto &[key, theirs] : other.m_entries) {
        const auto ours = m_entries.find(key);
        // Strictly later: on equal times ours stays, so merging the same journal a second time
        // takes nothing.
        if (ours == m_entries.end() || theirs.at > ours->second.at) {
            // Counts changed decisions, not copied entries. If ours is Right at 10:00 and theirs
            // Right at 10:05, the entry moves to 10:05 but the count stays 0. A key new to us
            // counts even when it says "none".
            if (ours == m_entries.end() || ours->second.decision != theirs.decision)
                ++taken;
            m_entries[key] = theirs;
        }
    }
    return taken;
}

QByteArray JournalDecisions::toJson() const
{
    QJsonArray answers, attempts;
    // The map's order (kind, record, key) decides the order of both lists, so equal decisions give
    // the same bytes.
    for (const auto &[key, value] : m_entries) {
        QJsonObject object {{u"record"_s, qint64(key.record)},
                            {u"decision"_s, entryName(value.decision)},
                            {u"at"_s, value.at.toUTC().toString(Qt::ISODateWithMs)}};
        if (key.kind == DecisionKey::Kind::Answer) {
            object.insert(u"answer"_s, key.key);
            answers.append(object);
        } else {
            object.insert(u"attempt"_s, key.key);
            attempts.append(object);
        }
    }
    const QJsonObject root {{u"format"_s, FormatName},
                            {u"version"_s, FormatVersion},
                            {u"answers"_s, answers},
                            {u"attempts"_s, attempts}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<JournalDecisions> JournalDecisions::fromJson(const QByteArray &bytes, QString &error)
{
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError) {
        error = parse.errorString();
        return std::nullopt;
    }
    // A document whose root is an array gives an empty object here, which the format check then
    // refuses.
    const QJsonObject root = document.object();
    if (root.value(u"format"_s).toString() != FormatName) {
        error = u"not a journal's file"_s;
        return std::nullopt;
    }
    // A missing or non-numeric version reads as 0 and is refused like a foreign one.
    if (root.value(u"version"_s).toInt() != FormatVersion) {
        error = u"version %1"_s.arg(root.value(u"version"_s).toVariant().toString());
        return std::nullopt;
    }
    JournalDecisions decisions;
    const auto readList = [&](const QString &listName, const QString &keyName, DecisionKey::Kind kind) {
        const QJsonArray list = root.value(listName).toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QJsonObject object = list.at(i).toObject();
            const auto decision = entryNamed(object.value(u"decision"_s).toString());
            const QDateTime at = QDateTime::fromString(object.value(u"at"_s).toString(), Qt::ISODateWithMs);
            // -1 stands in for a missing or non-integer record, so the check below for less than 1
            // catches it too.
            const qint64 record = object.value(u"record"_s).toInteger(-1);
            // One bad entry refuses the whole file rather than being skipped. The error names its
            // place counted from 0: "answers[2]" is the third answer.
            if (!decision || !at.isValid() || record < 1 || !object.value(keyName).isString()) {
                error = u"%1[%2]"_s.arg(listName).arg(i);
                return false;
            }
            // If a key occurs twice in the file, the later entry in the list wins, whatever the
            // times say.
            decisions.m_entries[{kind, record, object.value(keyName).toString()}] = {*decision, at.toUTC()};
        }
        return true;
    };
    if (!readList(u"answers"_s, u"answer"_s, DecisionKey::Kind::Answer)
        || !readList(u"attempts"_s, u"attempt"_s, DecisionKey::Kind::Attempt))
        return std::nullopt;
    return decisions;
}

bool readDecisions(const QString &folder, JournalDecisions &decisions, QString &error)
{
    return readDecisions(QFile::encodeName(folder), decisions, error);
}

bool readDecisions(const QByteArray &folder, JournalDecisions &decisions, QString &error)
{
    const QByteArray path = folder.isEmpty() ? QByteArray(JournalDecisions::FileName)
                                             : folder + '/' + JournalDecisions::FileName;
    // Without O_NONBLOCK a FIFO under the name would hold the reader until
    // something wrote into it.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // Only ENOENT counts as no decisions. Any other failure is reported, so that an unreadable
    // journal is not taken for an empty one.
    if (fd < 0 && errno == ENOENT) {
        decisions = {};
        return true;
    }
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    QFile file;
    // Once this succeeds the QFile owns the descriptor and closes it on every return below; when
    // it fails the descriptor is still ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = file.errorString();
        return false;
    }
    struct stat status
    {
    };
    // Asked of the open descriptor, not the path, so the file checked is the file read. O_NONBLOCK
    // lets a FIFO be opened, and it is turned away here.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = u"not a regular file"_s;
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even after a failure, so only error() tells a short read from
    // a whole one.
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    auto read = JournalDecisions::fromJson(bytes, error);
    if (!read)
        return false;
    // Assigned only after everything parsed: on failure the caller's decisions stay as they were.
    decisions = std::move(*read);
    return true;
}

int writeDecisions(const QString &folder, const JournalDecisions &decisions)
{
    const QByteArray bytes = decisions.toJson();
    TAtomicFile file;
    const std::string path
        = QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(JournalDecisions::FileName)))
              .toStdString();
    if (const int error = file.open(path))
        return error;
    // A failed write returns before commit(), the step that puts the new file in place.
    if (!writeAll(file.descriptor(), bytes.constData(), std::size_t(bytes.size())))
        return errno;
    return file.commit();
}
