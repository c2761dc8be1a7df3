#include "TestCopy.h"

#include "AtomicFile.h"
#include "EntryReader.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>

#include <openssl/evp.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <thread>
#include <unistd.h>

namespace {

// A chunk of whole records: no record lies across two.
constexpr std::int64_t ChunkBytes = std::int64_t(TestEntrySize) * 8192;
constexpr std::int64_t BlockRecords = 128;
// Passes over a file that changes while it is read, before giving up.
constexpr int Passes = 5;
// What pass() returns when the nameless file could not take the copy.
constexpr int NamelessFileFailed = -1;

// OpenSSL's SHA-256 is some nine times as fast as Qt's on this kind of
// machine, which for a large test is seconds before the first question.
class Sha256
{
public:
    Sha256()
        : m_context(EVP_MD_CTX_new())
    {
        if (!m_context || EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr) != 1)
            throw std::bad_alloc();
    }
    ~Sha256() { EVP_MD_CTX_free(m_context); }
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(const char *data, std::size_t size) { EVP_DigestUpdate(m_context, data, size); }
    QByteArray result()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(m_context, digest, &length);
        return QByteArray(reinterpret_cast<const char *>(digest), qsizetype(length));
    }

private:
    EVP_MD_CTX *m_context;
};

// A file for this user alone that no other process can open by a name:
// O_TMPFILE, or where the file system has none, one made and at once
// removed. Returns the descriptor, or -errno.
int namelessFile(const QString &folder)
{
    // When it cannot be made, the open says why.
    QDir().mkpath(folder);
    const QByteArray name = QFile::encodeName(folder);
    const int fd = ::open(name.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return -errno;
    QByteArray pattern = name + "/.testmaker-quiz-XXXXXX";
    const int made = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (made < 0)
        return -errno;
    if (::unlink(pattern.constData()) != 0) {
        const int error = errno;
        ::close(made);
        return -error;
    }
    return made;
}

// Whether the file changed less than TimeStep before the moment: after it,
// its times may not move for a change.
constexpr std::int64_t TimeStepNs = 2'000'000'000;

bool changedSince(const struct stat &status, const timespec &moment)
{
    const auto ns = [](const timespec &t) { return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    const std::int64_t since = ns(moment) - TimeStepNs;
    return ns(status.st_mtim) >= since || ns(status.st_ctim) >= since;
}

bool sameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

bool TestCopy::Seen::operator==(const Seen &other) const
{
    return device == other.device && inode == other.inode && size == other.size
        && sameTime(modified, other.modified) && sameTime(changed, other.changed);
}

TestCopy::Seen TestCopy::seenOf(const struct stat &status)
{
    return {status.st_dev, status.st_ino, std::int64_t(status.st_size), status.st_mtim, status.st_ctim};
}

TestCopy::~TestCopy()
{
    clear();
}

void TestCopy::clear()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_bytes = {};
    m_fileError = 0;
    m_seen = {};
    m_settled = false;
    m_entries = m_trailing = 0;
    m_sha256 = {};
    m_blank = {};
    m_refusedEntries = m_fitting = -1;
    m_attemptBytes = 0;
    m_block = {};
    m_blockFirst = -1;
}

int TestCopy::take(const QString &path, const Holding &holding)
{
    clear();
    // The reader refuses what is not a regular file (a FIFO would block).
    TEntryReader reader;
    if (const int error = reader.open(QFile::encodeName(path).toStdString()); error != 0)
        return error;
    bool inFile = true;
    QByteArray earlier; // the SHA-256 of the pass before, over a file changed just before
    for (int round = 0; round < Passes;) {
        timespec started {};
        ::clock_gettime(CLOCK_REALTIME, &started);
        struct stat before
        {
        };
        if (::fstat(reader.descriptor(), &before) != 0)
            return errno;
        const int error = pass(reader.descriptor(), before.st_size, inFile, holding);
        if (error == NamelessFileFailed) {
            // Once more, in memory: a copy is never part in a file.
            inFile = false;
            continue;
        }
        if (error == EFBIG) {
            const std::int64_t entries = m_refusedEntries, fitting = m_fitting;
            clear();
            m_refusedEntries = entries;
            m_fitting = fitting;
            return error;
        }
        if (error != 0)
            return error;
        struct stat after
        {
        };
        if (::fstat(reader.descriptor(), &after) != 0)
            return errno;
        ++round;
        // A file changed in place meanwhile (the entry window's start empties
        // and rewrites it) may have been read part old, part new: read it
        // again. One replaced by a rename is not this one, which stays whole.
        if (!(seenOf(before) == seenOf(after)))
            continue;
        // A file's times move in steps (a few milliseconds here, seconds on
        // some shares): one changed shortly before the pass began may have
        // changed again during it with the same times. Two passes that read
        // the same bytes settle it.
        m_settled = !changedSince(after, started);
        if (!m_settled && earlier != m_sha256) {
            earlier = m_sha256;
            continue;
        }
        m_seen = seenOf(after);
        return 0;
    }
    const int fileError = m_fileError;
    clear();
    m_fileError = fileError;
    return EAGAIN;
}

int TestCopy::pass(int source, std::int64_t size, bool inFile, const Holding &holding)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_bytes = {};
    m_blank.clear();
    m_blockFirst = -1;
    const auto fileFailed = [this](int error) {
        m_fileError = error;
        ::close(m_fd);
        m_fd = -1;
        return NamelessFileFailed;
    };
    if (inFile && size > holding.inMemoryUpTo) {
        const int fd = namelessFile(holding.folder.isEmpty()
                                        ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                                        : holding.folder);
        if (fd < 0) {
            m_fileError = -fd;
            return NamelessFileFailed;
        }
        m_fd = fd;
        // Room for the whole copy first, so that a full disk is seen before
        // the test is read; not every file system can (then its writes tell).
        if (::fallocate(m_fd, 0, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
            return fileFailed(errno);
    } else {
        try {
            m_bytes = QByteArray(qsizetype(size), Qt::Uninitialized);
        } catch (const std::bad_alloc &) {
            return ENOMEM;
        }
    }
    // Two chunks: one is hashed on a thread of its own while the next is
    // read, copied and scanned, which takes about as long.
    std::vector<char> chunks[2];
    if (m_fd >= 0)
        for (auto &chunk : chunks)
            chunk.resize(std::size_t(ChunkBytes));
    Sha256 hash;
    std::thread hashing;
    const auto hashed = qScopeGuard([&hashing] {
        if (hashing.joinable())
            hashing.join();
    });
    // The attempt's file grows with every asked question.
    std::int64_t attemptBytes = AttemptSize::heading();
    std::int64_t asked = 0;
    std::int64_t got = 0;
    for (int turn = 0; got < size; turn = 1 - turn) {
        char *data = m_fd >= 0 ? chunks[turn].data() : m_bytes.data() + got;
        const std::int64_t wanted = std::min(ChunkBytes, size - got);
        const std::int64_t n = readAt(source, data, std::size_t(wanted), got);
        if (n < 0)
            return errno;
        if (m_fd >= 0)
            if (!writeAll(m_fd, data, std::size_t(n)))
                return fileFailed(errno);
        for (std::int64_t at = 0; at + std::int64_t(TestEntrySize) <= n; at += std::int64_t(TestEntrySize)) {
            const std::int64_t record = (got + at) / std::int64_t(TestEntrySize);
            const auto length = static_cast<unsigned char>(data[at]);
            const std::string_view question(data + at + 1, length);
            if (isBlank(question)) {
                m_blank.push_back(record);
                continue;
            }
            const std::size_t answerAt = offsetof(TTestEntry, Answer);
            const std::string_view answer(data + at + answerAt + 1,
                                          static_cast<unsigned char>(data[at + std::int64_t(answerAt)]));
            attemptBytes += AttemptSize::question(record + 1, holding.answerLength)
                + AttemptSize::text(question) + AttemptSize::text(answer);
            if (attemptBytes > holding.attemptBytesUpTo) {
                // No need to read the rest: the test cannot be sat.
                if (m_fd >= 0)
                    ::close(m_fd);
                m_fd = -1;
                m_bytes = {};
                m_blank = {};
                m_refusedEntries = size / std::int64_t(TestEntrySize);
                m_fitting = asked;
                return EFBIG;
            }
            ++asked;
        }
        // The hash, the blank questions and the copy are of these same bytes.
        if (hashing.joinable())
            hashing.join();
        hashing = std::thread([&hash, data, n] { hash.add(data, std::size_t(n)); });
        got += n;
        if (n < wanted)
            break; // it shrank: the fstat after the pass sees it
    }
    if (hashing.joinable())
        hashing.join();
    if (m_fd < 0)
        m_bytes.truncate(qsizetype(got));
    m_blank.shrink_to_fit();
    m_sha256 = hash.result();
    m_attemptBytes = attemptBytes;
    m_entries = got / std::int64_t(TestEntrySize);
    m_trailing = got % std::int64_t(TestEntrySize);
    return 0;
}

bool TestCopy::isCurrent(const QString &path) const
{
    struct stat status
    {
    };
    return m_settled && m_seen.size >= 0 && ::stat(QFile::encodeName(path).constData(), &status) == 0
        && seenOf(status) == m_seen;
}

bool TestCopy::read(std::int64_t record, TTestEntry &entry) const
{
    if (record < 0 || record >= m_entries)
        return false;
    const std::int64_t size = std::int64_t(TestEntrySize);
    if (m_fd < 0) {
        std::memcpy(&entry, m_bytes.constData() + record * size, TestEntrySize);
        return true;
    }
    const std::int64_t first = record - record % BlockRecords;
    const std::lock_guard lock(m_blockLock);
    if (first != m_blockFirst) {
        const std::int64_t bytes = std::min(BlockRecords, m_entries - first) * size;
        m_block.resize(std::size_t(BlockRecords * size));
        m_blockFirst = -1;
        if (readAt(m_fd, m_block.data(), std::size_t(bytes), first * size) != bytes)
            return false;
        m_blockFirst = first;
    }
    std::memcpy(&entry, m_block.data() + (record - first) * size, TestEntrySize);
    return true;
}
