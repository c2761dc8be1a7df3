#include "ChildProcess.h"
#include "InOutError.h"
#include "TestFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>

using TestSupport::fileContents;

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

TTestEntry entryNumbered(int n)
{
    TTestEntry entry {};
    const std::string question = "question " + std::to_string(n);
    storeText(entry.Question, question);
    storeText(entry.Answer, std::string(std::size_t(n + 1), char('A' + n)));
    return entry;
}

QByteArray bytesOf(const TTestEntry &entry)
{
    return QByteArray(reinterpret_cast<const char *>(&entry), sizeof entry);
}

void writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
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

// The fault-making file system, mounted on a folder for one test.
class FaultFs
{
public:
    explicit FaultFs(const QString &mountPoint)
        : m_mountPoint(mountPoint)
    {
        QDir().mkpath(mountPoint);
        m_process.start(QStringLiteral(FAULTFS), {QStringLiteral("-f"), QStringLiteral("-s"), mountPoint});
        for (int i = 0; i < 500 && !mounted(); ++i)
            QTest::qWait(10);
    }
    ~FaultFs()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000) || mounted())
            ::umount2(m_mountPoint.toLocal8Bit().constData(), MNT_DETACH);
        m_process.waitForFinished(5000);
    }
    [[nodiscard]] bool mounted() const
    {
        struct stat inside
        {
        }, outside {};
        return ::stat(m_mountPoint.toLocal8Bit().constData(), &inside) == 0
            && ::stat(QFileInfo(m_mountPoint).absolutePath().toLocal8Bit().constData(), &outside) == 0
            && inside.st_dev != outside.st_dev;
    }

private:
    QString m_mountPoint;
    QProcess m_process;
};

int openDescriptors()
{
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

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
    void failedSyncTakesRecordBack_data();
    void failedSyncTakesRecordBack();
    void startKeepsPreviousContents();
    void startOfEmptyFileLeavesCopyAlone();
    void copyThatCannotBeMadeDoesNotStopStart_data();
    void copyThatCannotBeMadeDoesNotStopStart();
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
    QCOMPARE(fileContents(QStringLiteral("test.kept")), bytesOf(entryNumbered(0)));

    QVERIFY(QDir().rmdir(QStringLiteral("test")));
    QCOMPARE(codeOf([&] { startTestFile(file); }), 0);
    appendEntry(file, entryNumbered(1));
    closeTestFile(file);
    QCOMPARE(fileContents(), bytesOf(entryNumbered(1)));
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
    QTest::newRow("a shared lock: emptied") << LOCK_SH << 0 << qint64(0);
    QTest::newRow("an exclusive lock: 32, and the file keeps its bytes") << LOCK_EX << 32 << qint64(1024);
}

