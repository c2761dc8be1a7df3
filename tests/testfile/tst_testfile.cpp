#include "Backups.h"
#include "ChildProcess.h"
#include "InOutError.h"
#include "Mounts.h"
#include "SyscallGate.h"
#include "TestFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>

using TestSupport::fileContents;
using TestSupport::writeFile;

namespace {

// Runs one store operation; the code of the failure it raised, or 0.
int codeOf(const std::function<void()> &operation, std::string *message = nullptr)
{
    try {
        operation();
    } catch (const EInOutError &e) {
        if (message)
            *message = e.what();
        return e.ErrorCode;
    }
    return 0;
}

std::string codeAndMessage(const std::function<void()> &operation)
{
    std::string message;
    const int code = codeOf(operation, &message);
    return std::to_string(code) + ' ' + message;
}

// Record n of a test: its texts differ in length from the other records'.
QByteArray recordNumbered(int n)
{
    return TestSupport::record("question " + QByteArray::number(n), QByteArray(n + 1, char('A' + n)));
}

// The same record as the store is handed it.
TTestEntry entryNumbered(int n)
{
    TTestEntry entry;
    std::memcpy(&entry, recordNumbered(n).constData(), sizeof entry);
    return entry;
}

ino_t inodeOf(const char *name)
{
    struct stat status
    {
    };
    return ::stat(name, &status) == 0 ? status.st_ino : 0;
}

QStringList folderEntries()
{
    return QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDir::Name);
}

// Bytes that a copy cut short or shifted cannot match by chance.
QByteArray patternBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) % 256);
    return bytes;
}

// What the system was asked while store_trace made one entry in folder, as
// strace writes it; empty, with the failure recorded, if it could not run.
QString traceOfOneEntry(const QString &folder)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) {
        QTest::qFail("strace is not installed", __FILE__, __LINE__);
        return {};
    }
    QProcess process;
    // LeakSanitizer cannot run under a tracer; the rest of a sanitized build can.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    process.setProcessEnvironment(environment);
    // Outside the folder, so that the trace shows the folder as the store
    // left it.
    QTemporaryFile traceFile;
    if (!traceFile.open()) {
        QTest::qFail("no file for the trace", __FILE__, __LINE__);
        return {};
    }
    process.start(strace,
                  {QStringLiteral("-qq"), QStringLiteral("-o"), traceFile.fileName(),
                   QStringLiteral(STORE_TRACE), folder});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        QTest::qFail(process.readAllStandardError().constData(), __FILE__, __LINE__);
        return {};
    }
    return QString::fromLocal8Bit(fileContents(traceFile.fileName()));
}

