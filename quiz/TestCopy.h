#pragma once

#include "Attempt.h"
#include "TestEntry.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <ctime>
#include <mutex>
#include <sys/stat.h>
#include <vector>

// The longest answer a pupil can give, in characters: far beyond a sentence,
// and small enough that an attempt's file is not made large by answers.
inline constexpr qsizetype MaxAnswerLength = 500;

// A test as read once, for one attempt: the bytes asked and marked, their
// SHA-256 and their blank questions, all from the one pass that read them.
// A small test is held in memory; a larger one in a file of this user's own
// that has no name, so that nobody can change it while it is asked, and the
// quiz's memory stays small whatever the test's size. When that file cannot
// be made or filled (the disk full, the folder not writable), the copy is
// held in memory instead.
class TestCopy
{
public:
    struct Holding
    {
        // Tests up to this size are held in memory.
        std::int64_t inMemoryUpTo = std::int64_t(4) << 20;
        // Where the nameless copy of a larger one is made; empty: the
        // user's cache folder.
        QString folder;
        // A test whose attempt's file (AttemptSize) could be larger is
        // refused, as soon as the pass has read that far.
        std::int64_t attemptBytesUpTo = MaxAttemptBytes;
        qsizetype answerLength = MaxAnswerLength;
    };

    TestCopy() = default;
    ~TestCopy();
    TestCopy(const TestCopy &) = delete;
    TestCopy &operator=(const TestCopy &) = delete;

    // Reads the test at path: 0, or the errno of opening or reading it
    // (EAGAIN when it kept changing while it was read), or EFBIG when an
    // attempt at it could not be kept in a file its readers read.
    [[nodiscard]] int take(const QString &path, const Holding &holding);
    void clear();

    // Whether path still names the file read, unchanged since (its size,
    // times and inode), so that reading it again would give the same copy.
    // Never for a file changed within seconds before it was read, whose
    // times may not show a change since.
    [[nodiscard]] bool isCurrent(const QString &path) const;

    [[nodiscard]] bool isInFile() const { return m_fd >= 0; }
    // Why a test over the memory limit is held in memory: 0 when it is not.
    [[nodiscard]] int fileError() const { return m_fileError; }

    // After EFBIG: the entries of the file (from its size), and how many of
    // its questions, from the first, one attempt's file can hold. Else -1.
    [[nodiscard]] std::int64_t refusedEntries() const { return m_refusedEntries; }
    [[nodiscard]] std::int64_t fittingQuestions() const { return m_fitting; }

    // The most bytes an attempt's file at the test can take (AttemptSize).
    [[nodiscard]] std::int64_t attemptBytesBound() const { return m_attemptBytes; }

    [[nodiscard]] std::int64_t entryCount() const { return m_entries; }
    [[nodiscard]] std::int64_t trailingBytes() const { return m_trailing; }
    [[nodiscard]] const QByteArray &sha256() const { return m_sha256; }
    // Records whose question is blank, in ascending order.
    [[nodiscard]] const std::vector<std::int64_t> &blankRecords() const { return m_blank; }

    // Record index from 0; false when it is not in the copy or cannot be
    // read back. From any thread.
    [[nodiscard]] bool read(std::int64_t record, TTestEntry &entry) const;

private:
    struct Seen
    {
        dev_t device = 0;
        ino_t inode = 0;
        std::int64_t size = -1;
        timespec modified {};
        timespec changed {};
        bool operator==(const Seen &other) const;
    };
    static Seen seenOf(const struct stat &status);
    [[nodiscard]] int pass(int source, std::int64_t size, bool inFile, const Holding &holding);

    int m_fd = -1;
    QByteArray m_bytes;
    int m_fileError = 0;
    Seen m_seen;
    bool m_settled = false;
    std::int64_t m_entries = 0;
    std::int64_t m_trailing = 0;
    QByteArray m_sha256;
    std::vector<std::int64_t> m_blank;
    std::int64_t m_refusedEntries = -1;
    std::int64_t m_fitting = -1;
    std::int64_t m_attemptBytes = 0;
    // The block of the nameless file last read.
    mutable std::mutex m_blockLock;
    mutable std::vector<char> m_block;
    mutable std::int64_t m_blockFirst = -1;
};
