#include "AttemptKeeper.h"

#include "AnswerMatch.h"
#include "AttemptFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Never destroyed: a thread that hangs in a write to a share that went away
// must not keep the program from ending.
QThreadPool *workers()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(8);
        return p;
    }();
    return pool;
}

void removeCopies(const QByteArray &unsent, const Attempt &attempt)
{
    Attempt finished = attempt;
    finished.state = Attempt::State::InProgress;
    ::unlink((unsent + '/' + inProgressFileName(finished)).constData());
    if (attempt.state == Attempt::State::Finished)
        ::unlink((unsent + '/' + attemptFileName(attempt)).constData());
}

int keepLocally(const QByteArray &unsent, const Attempt &attempt, const QByteArray &json)
{
    // writeAttempt makes one level; the user's data folder may be new.
    QDir().mkpath(QFileInfo(QFile::decodeName(unsent)).absolutePath());
    return writeAttempt(unsent, attempt, json).error;
}

int keepLocally(const QByteArray &unsent, const Attempt &attempt)
{
    return keepLocally(unsent, attempt, attempt.toJson());
}

// Once the results folder has been seen (there at a keeping or a delivery,
// or made by one), it is never made again: the share it was on has gone
// when it is missing.
void noteFolder(const QByteArray &folder, std::atomic<bool> &folderSeen)
{
    struct stat status
    {
    };
    if (!folderSeen && ::stat(folder.constData(), &status) == 0 && S_ISDIR(status.st_mode))
        folderSeen = true;
}

AttemptWrite writeToFolder(const QByteArray &folder, const Attempt &attempt, const QByteArray &json,
                           std::atomic<bool> &folderSeen)
{
    const AttemptWrite written
        = writeAttempt(folder, attempt, json, folderSeen ? MissingFolder::Refuse : MissingFolder::Make);
    if (written.error == 0)
        folderSeen = true;
    return written;
}

// Delivers every attempt of the unsent folder: the number left there.
int deliverUnsent(const QByteArray &folder, const QByteArray &unsent, std::atomic<bool> &folderSeen)
{
    const AttemptListing listing = readAttempts(unsent);
    int left = int(listing.unread.size());
    for (const AttemptFile &file : listing.attempts) {
        if (writeToFolder(folder, file.attempt, file.attempt.toJson(), folderSeen).error == 0)
            removeCopies(unsent, file.attempt);
        else
            ++left;
    }
    return left;
}

} // namespace

// An attempt to keep, made once by the first thread that needs it: the
// keeping and the local copy of a folder that hangs write the same bytes,
// and a large attempt is never made twice at once.
struct AttemptKeeper::Made
{
    using Kept = MadeAttempt;

    explicit Made(std::function<MadeAttempt()> make)
        : m_make(std::move(make))
    { }

    const Kept &get()
    {
        std::call_once(m_once, [this] {
            m_kept = m_make();
            m_make = {};
        });
        return m_kept;
    }

private:
    std::once_flag m_once;
    std::function<MadeAttempt()> m_make;
    Kept m_kept;
};

struct AttemptKeeper::Shared
{
    std::timed_mutex unsent; // one writer of the unsent folder at a time
    std::atomic<bool> folderSeen = false; // the results folder has been there (noteFolder())
    // The attempt whose killed saves were last cleared; worker jobs run one
    // at a time.
    QString cleared;
    qint64 started = 0; // the keepings begun
    qint64 delivered = 0; // the last one the results folder took
};

AttemptKeeper::AttemptKeeper(const QByteArray &folder, const QByteArray &unsent, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
    , m_unsent(unsent.isEmpty() ? unsentFolderFor(folder) : unsent)
    , m_shared(std::make_shared<Shared>())
{
    m_waitTimer.setSingleShot(true);
    m_waitTimer.setInterval(std::chrono::seconds(3));
    connect(&m_waitTimer, &QTimer::timeout, this, &AttemptKeeper::folderSilent);
    connect(&m_watcher, &QFutureWatcher<Outcome>::finished, this, &AttemptKeeper::finished);
}

AttemptKeeper::~AttemptKeeper()
{
    m_watcher.disconnect(this);
}

QByteArray AttemptKeeper::unsentFolderFor(const QByteArray &folder)
{
    const QString absolute = QFileInfo(QFile::decodeName(folder)).absoluteFilePath();
    const QByteArray key = QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                             + QStringLiteral("/unsent/"))
        + key;
}

void AttemptKeeper::keep(Attempt attempt)
{
    keep([kept = std::make_shared<const Attempt>(std::move(attempt))] { return *kept; });
}

void AttemptKeeper::keep(std::function<Attempt()> attempt)
{
    keepMade([attempt = std::move(attempt)] {
        MadeAttempt made {attempt(), {}};
        made.json = made.names.toJson();
        made.names.questions = {};
        return made;
    });
}

void AttemptKeeper::keepMade(std::function<MadeAttempt()> made)
{
    m_next = std::make_shared<Made>(std::move(made));
    if (!m_watcher.isRunning())
        startNext();
    else if (m_status.waiting)
        copyLocally(); // the folder hangs: this one must not wait for it
}

void AttemptKeeper::deliver()
{
    m_deliverNext = true;
    if (!m_watcher.isRunning())
        startNext();
}