void TestFileOperations::startHonoursOtherProgramsLocks()
{
    QFETCH(int, lock);
    QFETCH(int, code);
    QFETCH(qint64, sizeAfter);

    const QByteArray before = bytesOf(entryNumbered(1)) + bytesOf(entryNumbered(2));
    {
        QFile test(QStringLiteral("test"));
        QVERIFY(test.open(QIODevice::WriteOnly));
        QCOMPARE(test.write(before), before.size());
    }

    // Another program opens the file for reading and writing, takes its lock
    // and holds it until its pipe is closed.
    int ready[2];
    int release[2];
    QCOMPARE(::pipe2(ready, O_CLOEXEC), 0);
    QCOMPARE(::pipe2(release, O_CLOEXEC), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        const int fd = ::open("test", O_RDWR);
        if (fd < 0 || (lock && ::flock(fd, lock) != 0))
            ::_exit(1);
        ::write(ready[1], "r", 1);
        char c;
        ::read(release[0], &c, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    const auto stopHolder = qScopeGuard([&] {
        ::close(release[1]);
        ::close(ready[0]);
        ::waitpid(holder, nullptr, 0);
    });
    char c = 0;
    QCOMPARE(::read(ready[0], &c, 1), ssize_t(1));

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
            expected += bytesOf(entryNumbered(i));
        QVERIFY2(fileContents() == expected, qPrintable(QStringLiteral("limit %1").arg(limit)));
    }
}

void TestFileOperations::entryIsOneWriteAndOneSync()
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    QVERIFY2(!strace.isEmpty(), "strace is not installed");
    QProcess process;
    // LeakSanitizer cannot run under a tracer; the rest of a sanitized build can.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    process.setProcessEnvironment(environment);
    process.start(strace,
                  {QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("trace"),
                   QStringLiteral(STORE_TRACE), m_dir->path()});
    QVERIFY(process.waitForFinished(30000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());

    const QString trace = QString::fromLocal8Bit(fileContents(QStringLiteral("trace")));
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

void TestFileOperations::failedSyncTakesRecordBack_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("expected");

    QTest::newRow("EIO is a failed device: its own code") << EIO << "1005 I/O error 1005";
    QTest::newRow("ENOSPC at write-back is a full disk") << ENOSPC << "101 Disk full";
}

void TestFileOperations::failedSyncTakesRecordBack()
{
    QFETCH(int, error);
    QFETCH(QString, expected);

    QVERIFY2(!QStringLiteral(FAULTFS).isEmpty(), "faultfs was not built: libfuse3-dev is missing");
    const FaultFs faultFs(m_dir->filePath(QStringLiteral("mnt")));
    QVERIFY2(faultFs.mounted(), "faultfs did not mount");
    QVERIFY(QDir::setCurrent(m_dir->filePath(QStringLiteral("mnt"))));
    const auto leave = qScopeGuard([&] { QDir::setCurrent(m_dir->path()); });

    TTestFile file;
    startTestFile(file);
    appendEntry(file, entryNumbered(0));
    writeFile(QStringLiteral(".fail-fsync"), QByteArray::number(error));

    QCOMPARE(QString::fromStdString(codeAndMessage([&] { appendEntry(file, entryNumbered(1)); })), expected);
    QCOMPARE(fileContents(), bytesOf(entryNumbered(0)));

    // Once the device is back, the same entry goes in, right behind.
    QVERIFY(QFile::remove(QStringLiteral(".fail-fsync")));
    appendEntry(file, entryNumbered(1));
    closeTestFile(file);
    QCOMPARE(fileContents(), bytesOf(entryNumbered(0)) + bytesOf(entryNumbered(1)));
}

void TestFileOperations::startKeepsPreviousContents()
{
    const QByteArray before = bytesOf(entryNumbered(1)) + bytesOf(entryNumbered(2));
    writeFile(QStringLiteral("test"), before);
    writeFile(QStringLiteral("test~"), "an older copy");
    const ino_t inode = inodeOf("test");

    TTestFile file;
    startTestFile(file);

    QCOMPARE(fileContents(QStringLiteral("test~")), before);
    QCOMPARE(QFileInfo(QStringLiteral("test")).size(), 0);
    // Emptied in place, not replaced: other programs keep the same file.
    QCOMPARE(inodeOf("test"), inode);
    QCOMPARE(folderEntries(), (QStringList {"test", "test~"}));
    appendEntry(file, entryNumbered(3));
    QCOMPARE(fileContents(), bytesOf(entryNumbered(3)));
}

void TestFileOperations::startOfEmptyFileLeavesCopyAlone()
{
    writeFile(QStringLiteral("test~"), "the copy of the last test");
    TTestFile file;
    startTestFile(file);
    startTestFile(file);
    QCOMPARE(fileContents(QStringLiteral("test~")), QByteArray("the copy of the last test"));
}

void TestFileOperations::copyThatCannotBeMadeDoesNotStopStart_data()
{
    // Each setup runs in a child in a folder of its own, where "test" holds
    // 40 KiB; it returns the folder in which the start is to run.
    QTest::addColumn<bool>("unprivileged");
    QTest::addColumn<std::function<std::string()>>("setup");

    const auto fill = [] {
        const int fd = ::open("test", O_CREAT | O_WRONLY, 0666);
        const std::string bytes(40 * 1024, 'x');
        const bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
        ::close(fd);
        return ok;
    };
    QTest::newRow("a folder that may be read but not written")
        << true << std::function<std::string()>([fill] {
               return fill() && ::chmod(".", 0555) == 0 ? std::string(".") : std::string("no setup");
           });
    QTest::newRow("a file system that fills up during the copy")
        << false << std::function<std::string()>([fill] {
               // A 64 KiB tmpfs in the child's own mount namespace, unmounted
               // when the child is done. Where "/" is no mount point (a
               // chroot) it cannot be made private; the unmount still holds.
               if (::unshare(CLONE_NEWNS) != 0)
                   return std::string("no namespace: ") + std::strerror(errno);
               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
               if (::mkdir("small", 0700) != 0 || ::mount("tmpfs", "small", "tmpfs", 0, "size=64k") != 0
                   || ::chdir("small") != 0)
                   return std::string("no tmpfs: ") + std::strerror(errno);
               return fill() ? std::string(".") : std::string("no setup");
           });
}

void TestFileOperations::copyThatCannotBeMadeDoesNotStopStart()
{
    QFETCH(bool, unprivileged);
    QFETCH(std::function<std::string()>, setup);

    const auto body = [&]() -> std::string {
        if (const std::string folder = setup(); folder != ".")
            return folder;
        TTestFile file;
        std::string result = codeAndMessage([&] { startTestFile(file); });
        struct stat status
        {
        };
        ::stat("test", &status);
        result += " size " + std::to_string(status.st_size) + ':';
        for (const auto &entry : std::filesystem::directory_iterator("."))
            result += ' ' + entry.path().filename().string();
        return result;
    };
    const ChildResult child = unprivileged ? ChildProcess::runUnprivileged(body) : ChildProcess::run([&] {
        char folder[] = "/tmp/testmaker-child-XXXXXX";
        if (!::mkdtemp(folder) || ::chdir(folder) != 0)
            return std::string("no folder");
        const std::string result = body();
        ::chdir("/");
        ::umount2((std::string(folder) + "/small").c_str(), MNT_DETACH);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return result;
    });
    QVERIFY(child.exitedNormally);
    QCOMPARE(QString::fromStdString(child.output), QStringLiteral("0  size 0: test"));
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
    QCOMPARE(fileContents(), bytesOf(entryNumbered(0)));
    QCOMPARE(fileContents(QStringLiteral("test~")), bytesOf(entryNumbered(999 % 8)));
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
