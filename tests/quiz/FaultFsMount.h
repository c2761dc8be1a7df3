#pragma once

// The tests' own FUSE file system (tests/testfile/faultfs.cpp), mounted on
// a folder while the guard lives: while its file ".fail-fsync" holds an
// errno number, every other file's fsync and fdatasync fail with it.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <sys/mount.h>
#include <sys/stat.h>

class FaultFsMount
{
public:
    FaultFsMount(const QString &program, const QString &mountPoint)
        : m_mountPoint(mountPoint)
    {
        QDir().mkpath(mountPoint);
        if (program.isEmpty())
            return;
        m_process.start(program, {QStringLiteral("-f"), QStringLiteral("-s"), mountPoint});
        for (int i = 0; i < 500 && !mounted(); ++i)
            QTest::qWait(10);
    }
    ~FaultFsMount()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000) || mounted())
            ::umount2(m_mountPoint.toLocal8Bit().constData(), MNT_DETACH);
        m_process.waitForFinished(5000);
    }
    FaultFsMount(const FaultFsMount &) = delete;
    FaultFsMount &operator=(const FaultFsMount &) = delete;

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