void AttemptKeeper::startNext()
{
    if (!m_next && !m_deliverNext)
        return;
    const QByteArray folder = m_folder, unsent = m_unsent;
    const std::shared_ptr<Shared> shared = m_shared;
    const std::shared_ptr<Made> make = std::exchange(m_next, {});
    m_deliverNext = false;
    if (make)
        m_current = make;
    const qint64 job = ++shared->started;
    m_status.busy = true;
    m_status.waiting = false;
    m_watcher.setFuture(QtConcurrent::run(workers(), [=]() -> Outcome {
        Outcome outcome;
        noteFolder(folder, shared->folderSeen);
        const Made::Kept *kept = make ? &make->get() : nullptr;
        const Attempt *attempt = kept ? &kept->names : nullptr;
        if (attempt) {
            const AttemptWrite written = writeToFolder(folder, *attempt, kept->json, shared->folderSeen);
            outcome.path = written.path;
            outcome.error = written.error;
            std::lock_guard lock(shared->unsent);
            if (written.error == 0) {
                shared->delivered = job;
                removeCopies(unsent, *attempt);
                outcome.where = Where::Folder;
                // An attempt gone on with (here or after another computer)
                // drops what its killed saves left at its first save; a
                // finished one has done so in writeAttempt.
                if (shared->cleared != attempt->id) {
                    shared->cleared = attempt->id;
                    if (attempt->state == Attempt::State::InProgress)
                        removeKilledSaves(folder, attempt->id);
                }
            } else if (keepLocally(unsent, *attempt, kept->json) == 0) {
                outcome.where = Where::Locally;
            }
        }
        // The folder answers: what waited for it goes now.
        if (!attempt || outcome.where == Where::Folder) {
            std::lock_guard lock(shared->unsent);
            outcome.unsent = deliverUnsent(folder, unsent, shared->folderSeen);
        } else {
            outcome.unsent = int(readAttempts(unsent).attempts.size());
        }
        return outcome;
    }));
    if (make)
        m_waitTimer.start();
    emit statusChanged();
}

void AttemptKeeper::folderSilent()
{
    if (!m_watcher.isRunning())
        return;
    copyLocally();
    m_status.waiting = true;
    m_status.where = Where::Locally;
    ++m_unsentCount;
    emit statusChanged();
}

void AttemptKeeper::copyLocally()
{
    // The way out of a share that hangs: a copy of this user's own of the
    // newest state, unless the folder has taken it meanwhile.
    const QByteArray unsent = m_unsent;
    const std::shared_ptr<Shared> shared = m_shared;
    // The one waiting is newer, and is written after the running one.
    const qint64 job = m_next ? shared->started + 1 : shared->started;
    const std::shared_ptr<Made> make = m_next ? m_next : m_current;
    // Not waited for: the delivery that holds the lock may hang as well.
    (void)QtConcurrent::run(workers(), [=] {
        std::lock_guard lock(shared->unsent);
        if (shared->delivered >= job || !make)
            return;
        // The bytes the keeping made, or makes meanwhile: not a second copy.
        const Made::Kept &kept = make->get();
        if (shared->delivered < job)
            keepLocally(unsent, kept.names, kept.json);
    });
}

void AttemptKeeper::finished()
{
    m_waitTimer.stop();
    // A local copy under way holds its own reference.
    m_current.reset();
    const Outcome outcome = m_watcher.result();
    m_unsentCount = outcome.unsent;
    m_status.busy = false;
    m_status.waiting = false;
    if (outcome.where != Where::Nowhere || outcome.error != 0) {
        m_status.where = outcome.where;
        m_status.error = outcome.error;
        m_status.path = outcome.path;
    }
    emit statusChanged();
    startNext();
}

void AttemptKeeper::keepBeforeEnd(const Attempt &attempt, std::chrono::milliseconds wait)
{
    if (!m_watcher.isRunning()) {
        keep(attempt);
        QFuture<Outcome> future = m_watcher.future();
        QElapsedTimer clock;
        clock.start();
        while (!future.isFinished() && clock.elapsed() < wait.count())
            QThread::msleep(10);
        if (future.isFinished() && future.result().where != Where::Nowhere)
            return;
    }
    // The folder does not answer: the copy of this user's own, here and now
    // (a delivery hanging on the share may hold the lock for good).
    std::unique_lock lock(m_shared->unsent, std::defer_lock);
    (void)lock.try_lock_for(std::chrono::seconds(1));
    keepLocally(m_unsent, attempt);
}

QFuture<std::vector<Attempt>> AttemptKeeper::lookFor(const QString &pupil, const QByteArray &testSha256) const
{
    const QByteArray folder = m_folder, unsent = m_unsent;
    const QString name = comparableAnswer(pupil);
    return QtConcurrent::run(workers(), [=] {
        std::map<QString, Attempt> byId;
        std::set<QString> finished;
        const AttemptListing listings[] = {readAttempts(folder), readAttempts(unsent)};
        for (const AttemptListing &listing : listings)
            for (const AttemptFile &file : listing.attempts)
                if (file.attempt.state == Attempt::State::Finished)
                    finished.insert(file.attempt.id);
        for (const AttemptListing &listing : listings) {
            for (const AttemptFile &file : listing.attempts) {
                const Attempt &a = file.attempt;
                if (a.state != Attempt::State::InProgress || finished.count(a.id)
                    || a.testSha256 != testSha256 || comparableAnswer(a.pupil) != name)
                    continue;
                auto it = byId.find(a.id);
                if (it == byId.end() || it->second.seconds < a.seconds)
                    byId[a.id] = a;
            }
        }
        std::vector<Attempt> found;
        for (auto &[id, a] : byId)
            found.push_back(std::move(a));
        return found;
    });
}
