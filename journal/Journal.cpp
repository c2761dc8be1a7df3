#include "Journal.h"

#include "AtomicFile.h"
#include "AttemptFolder.h"
#include "JournalCommands.h"
#include "ResultsTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

Journal::Journal(const QString &folder, const QByteArray &testSha256, bool watch, QObject *parent)
    : QObject(parent)
    , m_watch(folder, watch)
{
    m_model.setTestSha256(testSha256);
    reloadDecisions();
    m_model.setAttempts(m_watch.attempts());
    connect(&m_watch, &AttemptWatch::changed, this, [this] { m_model.setAttempts(m_watch.attempts()); });
    m_decisionsPoll.setInterval(2000);
    connect(&m_decisionsPoll, &QTimer::timeout, this, &Journal::reloadDecisions);
    m_decisionsPoll.start();
}

void Journal::setPollInterval(int milliseconds)
{
    m_watch.setPollInterval(milliseconds);
    m_decisionsPoll.setInterval(milliseconds);
}

void Journal::decideAnswer(std::int64_t record, const QString &answer, Decision decision)
{
    m_undo.push(new AnswerDecisionCommand(this, record, answer, decision));
}

void Journal::decideAttempt(const QString &attemptId, std::int64_t record, Decision decision)
{
    m_undo.push(new AttemptDecisionCommand(this, attemptId, record, decision));
}

void Journal::apply(const DecisionKey &key, const DecisionEntry &entry)
{
    // A decision is later than the one it replaces, even within one tick of
    // the clock (an undo and a redo at once): else another journal, which
    // takes only what is later than its own, would keep the one replaced.
    DecisionEntry later = entry;
    if (const auto before = m_decisions.entry(key); before && later.at <= before->at)
        later.at = before->at.addMSecs(1);
    m_decisions.set(key, later);
    save();
    m_model.setDecisions(m_decisions);
}

void Journal::reloadDecisions()
{
    // Read every time: the file is small, and its size and time can stay
    // the same across two saves within one tick of the file system's clock,
    // which would hide another journal's decision for good.
    JournalDecisions theirs;
    QString error;
    if (!readDecisions(folder(), theirs, error)) {
        const QString path = QDir(folder()).filePath(QString::fromLatin1(JournalDecisions::FileName));
        const QString why
            = tr("The decisions file %1 could not be read: %2").arg(QDir::toNativeSeparators(path), error);
        // Said once, not at every look.
        if (why != m_decisionsError)
            emit message(why);
        m_decisionsError = why;
        return;
    }
    m_decisionsError.clear();
    const int taken = m_decisions.merge(theirs);
    if (taken > 0) {
        m_model.setDecisions(m_decisions);
        // What was there when the journal opened is no news.
        if (m_loaded)
            merged(taken);
    }
    m_loaded = true;
}

void Journal::save()
{
    if (!QFileInfo(folder()).isDir()) {
        emit message(tr("The decisions are not kept: the results folder %1 is missing")
                         .arg(QDir::toNativeSeparators(folder())));
        return;
    }
    JournalDecisions theirs;
    QString error;
    int taken = 0;
    // A file that cannot be read is not written over: the decisions in it
    // are another journal's too.
    if (!readDecisions(folder(), theirs, error)) {
        emit message(tr("The decisions file could not be read, so it was not written: %1").arg(error));
        return;
    }
    taken = m_decisions.merge(theirs);
    if (const int failure = writeDecisions(folder(), m_decisions)) {
        emit message(
            tr("The decisions could not be kept: %1").arg(QString::fromLocal8Bit(std::strerror(failure))));
        return;
    }
    merged(taken);
}

void Journal::merged(int taken)
{
    if (taken > 0)
        emit message(
            tr("Decisions made in another journal on this folder were taken in: %1; of two decisions "
               "on the same answer the later one counts")
                .arg(taken));
}

QString Journal::exportClassTable(const QString &path, bool xlsx) const
{
    // As the exporter: a table without the teacher's decisions would give
    // other marks than the window shows, and nobody would notice.
    if (!m_decisionsError.isEmpty())
        return m_decisionsError;
    AttemptListing listing;
    for (int row = 0; row < m_model.rowCount(); ++row) {
        const Attempt &attempt = m_model.attempt(row);
        listing.attempts.push_back({attemptFileName(attempt), attempt});
    }
    const ClassTable table = classTable(listing, m_model.countedSha256());
    QString error;
    const QByteArray bytes = xlsx ? classTableXlsx(table, error) : classTableCsv(table);
    if (!error.isEmpty())
        return error;
    TAtomicFile file;
    int failure = file.open(QFile::encodeName(path).toStdString());
    if (failure == 0 && !writeAll(file.descriptor(), bytes.constData(), std::size_t(bytes.size())))
        failure = errno;
    if (failure == 0)
        failure = file.commit();
    return failure == 0 ? QString() : QString::fromLocal8Bit(std::strerror(failure));
}