int openDescriptors()
{
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

// Another program: opens each file with flags and takes lock on it (none
// when lock is 0), and holds them until the holder goes.
class LockHolder
{
public:
    LockHolder(const QStringList &names, int flags, int lock)
    {
        int ready[2];
        int release[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        if (::pipe2(release, O_CLOEXEC) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            for (const QString &name : names) {
                const int fd = ::open(QFile::encodeName(name).constData(), flags);
                if (fd < 0 || (lock && ::flock(fd, lock) != 0))
                    ::_exit(1);
            }
            (void)!::write(ready[1], "r", 1);
            char c;
            (void)!::read(release[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char c = 0;
        m_holding = m_pid > 0 && ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
    }
    ~LockHolder()
    {
        if (m_release >= 0)
            ::close(m_release);
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
    }
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;
    [[nodiscard]] bool isHolding() const { return m_holding; }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_holding = false;
};

} // namespace

class TestFileOperations : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void messages_data();
    void messages();
    void stateTable_data();
    void stateTable();
    void failedStartKeepsStateClosed();
    void startFailures_data();
    void startFailures();
    void startHonoursOtherProgramsLocks_data();
    void startHonoursOtherProgramsLocks();
    void shortWriteLeavesWholeRecordsOnly();
    void entryIsOneWriteAndOneSync();
    void copyIsSyncedNamedAndItsFolderSyncedBeforeEmptying();
    void failedEntryIsTakenBack_data();
    void failedEntryIsTakenBack();
    void recordLeftByAFailedCutIsCutBeforeTheRetry();
    void failedReleaseIs1();
    void secondStoreOnTheSameFileIsRefused();
    void startKeepsPreviousContents();
    void startOfEmptyFileLeavesCopyAlone();
    void linkNamedLikeTheCopyIsReplacedNotFollowed();
    void copyKeepsOwnerGroupAndMode_data();
    void copyKeepsOwnerGroupAndMode();
    void startThatCannotKeepACopyFailsAndKeepsTest_data();
    void startThatCannotKeepACopyFailsAndKeepsTest();
    void killedStartLeavesNoPartialFile_data();
    void killedStartLeavesNoPartialFile();
    void startsInARowKeepEveryTest_data();
    void startsInARowKeepEveryTest();
    void backupsAreListedNewestFirst();
    void liveTemporariesStayDeadOnesGo();
    void killedStartLosesNoTest_data();
    void killedStartLosesNoTest();
    void repeatedStartsKeepDescriptorCountFlat();
    void checkResetsResultCode();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFileOperations::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestFileOperations::cleanup()
{
    QDir::setCurrent(QDir::tempPath());
    m_dir.reset();
}

void TestFileOperations::messages_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("2") << 2 << "File not found";
    QTest::newRow("3") << 3 << "Invalid filename";
    QTest::newRow("4") << 4 << "Too many open files";
    QTest::newRow("5") << 5 << "File access denied";
    QTest::newRow("100") << 100 << "Read beyond end of file";
    QTest::newRow("101") << 101 << "Disk full";
    QTest::newRow("106") << 106 << "Invalid numeric input";
    QTest::newRow("1 has no message of its own") << 1 << "I/O error 1";
    QTest::newRow("32, a sharing violation") << 32 << "I/O error 32";
    QTest::newRow("103") << 103 << "I/O error 103";
    QTest::newRow("a native code") << 1006 << "I/O error 1006";
}

void TestFileOperations::messages()
{
    QFETCH(int, code);
    QFETCH(QString, message);

    const EInOutError error(code);
    QCOMPARE(error.ErrorCode, code);
    QCOMPARE(QString::fromStdString(error.what()), message);
}

void TestFileOperations::stateTable_data()
{
    // Each step is an operation and the code it must fail with (0: none).
    // "folder" is no operation: it puts a folder where "test" was, so that
    // the next start fails.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<int>("records");

    QTest::newRow("close before any start is 103") << QStringList {"close"} << QList<int> {103} << -1;
    QTest::newRow("append before any start is 5") << QStringList {"append"} << QList<int> {5} << -1;
    QTest::newRow("start, two appends, close")
        << QStringList {"start", "append", "append", "close"} << QList<int> {0, 0, 0, 0} << 2;
    QTest::newRow("a second start empties the file")
        << QStringList {"start", "append", "append", "start", "append"} << QList<int> {0, 0, 0, 0, 0} << 1;
    QTest::newRow("a second start alone leaves it empty")
        << QStringList {"start", "append", "append", "start"} << QList<int> {0, 0, 0, 0} << 0;
    QTest::newRow("close twice") << QStringList {"start", "close", "close"} << QList<int> {0, 0, 103} << 0;
    QTest::newRow("append after close is 5")
        << QStringList {"start", "append", "close", "append"} << QList<int> {0, 0, 0, 5} << 1;
    QTest::newRow("start after close empties the file")
        << QStringList {"start", "append", "close", "start", "append", "close"}
        << QList<int> {0, 0, 0, 0, 0, 0} << 1;
    QTest::newRow("append after a failed start is 5, not 103")
        << QStringList {"start", "append", "folder", "start", "append", "close"}
        << QList<int> {0, 0, 0, 5, 5, 103} << -1;
}

void TestFileOperations::stateTable()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, codes);
    QFETCH(int, records);

    TTestFile file;
    for (int i = 0; i < steps.size(); ++i) {
        const QString &step = steps.at(i);
        int code = 0;
        if (step == QLatin1String("start")) {
            code = codeOf([&] { startTestFile(file); });
        } else if (step == QLatin1String("append")) {
            code = codeOf([&] { appendEntry(file, entryNumbered(i)); });
        } else if (step == QLatin1String("close")) {
            code = codeOf([&] { closeTestFile(file); });
        } else {
            QVERIFY(QDir().rename(QStringLiteral("test"), QStringLiteral("test.kept")));
            QVERIFY(QDir().mkdir(QStringLiteral("test")));
        }
        QVERIFY2(code == codes.at(i),
                 qPrintable(QStringLiteral("step %1 (%2) gave code %3").arg(i).arg(step).arg(code)));
    }
    if (records >= 0)
        QCOMPARE(QFileInfo(QStringLiteral("test")).size(), qint64(records) * 512);
}

void TestFileOperations::failedStartKeepsStateClosed()
{
    TTestFile file;
    startTestFile(file);
    appendEntry(file, entryNumbered(0));
    QVERIFY(QDir().rename(QStringLiteral("test"), QStringLiteral("test.kept")));
    QVERIFY(QDir().mkdir(QStringLiteral("test")));

    QCOMPARE(codeOf([&] { startTestFile(file); }), 5);
    QVERIFY(!file.isOpen());
    // The file that was open before was not created anew.
    QCOMPARE(fileContents(QStringLiteral("test.kept")), recordNumbered(0));

    QVERIFY(QDir().rmdir(QStringLiteral("test")));
    QCOMPARE(codeOf([&] { startTestFile(file); }), 0);
    appendEntry(file, entryNumbered(1));
    closeTestFile(file);
    QCOMPARE(fileContents(), recordNumbered(1));
}

void TestFileOperations::startFailures_data()
{
    // Each setup runs in an unprivileged child, in a folder of its own.
    QTest::addColumn<std::function<void()>>("setup");
    QTest::addColumn<QString>("expected");

    QTest::newRow("a folder named test")
        << std::function<void()>([] { ::mkdir("test", 0755); }) << "5 File access denied";
    QTest::newRow("a read-only test")
        << std::function<void()>([] { ::close(::open("test", O_CREAT | O_WRONLY, 0444)); })
        << "5 File access denied";
    QTest::newRow("a folder that may not be written")
        << std::function<void()>([] { ::chmod(".", 0555); }) << "5 File access denied";
    QTest::newRow("a working folder that was removed") << std::function<void()>([] {
        ::mkdir("gone", 0700);
        ::chdir("gone");
        ::rmdir("../gone");
    }) << "2 File not found";
    QTest::newRow("a test that links to itself")
        << std::function<void()>([] { ::symlink("test", "test"); }) << "3 Invalid filename";
    QTest::newRow("no descriptor left") << std::function<void()>([] {
        rlimit descriptors {};
        ::getrlimit(RLIMIT_NOFILE, &descriptors);
        descriptors.rlim_cur = 0;
        ::setrlimit(RLIMIT_NOFILE, &descriptors);
    }) << "4 Too many open files";
}

void TestFileOperations::startFailures()
{
    QFETCH(std::function<void()>, setup);
    QFETCH(QString, expected);

    const ChildResult child = ChildProcess::runUnprivileged([&] {
        setup();
        TTestFile file;
        std::string result = codeAndMessage([&] { startTestFile(file); });
        if (file.isOpen())
            result += " (left open)";
        return result;
    });
    QVERIFY(child.exitedNormally);
    QCOMPARE(QString::fromStdString(child.output), expected);
}

void TestFileOperations::startHonoursOtherProgramsLocks_data()
{
    QTest::addColumn<int>("lock");
    QTest::addColumn<int>("code");
    QTest::addColumn<qint64>("sizeAfter");

    QTest::newRow("no lock: emptied") << 0 << 0 << qint64(0);
    QTest::newRow("a shared lock: 32, and the file keeps its bytes") << LOCK_SH << 32 << qint64(1024);
    QTest::newRow("an exclusive lock: 32, and the file keeps its bytes") << LOCK_EX << 32 << qint64(1024);
}

void TestFileOperations::startHonoursOtherProgramsLocks()
{
    QFETCH(int, lock);
    QFETCH(int, code);
    QFETCH(qint64, sizeAfter);

    const QByteArray before = recordNumbered(1) + recordNumbered(2);
    QVERIFY(writeFile(QStringLiteral("test"), before));

    // Another program opens the file for reading and writing and takes its lock.
    const LockHolder holder({QStringLiteral("test")}, O_RDWR, lock);
    QVERIFY(holder.isHolding());

    TTestFile file;
    std::string message;
    const int result = codeOf([&] { startTestFile(file); }, &message);

    QCOMPARE(result, code);
    if (code)
        QCOMPARE(QString::fromStdString(message), QStringLiteral("I/O error %1").arg(code));
    QCOMPARE(file.isOpen(), code == 0);
    QCOMPARE(QFileInfo(QStringLiteral("test")).size(), sizeAfter);
    if (sizeAfter) {
        QCOMPARE(fileContents(), before);
        QVERIFY(!QFileInfo::exists(QStringLiteral("test~")));
    } else {
        QCOMPARE(fileContents(QStringLiteral("test~")), before);
    }
}

void TestFileOperations::shortWriteLeavesWholeRecordsOnly()
{
    // For every file size limit up to past three records: the append that
    // hits the limit fails with "Disk full", the file keeps whole records
    // only, and the same entry goes in once the limit is lifted.
    constexpr int appends = 4;
    for (rlim_t limit = 0; limit < appends * 512; ++limit) {
        // A test left by the last round would need a copy that the limit
        // forbids, and the start would fail.
        QFile::remove(QStringLiteral("test"));
        const ChildResult child = ChildProcess::run([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit fileSize {};
            ::getrlimit(RLIMIT_FSIZE, &fileSize);
            const rlim_t hard = fileSize.rlim_max;
            fileSize.rlim_cur = limit;
            ::setrlimit(RLIMIT_FSIZE, &fileSize);

            TTestFile file;
            startTestFile(file);
            std::string failure = "none";
            for (int i = 0; i < appends; ++i) {
                const std::string result = codeAndMessage([&] { appendEntry(file, entryNumbered(i)); });
                if (result != "0 ") {
                    failure = std::to_string(i) + ' ' + result;
                    fileSize.rlim_cur = hard;
                    ::setrlimit(RLIMIT_FSIZE, &fileSize);
                    appendEntry(file, entryNumbered(i));
                    break;
                }
            }
            closeTestFile(file);
            return failure;
        });
        const int fitting = int(limit / 512);
        QVERIFY2(child.exitedNormally, qPrintable(QStringLiteral("limit %1").arg(limit)));
        QCOMPARE(QString::fromStdString(child.output), QStringLiteral("%1 101 Disk full").arg(fitting));

        QByteArray expected;
        for (int i = 0; i <= fitting; ++i)
            expected += recordNumbered(i);
        QVERIFY2(fileContents() == expected, qPrintable(QStringLiteral("limit %1").arg(limit)));
    }
}

void TestFileOperations::entryIsOneWriteAndOneSync()
{
    REQUIRE_TOOL("strace");
    const QString trace = traceOfOneEntry(m_dir->path());
    QVERIFY(!trace.isEmpty());
    const qsizetype begin = trace.indexOf(QLatin1String("access(\"entry-begins\""));
    const qsizetype end = trace.indexOf(QLatin1String("access(\"entry-ends\""));
    QVERIFY2(begin >= 0 && end > begin, qPrintable(trace));
    QStringList calls = trace.mid(begin, end - begin).split(u'\n', Qt::SkipEmptyParts);
    calls.removeFirst();
    QCOMPARE(calls.size(), 2);
    const QRegularExpression write(QStringLiteral("^write\\((\\d+), .*, 512\\) += 512$"));
    const QRegularExpression sync(QStringLiteral("^fdatasync\\((\\d+)\\) += 0$"));
    const QRegularExpressionMatch wrote = write.match(calls.at(0));
    const QRegularExpressionMatch synced = sync.match(calls.at(1));
    QVERIFY2(wrote.hasMatch(), qPrintable(calls.at(0)));
    QVERIFY2(synced.hasMatch(), qPrintable(calls.at(1)));
    QCOMPARE(synced.captured(1), wrote.captured(1));

    // The start before it made the new, empty file durable, and the
    // folder's entry for it.
    const QString fd = wrote.captured(1);
    const QString start = trace.left(begin);
    const qsizetype emptied
        = start.indexOf(QRegularExpression(QStringLiteral("ftruncate\\(%1, 0\\) += 0").arg(fd)));
    QVERIFY2(emptied >= 0, qPrintable(start));
    QVERIFY2(start.indexOf(QRegularExpression(QStringLiteral("fdatasync\\(%1\\) += 0").arg(fd)), emptied)
                 > emptied,
             qPrintable(start));
    const QRegularExpressionMatch folder
        = QRegularExpression(QStringLiteral("openat\\(AT_FDCWD, \"\\.\", [^)]*O_DIRECTORY[^)]*\\) += (\\d+)"))
              .match(start, emptied);
    QVERIFY2(folder.hasMatch(), qPrintable(start));
    QVERIFY2(start.contains(QRegularExpression(QStringLiteral("fsync\\(%1\\) += 0").arg(folder.captured(1)))),
             qPrintable(start));
}

void TestFileOperations::copyIsSyncedNamedAndItsFolderSyncedBeforeEmptying()
{
    REQUIRE_TOOL("strace");
    QVERIFY(QDir().mkdir(QStringLiteral("folder")));
    QVERIFY(writeFile(QStringLiteral("folder/test"), recordNumbered(1)));
    QVERIFY(QFile::setPermissions(QStringLiteral("folder/test"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QString trace = traceOfOneEntry(m_dir->filePath(QStringLiteral("folder")));
    QVERIFY(!trace.isEmpty());
    const QString start = trace.left(trace.indexOf(QLatin1String("access(\"entry-begins\"")));

    // The copy gets test's mode and is synced before it has a name; the
    // name goes in by a rename over test~, and the folder is synced after
    // it; only then is test emptied.
    const auto at = [&](const QString &pattern, qsizetype from) {
        return QRegularExpression(pattern).match(start, from);
    };
    const QRegularExpressionMatch copy
        = at(QStringLiteral("openat\\(AT_FDCWD, \"\\.\", [^)]*O_TMPFILE[^)]*\\) += (\\d+)"), 0);
    QVERIFY2(copy.hasMatch(), qPrintable(start));
    const QString fd = copy.captured(1);
    const QRegularExpressionMatch mode
        = at(QStringLiteral("fchmod\\(%1, 0640\\) += 0").arg(fd), copy.capturedEnd());
    QVERIFY2(mode.hasMatch(), qPrintable(start));
    const QRegularExpressionMatch sync = at(QStringLiteral("fsync\\(%1\\) += 0").arg(fd), mode.capturedEnd());
    QVERIFY2(sync.hasMatch(), qPrintable(start));
    const QRegularExpressionMatch named = at(
        QStringLiteral("rename(at2?)?\\([^\\n]*\"test~\\.[0-9a-f]{16}\", [^\\n]*\"test~\"[^\\n]*\\) += 0"),
        sync.capturedEnd());
    QVERIFY2(named.hasMatch(), qPrintable(start));
    const QRegularExpressionMatch folder
        = at(QStringLiteral("openat\\(AT_FDCWD, \"\\.\", [^)]*O_DIRECTORY[^)]*\\) += (\\d+)"),
             named.capturedEnd());
    QVERIFY2(folder.hasMatch(), qPrintable(start));
    const QRegularExpressionMatch folderSynced
        = at(QStringLiteral("\\nfsync\\(%1\\) += 0").arg(folder.captured(1)), folder.capturedEnd());
    QVERIFY2(folderSynced.hasMatch(), qPrintable(start));
    QVERIFY2(at(QStringLiteral("ftruncate\\(\\d+, 0\\) += 0"), 0).capturedStart()
                 > folderSynced.capturedEnd(),
             qPrintable(start));
}

void TestFileOperations::failedEntryIsTakenBack_data()
{
    QTest::addColumn<QByteArray>("operation");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("expected");

    QTest::newRow("a sync with EIO is a failed device: its own code")
        << QByteArray("fsync") << EIO << "1005 I/O error 1005";
    QTest::newRow("a sync with ENOSPC at write-back is a full disk")
        << QByteArray("fsync") << ENOSPC << "101 Disk full";
    QTest::newRow("a write with EIO is a failed device too, not a full disk")
        << QByteArray("write") << EIO << "1005 I/O error 1005";
    QTest::newRow("a write with ENOSPC is a full disk") << QByteArray("write") << ENOSPC << "101 Disk full";
}

void TestFileOperations::failedEntryIsTakenBack()
{
    QFETCH(QByteArray, operation);
    QFETCH(int, error);
    QFETCH(QString, expected);
    REQUIRE_MOUNT(QStringLiteral("fuse"));

    MOUNT_OR_FAIL(mount, m_dir->filePath(QStringLiteral("mnt")), QStringLiteral("fuse"));
    TTestFile file;
    startTestFile(file);
    appendEntry(file, entryNumbered(0));
    QVERIFY(mount.fuse()->setFault(operation.constData(), error));

    QCOMPARE(QString::fromStdString(codeAndMessage([&] { appendEntry(file, entryNumbered(1)); })), expected);
    QCOMPARE(fileContents(), recordNumbered(0));

    // Once the device is back, the same entry goes in, right behind.
    QVERIFY(mount.fuse()->setFault(operation.constData(), 0));
    appendEntry(file, entryNumbered(1));
    closeTestFile(file);
    QCOMPARE(fileContents(), recordNumbered(0) + recordNumbered(1));
}

void TestFileOperations::recordLeftByAFailedCutIsCutBeforeTheRetry()
{
    REQUIRE_MOUNT(QStringLiteral("fuse"));
    MOUNT_OR_FAIL(mount, m_dir->filePath(QStringLiteral("mnt")), QStringLiteral("fuse"));
    TTestFile file;
    startTestFile(file);
    appendEntry(file, entryNumbered(0));
    QVERIFY(mount.fuse()->setFault("fsync", EIO));
    QVERIFY(mount.fuse()->setFault("truncate", EIO));

    // The record could be neither synced nor taken back: it is still there.
    QCOMPARE(codeOf([&] { appendEntry(file, entryNumbered(1)); }), 1005);
    QCOMPARE(fileContents(), recordNumbered(0) + recordNumbered(1));

    // While it cannot be cut, nothing more goes in, and the cut's failure
    // is the one shown.
    QVERIFY(mount.fuse()->setFault("fsync", 0));
    QVERIFY(mount.fuse()->setFault("truncate", ENOSPC));
    QCOMPARE(QString::fromStdString(codeAndMessage([&] { appendEntry(file, entryNumbered(1)); })),
             QStringLiteral("101 Disk full"));
    QCOMPARE(fileContents(), recordNumbered(0) + recordNumbered(1));

    QVERIFY(mount.fuse()->setFault("truncate", 0));
    appendEntry(file, entryNumbered(1));
    appendEntry(file, entryNumbered(2));
    closeTestFile(file);
    QCOMPARE(fileContents(), recordNumbered(0) + recordNumbered(1) + recordNumbered(2));
}

void TestFileOperations::failedReleaseIs1()
{
    REQUIRE_MOUNT(QStringLiteral("fuse"));
    MOUNT_OR_FAIL(mount, m_dir->filePath(QStringLiteral("mnt")), QStringLiteral("fuse"));
    TTestFile file;
    startTestFile(file);
    appendEntry(file, entryNumbered(0));
    QVERIFY(mount.fuse()->setFault("flush", EIO));

    std::string message;
    QCOMPARE(codeOf([&] { closeTestFile(file); }, &message), 1);
    QCOMPARE(QString::fromStdString(message), QStringLiteral("I/O error 1"));
    // The handle is gone all the same: a second close is 103.
    QVERIFY(!file.isOpen());
    QCOMPARE(codeOf([&] { closeTestFile(file); }), 103);
    QCOMPARE(fileContents(), recordNumbered(0));
}

void TestFileOperations::secondStoreOnTheSameFileIsRefused()
{
    // Two windows started in one folder.
    TTestFile first;
    startTestFile(first);
    appendEntry(first, entryNumbered(0));
    appendEntry(first, entryNumbered(1));

    TTestFile second;
    std::string message;
    QCOMPARE(codeOf([&] { startTestFile(second); }, &message), 32);
    QCOMPARE(QString::fromStdString(message), QStringLiteral("I/O error 32"));
    QVERIFY(!second.isOpen());
    // The first window's entries are all there, and its next one follows
    // them without a gap.
    appendEntry(first, entryNumbered(2));
    QCOMPARE(fileContents(), recordNumbered(0) + recordNumbered(1) + recordNumbered(2));
    QCOMPARE(folderEntries(), QStringList {"test"});

    // Once the first is closed, the second may start.
    closeTestFile(first);
    startTestFile(second);
    QCOMPARE(QFileInfo(QStringLiteral("test")).size(), 0);
    QCOMPARE(fileContents(QStringLiteral("test~")),
             recordNumbered(0) + recordNumbered(1) + recordNumbered(2));
}

void TestFileOperations::startKeepsPreviousContents()
{
    const QByteArray before = recordNumbered(1) + recordNumbered(2);
    QVERIFY(writeFile(QStringLiteral("test"), before));
    QVERIFY(writeFile(QStringLiteral("test~"), "an older copy"));
    const ino_t inode = inodeOf("test");

    TTestFile file;
    startTestFile(file);

    QCOMPARE(fileContents(QStringLiteral("test~")), before);
    // The copy it replaced is kept too, under the next number.
    QCOMPARE(fileContents(QStringLiteral("test.~1~")), QByteArray("an older copy"));
    QCOMPARE(QFileInfo(QStringLiteral("test")).size(), 0);
    // Emptied in place, not replaced: other programs keep the same file.
    QCOMPARE(inodeOf("test"), inode);
    QCOMPARE(folderEntries(), (QStringList {"test", "test.~1~", "test~"}));
    appendEntry(file, entryNumbered(3));
    QCOMPARE(fileContents(), recordNumbered(3));
}

void TestFileOperations::startOfEmptyFileLeavesCopyAlone()
{
    QVERIFY(writeFile(QStringLiteral("test~"), "the copy of the last test"));
    TTestFile file;
    startTestFile(file);
    startTestFile(file);
    QCOMPARE(fileContents(QStringLiteral("test~")), QByteArray("the copy of the last test"));
}

void TestFileOperations::linkNamedLikeTheCopyIsReplacedNotFollowed()
{
    QVERIFY(writeFile(QStringLiteral("elsewhere"), "a file of the user's"));
    QCOMPARE(::symlink("elsewhere", "test~"), 0);
    QVERIFY(writeFile(QStringLiteral("test"), recordNumbered(1)));

    TTestFile file;
    startTestFile(file);

    QVERIFY(!QFileInfo(QStringLiteral("test~")).isSymLink());
    QCOMPARE(fileContents(QStringLiteral("test~")), recordNumbered(1));
    QCOMPARE(fileContents(QStringLiteral("elsewhere")), QByteArray("a file of the user's"));
    QCOMPARE(folderEntries(), (QStringList {"elsewhere", "test", "test~"}));
}

void TestFileOperations::copyKeepsOwnerGroupAndMode_data()
{
    QTest::addColumn<QString>("fs");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("copyMode");

    for (const char *fs : {"tmpfs", "fuse"}) {
        QTest::addRow("%s: 0640 of another user", fs) << QString::fromLatin1(fs) << 0640 << 0640;
        QTest::addRow("%s: 0604 of another user", fs) << QString::fromLatin1(fs) << 0604 << 0604;
        QTest::addRow("%s: set-user-id and set-group-id are not copied", fs)
            << QString::fromLatin1(fs) << 06755 << 0755;
    }
}

void TestFileOperations::copyKeepsOwnerGroupAndMode()
{
    QFETCH(QString, fs);
    QFETCH(int, mode);
    QFETCH(int, copyMode);
    // Giving the file to another user needs root on either file system.
    REQUIRE_ROOT();
    REQUIRE_MOUNT(fs);

    MOUNT_OR_FAIL(mount, m_dir->filePath(QStringLiteral("mnt")), fs);
    QVERIFY(writeFile(QStringLiteral("test"), recordNumbered(1)));
    QCOMPARE(::chown("test", 1234, 2345), 0);
    QCOMPARE(::chmod("test", mode_t(mode)), 0);

    TTestFile file;
    startTestFile(file);

    struct stat copy
    {
    };
    QCOMPARE(::stat("test~", &copy), 0);
    QCOMPARE(copy.st_uid, uid_t(1234));
    QCOMPARE(copy.st_gid, gid_t(2345));
    QCOMPARE(int(copy.st_mode & 07777), copyMode);
    QCOMPARE(fileContents(QStringLiteral("test~")), recordNumbered(1));
}

void TestFileOperations::startThatCannotKeepACopyFailsAndKeepsTest_data()
{
    // Each setup runs in the mounted folder, where "test" holds 40 KiB and
    // "test~" an older copy; the start then runs as root or as "nobody".
    QTest::addColumn<QString>("fs");
    QTest::addColumn<QByteArray>("size");
    QTest::addColumn<std::function<bool()>>("setup");
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<rlim_t>("sizeLimit");
    QTest::addColumn<bool>("unprivileged");
    QTest::addColumn<QString>("expected");

    const std::function<bool()> none = [] { return true; };
    const auto folder
        = std::function<bool()>([] { return ::unlink("test~") == 0 && ::mkdir("test~", 0755) == 0; });
    for (const char *fs : {"tmpfs", "fuse"}) {
        QTest::addRow("%s: a folder test~", fs)
            << QString::fromLatin1(fs) << QByteArray("16m") << folder << QByteArray() << rlim_t(0) << false
            << "5 File access denied";
        QTest::addRow("%s: a file size limit below the test's size", fs)
            << QString::fromLatin1(fs) << QByteArray("16m") << none << QByteArray() << rlim_t(16 * 1024)
            << false << "101 Disk full";
    }
    QTest::newRow("tmpfs: another user's test~ in a sticky folder")
        << QStringLiteral("tmpfs") << QByteArray("16m") << std::function<bool()>([] {
               return ::chmod(".", 01777) == 0 && ::chown("test~", 1234, 1234) == 0
                   && ::chown("test", ChildProcess::NobodyId, ChildProcess::NobodyId) == 0;
           })
        << QByteArray() << rlim_t(0) << true << "5 File access denied";
    QTest::newRow("tmpfs: an immutable test~")
        << QStringLiteral("tmpfs") << QByteArray("16m") << std::function<bool()>([] {
               const int fd = ::open("test~", O_RDONLY | O_CLOEXEC);
               int flags = 0;
               const bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
                   && (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
               ::close(fd);
               return ok;
           })
        << QByteArray() << rlim_t(0) << false << "5 File access denied";
    QTest::newRow("tmpfs: a file system that fills up during the copy")
        << QStringLiteral("tmpfs") << QByteArray("64k") << none << QByteArray() << rlim_t(0) << false
        << "101 Disk full";
    const auto fault = [&](const char *name, const char *operation, const char *expected) {
        QTest::newRow(name) << QStringLiteral("fuse") << QByteArray() << none << QByteArray(operation)
                            << rlim_t(0) << false << QString::fromLatin1(expected);
    };
    fault("fuse: a create that fails with EACCES", "create", "5 File access denied");
    fault("fuse: a write that fails with EIO", "write", "1005 I/O error 1005");
    fault("fuse: an fsync that fails with EIO", "fsync", "1005 I/O error 1005");
    fault("fuse: a close that fails with EIO", "flush", "1005 I/O error 1005");
    fault("fuse: a rename that fails with EIO", "rename", "1005 I/O error 1005");
}

void TestFileOperations::startThatCannotKeepACopyFailsAndKeepsTest()
{
    QFETCH(QString, fs);
    QFETCH(QByteArray, size);
    QFETCH(std::function<bool()>, setup);
    QFETCH(QByteArray, fault);
    QFETCH(rlim_t, sizeLimit);
    QFETCH(bool, unprivileged);
    QFETCH(QString, expected);
    REQUIRE_MOUNT(fs);

    MOUNT_OR_FAIL(mount, m_dir->filePath(QStringLiteral("mnt")), fs, size.constData());
    const QByteArray before = patternBytes(40 * 1024);
    QVERIFY(writeFile(QStringLiteral("test"), before));
    QVERIFY(writeFile(QStringLiteral("test~"), "an older copy"));
    QVERIFY(setup());
    if (!fault.isEmpty())
        QVERIFY(mount.fuse()->setFault(fault.constData(), fault == "create" ? EACCES : EIO));
    const QStringList entries = folderEntries();
    const QByteArray olderCopy = fileContents(QStringLiteral("test~"));

    const auto start = [] {
        TTestFile file;
        std::string result = codeAndMessage([&] { startTestFile(file); });
        if (file.isOpen())
            result += " (left open)";
        return result;
    };
    std::string result;
    if (unprivileged) {
        // The child must reach the mounted folder.
        QCOMPARE(::chmod(QFile::encodeName(m_dir->path()).constData(), 0711), 0);
        const ChildResult child = ChildProcess::run(
            [&] { return ChildProcess::dropRoot() ? start() : std::string("still root"); });
        QVERIFY(child.exitedNormally);
        result = child.output;
    } else {
        TestSupport::FileSizeLimit limit(sizeLimit ? sizeLimit : RLIM_INFINITY);
        QVERIFY(limit.isSet());
        result = start();
    }

    QCOMPARE(QString::fromStdString(result), expected);
    QCOMPARE(fileContents(), before);
    QCOMPARE(folderEntries(), entries);
    QCOMPARE(fileContents(QStringLiteral("test~")), olderCopy);
}

void TestFileOperations::killedStartLeavesNoPartialFile_data()
{
    QTest::addColumn<QString>("fs");
    QTest::addColumn<qsizetype>("size");

    QTest::newRow("tmpfs: killed once the unnamed copy's first write is seen")
        << QStringLiteral("tmpfs") << qsizetype(256 << 20);
    QTest::newRow("fuse: killed while the file system holds the copy's fsync")
        << QStringLiteral("fuse") << qsizetype(8 << 20);
}

void TestFileOperations::killedStartLeavesNoPartialFile()
{
    QFETCH(QString, fs);
    QFETCH(qsizetype, size);
    REQUIRE_MOUNT(fs);

    MOUNT_OR_FAIL(mount, m_dir->filePath(QStringLiteral("mnt")), fs, "600m");
    const QByteArray before = patternBytes(size);
    QVERIFY(writeFile(QStringLiteral("test"), before));
    QVERIFY(writeFile(QStringLiteral("test~"), "an older copy"));
    const QString signal = m_dir->filePath(QStringLiteral("sync"));
    if (mount.fuse())
        QVERIFY(mount.fuse()->holdNextSync(signal));

    const pid_t child = ::fork();
    if (child == 0) {
        TTestFile file;
        ::_exit(codeOf([&] { startTestFile(file); }) == 0 ? 0 : 1);
    }
    QVERIFY(child > 0);
    bool reaped = false;
    const auto reap = qScopeGuard([&] {
        QFile(signal + QStringLiteral(".release")).open(QIODevice::WriteOnly);
        if (!reaped && ::kill(child, SIGKILL) == 0)
            ::waitpid(child, nullptr, 0);
    });

    bool seen = false;
    QElapsedTimer waited;
    waited.start();
    if (mount.fuse()) {
        while (!seen && waited.elapsed() < 20000) {
            seen = QFileInfo::exists(signal + QStringLiteral(".held"));
            QTest::qWait(5);
        }
        QVERIFY2(seen, "the copy's fsync was never held");
    } else {
        // The unnamed file shows in /proc as "FOLDER/#INODE (deleted)"; its
        // position moves with the first write.
        const QByteArray unnamed = QFile::encodeName(QDir::currentPath()) + "/#";
        const QString fds = QStringLiteral("/proc/%1/fd").arg(child);
        qint64 position = 0;
        while (!seen && waited.elapsed() < 20000) {
            for (const QString &fd : QDir(fds).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
                char target[4096];
                const ssize_t length
                    = ::readlink(QFile::encodeName(fds + u'/' + fd).constData(), target, sizeof target);
                if (length <= 0 || !QByteArray(target, length).startsWith(unnamed))
                    continue;
                QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(child).arg(fd));
                if (!info.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray line = info.readLine();
                position = line.startsWith("pos:") ? line.mid(4).trimmed().toLongLong() : 0;
                if (position > 0) {
                    seen = true;
                    break;
                }
            }
        }
        QVERIFY2(seen, "the copy's first write was never seen");
        QVERIFY2(position < size, "the copy was whole before the kill");
    }
    QCOMPARE(::kill(child, SIGKILL), 0);
    QVERIFY(QFile(signal + QStringLiteral(".release")).open(QIODevice::WriteOnly));
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    reaped = true;
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    QCOMPARE(fileContents(), before);
    QCOMPARE(fileContents(QStringLiteral("test~")), QByteArray("an older copy"));
    QStringList entries = folderEntries();
    if (mount.fuse()) {
        // A file system without unnamed files needs a name for the copy
        // while it is made, and SIGKILL gives no time to remove it: a
        // random name, which no later start can collide with.
        QCOMPARE(entries.size(), 3);
        QVERIFY2(QRegularExpression(QStringLiteral("^test~\\.[0-9a-f]{16}\\.[0-9a-f]{16}$"))
                     .match(entries.at(2))
                     .hasMatch(),
                 qPrintable(entries.join(u' ')));
        entries.removeLast();
    }
    QCOMPARE(entries, (QStringList {"test", "test~"}));

    // The next start keeps the test whole, and removes what the dead one left.
    TTestFile file;
    startTestFile(file);
    QCOMPARE(fileContents(QStringLiteral("test~")), before);
    QCOMPARE(fileContents(QStringLiteral("test.~1~")), QByteArray("an older copy"));
    QCOMPARE(folderEntries(), (QStringList {"test", "test.~1~", "test~"}));
}

void TestFileOperations::startsInARowKeepEveryTest_data()
{
    QTest::addColumn<QString>("fs");
    QTest::newRow("tmpfs (hard links, unnamed files)") << QStringLiteral("tmpfs");
    QTest::newRow("fuse (neither)") << QStringLiteral("fuse");
}

void TestFileOperations::startsInARowKeepEveryTest()
{
    QFETCH(QString, fs);
    REQUIRE_MOUNT(fs);
    MOUNT_OR_FAIL(mount, m_dir->filePath(QStringLiteral("mnt")), fs);
    QByteArray seven;
    for (int n = 0; n < 7; ++n)
        seven += recordNumbered(n);
    QVERIFY(writeFile(QStringLiteral("test"), seven));

    // Start, one pair, close, start: the seven questions are not lost.
    TTestFile file;
    startTestFile(file);
    appendEntry(file, entryNumbered(1));
    closeTestFile(file);
    startTestFile(file);
    QCOMPARE(fileContents(QStringLiteral("test~")), recordNumbered(1));
    QCOMPARE(fileContents(QStringLiteral("test.~1~")), seven);

    appendEntry(file, entryNumbered(2));
    closeTestFile(file);
    startTestFile(file);
    // An empty test has nothing to keep.
    closeTestFile(file);
    startTestFile(file);
    closeTestFile(file);
    QCOMPARE(fileContents(QStringLiteral("test~")), recordNumbered(2));
    QCOMPARE(fileContents(QStringLiteral("test.~2~")), recordNumbered(1));
    QCOMPARE(fileContents(QStringLiteral("test.~1~")), seven);
    QCOMPARE(folderEntries(), (QStringList {"test", "test.~1~", "test.~2~", "test~"}));

    QStringList listed;
    for (const TBackup &backup : listBackups("test"))
        listed += QStringLiteral("%1 %2 %3")
                      .arg(QString::fromStdString(backup.Path))
                      .arg(backup.Number)
                      .arg(backup.Size);
    QCOMPARE(listed, (QStringList {"test~ 0 512", "test.~2~ 2 512", "test.~1~ 1 3584"}));
}

void TestFileOperations::backupsAreListedNewestFirst()
{
    // Named as cp --backup=numbered names them, and things that only look so.
    const QList<QPair<QString, QByteArray>> files = {
        {"test~", "abc"},    {"test.~1~", "1"},        {"test.~10~", "0123456789"},
        {"test.~2~", "22"},  {"test.~01~", "leading"}, {"test.~x~", "letter"},
        {"test.~~", "none"}, {"other.~4~", "other"},   {"test.~5~.tmp", "tmp"},
    };
    for (const auto &[name, bytes] : files)
        QVERIFY(writeFile(name, bytes));
    QVERIFY(QDir().mkdir(QStringLiteral("test.~3~")));
    QCOMPARE(::symlink("test.~1~", "test.~7~"), 0);
    // Times that do not follow the numbers: the listing shows each file's own.
    const QList<QPair<const char *, time_t>> times
        = {{"test~", 4000}, {"test.~10~", 1000}, {"test.~2~", 3000}, {"test.~1~", 2000}};
    for (const auto &[name, seconds] : times) {
        const timespec both[2] = {{seconds, 0}, {seconds, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, name, both, AT_SYMLINK_NOFOLLOW), 0);
    }

    QStringList listed;
    for (const TBackup &backup : listBackups("test"))
        listed += QStringLiteral("%1 %2 %3 %4")
                      .arg(QString::fromStdString(backup.Path))
                      .arg(backup.Number)
                      .arg(backup.Size)
                      .arg(backup.Modified.tv_sec);
    QCOMPARE(
        listed,
        (QStringList {"test~ 0 3 4000", "test.~10~ 10 10 1000", "test.~2~ 2 2 3000", "test.~1~ 1 1 2000"}));
    const std::vector<TBackup> elsewhere
        = listBackups(QFile::encodeName(m_dir->filePath("test")).toStdString());
    QVERIFY(!elsewhere.empty());
    QCOMPARE(QString::fromStdString(elsewhere.front().Path), m_dir->filePath(QStringLiteral("test~")));

    // A test with the bytes of test~ replaces it without a number.
    QVERIFY(writeFile(QStringLiteral("test"), "abc"));
    TTestFile file;
    startTestFile(file);
    closeTestFile(file);
    QVERIFY(!QFileInfo::exists(QStringLiteral("test.~11~")));
    QCOMPARE(fileContents(QStringLiteral("test~")), QByteArray("abc"));
    // Another one gets the highest number there plus one.
    QVERIFY(writeFile(QStringLiteral("test"), "new"));
    startTestFile(file);
    QCOMPARE(fileContents(QStringLiteral("test~")), QByteArray("new"));
    QCOMPARE(fileContents(QStringLiteral("test.~11~")), QByteArray("abc"));
}

void TestFileOperations::liveTemporariesStayDeadOnesGo()
{
    // Names as a save or start gives them; "live" ones are held locked by
    // another process, as a run that is still going holds its own.
    const QByteArray old = recordNumbered(1);
    QVERIFY(writeFile(QStringLiteral("test"), old));
    QVERIFY(writeFile(QStringLiteral("test~"), recordNumbered(0)));
    const QStringList live
        = {"test.0123456789abcdef", "test~.0123456789abcdef.fedcba9876543210", "test~.1111111111111111"};
    const QStringList dead = {"test.fedcba9876543210", "test~.2222222222222222.3333333333333333"};
    for (const QString &name : live + dead)
        QVERIFY(writeFile(name, "contents of a run"));
    // A dead old version that holds what test holds is only a second copy.
    QVERIFY(writeFile(QStringLiteral("test~.4444444444444444"), old));
    // Not names the store gives.
    const QStringList others
        = {"test.0123456789ABCDEF", "test.0123", "test~.x123456789abcdef", "other.0123456789abcdef"};
    for (const QString &name : others)
        QVERIFY(writeFile(name, "someone else's"));

    const LockHolder holder(live, O_RDONLY, LOCK_EX);
    QVERIFY(holder.isHolding());

    TTestFile file;
    startTestFile(file);
    closeTestFile(file);

    const QStringList entries = folderEntries();
    for (const QString &name : live + others)
        QVERIFY2(entries.contains(name), qPrintable(name));
    for (const QString &name : dead)
        QVERIFY2(!entries.contains(name), qPrintable(name));
    QVERIFY(!entries.contains(QStringLiteral("test~.4444444444444444")));
    QCOMPARE(fileContents(QStringLiteral("test~")), old);
    QCOMPARE(fileContents(QStringLiteral("test.~1~")), recordNumbered(0));
    QCOMPARE(entries.size(), live.size() + others.size() + 3);
}

void TestFileOperations::killedStartLosesNoTest_data()
{
    QTest::addColumn<QString>("fs");
    QTest::newRow("tmpfs") << QStringLiteral("tmpfs");
    QTest::newRow("fuse") << QStringLiteral("fuse");
}

void TestFileOperations::killedStartLosesNoTest()
{
    // A start killed before each call that names, removes, syncs or empties
    // a file; then a start, an entry and a close, as the next session does.
    QFETCH(QString, fs);
    REQUIRE_MOUNT(fs);
    MOUNT_OR_FAIL(mount, m_dir->filePath(QStringLiteral("mnt")), fs);
    const QByteArray older = recordNumbered(0);
    const QByteArray old = patternBytes(40 * 1024);
    const QRegularExpression numbered(QStringLiteral("^test\\.~[1-9][0-9]*~$"));
    for (int point = 1;; ++point) {
        for (const QString &entry : folderEntries())
            QVERIFY(QFile::remove(entry));
        QVERIFY(writeFile(QStringLiteral("test"), old));
        QVERIFY(writeFile(QStringLiteral("test~"), older));

        const SyscallGate::Outcome outcome = SyscallGate::run(
            SyscallGate::storeCalls(),
            [] {
                TTestFile file;
                return codeOf([&] { startTestFile(file); }) == 0 ? 0 : 1;
            },
            [&](int, int count) { return count < point; });
        QVERIFY2(outcome.Failure.empty(), outcome.Failure.c_str());
        if (!outcome.Killed) {
            QCOMPARE(outcome.ExitCode, 0);
            QVERIFY2(point > 5, "the start made too few calls to be stopped at");
            break;
        }
        const QString where = QStringLiteral("killed before call %1").arg(point);
        const QByteArray left = fileContents();
        QVERIFY2(left == old || left.isEmpty(), qPrintable(where));

        TTestFile file;
        startTestFile(file);
        appendEntry(file, entryNumbered(5));
        closeTestFile(file);
        QCOMPARE(fileContents(), recordNumbered(5));
        QList<QByteArray> kept;
        for (const QString &entry : folderEntries()) {
            // libfuse's own name for a file removed while still open somewhere:
            // not one the store gives.
            if (entry.startsWith(QLatin1String(".fuse_hidden")))
                continue;
            QVERIFY2(entry == QLatin1String("test") || entry == QLatin1String("test~")
                         || numbered.match(entry).hasMatch(),
                     qPrintable(where + QStringLiteral(": ") + folderEntries().join(u' ')));
            if (entry != QLatin1String("test"))
                kept += fileContents(entry);
        }
        QVERIFY2(kept.contains(old) && kept.contains(older), qPrintable(where));
    }
}

void TestFileOperations::repeatedStartsKeepDescriptorCountFlat()
{
    TTestFile file;
    startTestFile(file);
    const int descriptors = openDescriptors();
    // Each start keeps a copy of a file that holds an entry.
    for (int i = 0; i < 1000; ++i) {
        startTestFile(file);
        appendEntry(file, entryNumbered(i % 8));
    }
    QCOMPARE(openDescriptors(), descriptors);
    startTestFile(file);
    appendEntry(file, entryNumbered(0));
    closeTestFile(file);
    QCOMPARE(fileContents(), recordNumbered(0));
    QCOMPARE(fileContents(QStringLiteral("test~")), recordNumbered(999 % 8));
}

void TestFileOperations::checkResetsResultCode()
{
    TTestFile file;
    file.close();
    QCOMPARE(codeOf(checkIOResult), 103);
    QCOMPARE(codeOf(checkIOResult), 0);
    file.write(entryNumbered(0));
    QCOMPARE(ioResult(), 5);
    QCOMPARE(ioResult(), 0);
}

QTEST_GUILESS_MAIN(TestFileOperations)
#include "tst_testfile.moc"
