#pragma once

// The file systems that the store's tests mount for one test: the tests' own
// fault-making FUSE file system, and a tmpfs of a chosen size. Both need
// root; both are unmounted when the object ends.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTest>

#include <memory>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Mounts {

inline bool isMountPoint(const QString &path)
{
    struct stat inside
    {
    }, outside {};
    return ::stat(QFile::encodeName(path).constData(), &inside) == 0
        && ::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &outside) == 0
        && inside.st_dev != outside.st_dev;
}

} // namespace Mounts

// The fault-making file system (faultfs.cpp).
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
            ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
        m_process.waitForFinished(5000);
    }
    FaultFs(const FaultFs &) = delete;
    FaultFs &operator=(const FaultFs &) = delete;

    [[nodiscard]] bool mounted() const { return Mounts::isMountPoint(m_mountPoint); }

    // Makes operation (fsync, flush, truncate, rename, create, write) fail
    // with error from now on; 0 clears the fault.
    [[nodiscard]] bool setFault(const char *operation, int error) const
    {
        const QString control = m_mountPoint + QStringLiteral("/.fail-") + QLatin1String(operation);
        if (error == 0)
            return QFile::remove(control);
        QFile file(control);
        return file.open(QIODevice::WriteOnly) && file.write(QByteArray::number(error)) > 0;
    }
    // Holds the next fsync: signal.held appears when it is held, and it
    // goes on once signal.release exists.
    [[nodiscard]] bool holdNextSync(const QString &signal) const
    {
        QFile file(m_mountPoint + QStringLiteral("/.hold-fsync"));
        return file.open(QIODevice::WriteOnly) && file.write(QFile::encodeName(signal)) > 0;
    }

private:
    QString m_mountPoint;
    QProcess m_process;
};

// A tmpfs: the kernel's own file system with unnamed files (O_TMPFILE),
// immutable files, and a size that can run out.
class Tmpfs
{
public:
    explicit Tmpfs(const QString &mountPoint, const char *size = "16m")
        : m_mountPoint(mountPoint)
    {
        QDir().mkpath(mountPoint);
        m_mounted = ::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0,
                            (QByteArray("mode=0755,size=") + size).constData())
            == 0;
    }
    ~Tmpfs()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
    }
    Tmpfs(const Tmpfs &) = delete;
    Tmpfs &operator=(const Tmpfs &) = delete;

    [[nodiscard]] bool mounted() const { return m_mounted; }

private:
    QString m_mountPoint;
    bool m_mounted = false;
};

// A file system of the kind that a row names ("tmpfs" or "fuse") mounted on
// a folder, which is the working folder while it lives.
class MountedFolder
{
public:
    MountedFolder(const QString &folder, const QString &kind, const char *size = "16m")
    {
        if (kind == QLatin1String("fuse"))
            m_fuse = std::make_unique<FaultFs>(folder);
        else
            m_tmpfs = std::make_unique<Tmpfs>(folder, size);
        m_valid = (m_fuse ? m_fuse->mounted() : m_tmpfs->mounted()) && QDir::setCurrent(folder);
        m_previous = QFileInfo(folder).absolutePath();
    }
    ~MountedFolder() { QDir::setCurrent(m_previous); }
    MountedFolder(const MountedFolder &) = delete;
    MountedFolder &operator=(const MountedFolder &) = delete;

    [[nodiscard]] bool isValid() const { return m_valid; }
    // The FUSE file system, for its faults; null on tmpfs.
    [[nodiscard]] const FaultFs *fuse() const { return m_fuse.get(); }

private:
    std::unique_ptr<FaultFs> m_fuse;
    std::unique_ptr<Tmpfs> m_tmpfs;
    QString m_previous;
    bool m_valid = false;
};

// Mounts the file system of the kind named on "mnt" in the fixture's m_dir,
// or fails the test with the reason.
#define MOUNT_OR_FAIL(name, kind, ...)                                                                       \
    QVERIFY2(::geteuid() == 0, "mounting a file system needs root");                                         \
    QVERIFY2(QLatin1String(kind) != QLatin1String("fuse") || !QStringLiteral(FAULTFS).isEmpty(),             \
             "faultfs was not built: libfuse3-dev is missing");                                              \
    const MountedFolder name(m_dir->filePath(QStringLiteral("mnt")), kind, ##__VA_ARGS__);                   \
    QVERIFY2(name.isValid(), "the file system did not mount")
