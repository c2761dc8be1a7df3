#include "AttemptFolder.h"

#include "AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace Qt::StringLiterals;

const QByteArray InProgressSuffix = ".inprogress.json";
const QByteArray FinishedSuffix = ".json";

QByteArray stamp(const QDateTime &time)
{
    return time.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_s).toLatin1();
}

QByteArray withoutTrailingSlashes(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

// The results place as a folder to write into: made when missing, refused
// when it is anything else.
int prepareFolder(const QByteArray &folder, MissingFolder missing)
{
    struct stat status
    {
    };
    if (::lstat(folder.constData(), &status) != 0) {
        if (errno != ENOENT || missing == MissingFolder::Refuse)
            return errno;
        // Another computer may make it at the same moment.
        if (::mkdir(folder.constData(), 0777) != 0 && errno != EEXIST)
            return errno;
        if (::lstat(folder.constData(), &status) != 0)
            return errno;
        if (const int error = syncFolder(folderOf(folder.toStdString())))
            return error;
    }
    if (S_ISLNK(status.st_mode)) {
        if (!mayFollowLink(folder.toStdString()))
            return EACCES;
        if (::stat(folder.constData(), &status) != 0)
            return errno;
    }
    return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

int writeWhole(const QByteArray &path, const QByteArray &bytes)
{
    // An attempt's file is always the quiz's own: a link under its name is
    // replaced, never followed.
    TAtomicFile file;
    if (const int error = file.open(path.toStdString(), nullptr, TAtomicFile::Links::Replace))
        return error;
    if (!writeAll(file.descriptor(), bytes.constData(), std::size_t(bytes.size())))
        return errno;
    return file.commit();
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isStamp(const QByteArray &text)
{
    // As stamp() writes it: 20261225T093000Z.
    if (text.size() != 16 || text[8] != 'T' || text[15] != 'Z')
        return false;
    return std::all_of(text.begin(), text.begin() + 8, isDigit)
        && std::all_of(text.begin() + 9, text.begin() + 15, isDigit);
}

// Whether name is the store's temporary (a file's name, ".", 16 hex digits:
// temporaryNameBeside()) of one of the files of the attempt id.
bool isTemporaryOf(const QByteArray &name, const QByteArray &id)
{
    constexpr qsizetype RandomPart = 17;
    if (name.size() <= RandomPart)
        return false;
    const QByteArray random = name.right(RandomPart);
    const auto isHexDigit = [](char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); };
    if (random[0] != '.' || !std::all_of(random.begin() + 1, random.end(), isHexDigit))
        return false;
    const QByteArray target = name.chopped(RandomPart);
    for (const QByteArray &suffix : {InProgressSuffix, FinishedSuffix}) {
        const QByteArray tail = '-' + id + suffix;
        if (target.endsWith(tail) && isStamp(target.chopped(tail.size())))
            return true;
    }
    return false;
}

void readOne(int folderFd, const QByteArray &name, AttemptListing &listing)
{
    UnreadAttempt unread {name, 0, {}};
    // Never waits for a writer of a FIFO, never follows a link.
    const int fd
        = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat status
    {
    };
    if (fd < 0) {
        if (errno == ELOOP)
            unread.problem.kind = AttemptError::Kind::NotAFile;
        else
            unread.error = errno;
        listing.unread.push_back(std::move(unread));
        return;
    }
    QByteArray bytes;
    if (::fstat(fd, &status) != 0) {
        unread.error = errno;
    } else if (!S_ISREG(status.st_mode)) {
        unread.problem.kind = AttemptError::Kind::NotAFile;
    } else if (std::int64_t(status.st_size) > MaxAttemptBytes) {
        unread.problem.kind = AttemptError::Kind::TooLarge;
    } else {
        bytes.resize(qsizetype(status.st_size) + 1);
        qsizetype got = 0;
        // A file that grows meanwhile is read as far as the limit.
        while (unread.error == 0) {
            if (got == bytes.size()) {
                if (bytes.size() > MaxAttemptBytes) {
                    unread.problem.kind = AttemptError::Kind::TooLarge;
                    break;
                }
                bytes.resize(bytes.size() * 2);
            }
            const ssize_t n = ::read(fd, bytes.data() + got, std::size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                unread.error = errno;
            else if (n == 0)
                break;
            else
                got += n;
        }
        bytes.truncate(got);
    }
    ::close(fd);
    if (unread.error == 0 && !unread.problem) {
        if (auto attempt = attemptFromJson(bytes, unread.problem)) {
            listing.attempts.push_back({name, std::move(*attempt)});
            return;
        }
    }
    listing.unread.push_back(std::move(unread));
}

} // namespace

QByteArray inProgressFileName(const Attempt &attempt)
{
    return stamp(attempt.started) + '-' + attempt.id.toLatin1() + InProgressSuffix;
}

QByteArray attemptFileName(const Attempt &attempt)
{
    if (attempt.state == Attempt::State::InProgress)
        return inProgressFileName(attempt);
    return stamp(attempt.finished) + '-' + attempt.id.toLatin1() + FinishedSuffix;
}

AttemptWrite writeAttempt(const QByteArray &folder, const Attempt &attempt, MissingFolder missing)
{
    return writeAttempt(folder, attempt, attempt.toJson(), missing);
}

AttemptWrite writeAttempt(const QByteArray &givenFolder, const Attempt &attempt, const QByteArray &json,
                          MissingFolder missing)
{
    const QByteArray folder = withoutTrailingSlashes(givenFolder);
    AttemptWrite outcome;
    const bool finished = attempt.state == Attempt::State::Finished;
    if (!isAttemptId(attempt.id) || !attempt.started.isValid() || (finished && !attempt.finished.isValid())) {
        outcome.error = EINVAL;
        return outcome;
    }
    outcome.path = folder;
    if ((outcome.error = prepareFolder(folder, missing)))
        return outcome;
    outcome.path = folder + '/' + attemptFileName(attempt);
    if ((outcome.error = writeWhole(outcome.path, json)))
        return outcome;
    if (finished) {
        const QByteArray left = folder + '/' + inProgressFileName(attempt);
        if (::unlink(left.constData()) == 0)
            outcome.leftoverError = syncFolder(folder.toStdString());
        else if (errno != ENOENT)
            outcome.leftoverError = errno;
        removeKilledSaves(folder, attempt.id);
    }
    return outcome;
}

// Only the computers that sat an attempt write its names, so its temporaries
// are theirs; no lock crosses computers to tell a live one from a dead one,
// but a lock of this computer's does.
void removeKilledSaves(const QByteArray &givenFolder, const QString &attemptId)
{
    const QByteArray folder = withoutTrailingSlashes(givenFolder);
    const QByteArray id = attemptId.toLatin1();
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    std::vector<QByteArray> dead;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (isTemporaryOf(name, id))
            dead.push_back(folder + '/' + name);
    }
    ::closedir(dir);
    for (const QByteArray &path : dead) {
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat status
        {
        };
        const bool unheld
            = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        // Closed before the name goes: a FUSE file system keeps an open
        // file that loses its name as a hidden one.
        ::close(fd);
        if (unheld)
            ::unlink(path.constData());
    }
}

AttemptListing readAttempts(const QByteArray &givenFolder)
{
    AttemptListing listing;
    const QByteArray folder = withoutTrailingSlashes(givenFolder);
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        listing.error = errno;
        return listing;
    }
    // fdopendir takes the descriptor over; openat below uses it still.
    DIR *dir = ::fdopendir(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
    if (!dir) {
        listing.error = errno;
        ::close(folderFd);
        return listing;
    }
    std::vector<QByteArray> names;
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.endsWith(FinishedSuffix) && name != FinishedSuffix)
            names.push_back(name);
        errno = 0;
    }
    listing.error = errno;
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    // A class's folder holds thousands of files, each parsed on its own: a
    // few threads read a run of names each, kept in the names' order.
    constexpr std::size_t NamesPerThread = 256;
    const std::size_t threads = std::clamp<std::size_t>(names.size() / NamesPerThread, 1,
                                                        std::max(1U, std::thread::hardware_concurrency()));
    std::vector<AttemptListing> parts(threads);
    std::vector<std::thread> readers;
    const auto readPart = [&](std::size_t part) {
        const std::size_t begin = names.size() * part / threads, end = names.size() * (part + 1) / threads;
        for (std::size_t i = begin; i < end; ++i)
            readOne(folderFd, names[i], parts[part]);
    };
    for (std::size_t part = 1; part < threads; ++part)
        readers.emplace_back(readPart, part);
    readPart(0);
    for (std::thread &reader : readers)
        reader.join();
    ::close(folderFd);
    for (AttemptListing &part : parts) {
        std::move(part.attempts.begin(), part.attempts.end(), std::back_inserter(listing.attempts));
        std::move(part.unread.begin(), part.unread.end(), std::back_inserter(listing.unread));
    }

    // An in-progress file whose attempt is finished was left behind by a
    // removal that failed: the finished file is the attempt.
    std::set<QString> finishedIds;
    for (const AttemptFile &file : listing.attempts)
        if (file.attempt.state == Attempt::State::Finished)
            finishedIds.insert(file.attempt.id);
    std::erase_if(listing.attempts, [&](const AttemptFile &file) {
        return file.attempt.state == Attempt::State::InProgress && finishedIds.count(file.attempt.id) > 0;
    });
    return listing;
}
