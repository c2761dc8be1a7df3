#include "Mounts.h"

#include "TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

bool isMountPoint(const QString &path)
{
    struct stat inside
    {
    }, outside {};
    return ::stat(QFile::encodeName(path).constData(), &inside) == 0
        && ::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &outside) == 0
        && inside.st_dev != outside.st_dev;
}

bool requireMount(const QString &kind, std::source_location where)
{
    if (kind != QLatin1String("fuse"))
        return requireRoot(where);
    // A user mounts through the set-user-id fusermount3; root mounts itself.
    return require(!QStringLiteral(FAULTFS).isEmpty(),
                   QStringLiteral("faultfs was not built: libfuse3-dev is missing"), where)
        && requireFuse(where) && (::geteuid() == 0 || requireTool("fusermount3", where));
}

FaultFs::FaultFs(const QString &mountPoint)
    : m_mountPoint(mountPoint)
{
    if (QStringLiteral(FAULTFS).isEmpty())
        return;
    QDir().mkpath(mountPoint);
    m_process.start(QStringLiteral(FAULTFS), {QStringLiteral("-f"), QStringLiteral("-s"), mountPoint});
    for (int i = 0; i < 500 && m_process.state() != QProcess::NotRunning && !mounted(); ++i)
        QTest::qWait(10);
}

FaultFs::~FaultFs()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // On SIGTERM the file system unmounts itself; root takes it off the
    // folder when it does not.
    m_process.terminate();
    if (!m_process.waitForFinished(5000) || mounted())
        ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
    m_process.waitForFinished(5000);
}

bool FaultFs::setFault(const char *operation, int error) const
{
    const QString control = m_mountPoint + QStringLiteral("/.fail-") + QLatin1String(operation);
    if (error == 0)
        return QFile::remove(control);
    QFile file(control);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray::number(error)) > 0;
}

bool FaultFs::holdNextSync(const QString &signal) const
{
    QFile file(m_mountPoint + QStringLiteral("/.hold-fsync"));
    return file.open(QIODevice::WriteOnly) && file.write(QFile::encodeName(signal)) > 0;
}

Tmpfs::Tmpfs(const QString &mountPoint, const char *size)
    : m_mountPoint(mountPoint)
{
    QDir().mkpath(mountPoint);
    m_mounted = ::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0,
                        (QByteArray("mode=0755,size=") + size).constData())
        == 0;
}

Tmpfs::~Tmpfs()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
}

MountedFolder::MountedFolder(const QString &folder, const QString &kind, const char *size)
    : m_previous(QFileInfo(folder).absolutePath())
{
    if (kind == QLatin1String("fuse"))
        m_fuse = std::make_unique<FaultFs>(folder);
    else
        m_tmpfs = std::make_unique<Tmpfs>(folder, size);
    m_valid = (m_fuse ? m_fuse->mounted() : m_tmpfs->mounted()) && QDir::setCurrent(folder);
}

MountedFolder::~MountedFolder()
{
    QDir::setCurrent(m_previous);
}

} // namespace TestSupport
