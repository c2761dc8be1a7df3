#pragma once

// File systems that a test mounts for itself: the tests' own fault-making
// FUSE file system (testfile/faultfs.cpp, whose path comes as FAULTFS with
// this library, empty where libfuse3-dev was missing), and a tmpfs of a
// chosen size. Each is unmounted when its object ends.

#include <QProcess>
#include <QString>

#include <memory>
#include <source_location>

namespace TestSupport {

[[nodiscard]] bool isMountPoint(const QString &path);

// Whether a file system of kind ("tmpfs" or "fuse") can be mounted here, as
// the require functions of TestSupport.h: a tmpfs needs root; faultfs needs
// to have been built, FUSE, and root or fusermount3 to mount it as a user.
// Use REQUIRE_MOUNT, which also leaves the test.
[[nodiscard]] bool requireMount(const QString &kind,
                                std::source_location where = std::source_location::current());

// The fault-making file system, mounted on mountPoint while it lives.
class FaultFs
{
public:
    explicit FaultFs(const QString &mountPoint);
    ~FaultFs();
    FaultFs(const FaultFs &) = delete;
    FaultFs &operator=(const FaultFs &) = delete;

    [[nodiscard]] bool mounted() const { return isMountPoint(m_mountPoint); }

    // Makes operation (fsync, flush, truncate, rename, create, write) fail
    // with error from now on; 0 clears the fault.
    [[nodiscard]] bool setFault(const char *operation, int error) const;
    // Holds the next fsync: signal.held appears when it is held, and it
    // goes on once signal.release exists.
    [[nodiscard]] bool holdNextSync(const QString &signal) const;

private:
    QString m_mountPoint;
    QProcess m_process;
};

// A tmpfs: the kernel's own file system with unnamed files (O_TMPFILE),
// immutable files, and a size that can run out.
class Tmpfs
{
public:
    explicit Tmpfs(const QString &mountPoint, const char *size = "16m");
    ~Tmpfs();
    Tmpfs(const Tmpfs &) = delete;
    Tmpfs &operator=(const Tmpfs &) = delete;

    [[nodiscard]] bool mounted() const { return m_mounted; }

private:
    QString m_mountPoint;
    bool m_mounted = false;
};

// A file system of the kind named ("tmpfs" or "fuse") mounted on a folder,
// which is the working folder while it lives.
class MountedFolder
{
public:
    MountedFolder(const QString &folder, const QString &kind, const char *size = "16m");
    ~MountedFolder();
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

} // namespace TestSupport

#define REQUIRE_MOUNT(kind)                                                                                  \
    do {                                                                                                     \
        if (!TestSupport::requireMount(kind))                                                                \
            return;                                                                                          \
    } while (false)

// Mounts the file system of the kind named on folder, as name, and makes
// folder the working folder; fails the test if it does not mount. Comes
// after REQUIRE_MOUNT(kind).
#define MOUNT_OR_FAIL(name, folder, kind, ...)                                                               \
    const TestSupport::MountedFolder name(folder, kind, ##__VA_ARGS__);                                      \
    QVERIFY2(name.isValid(), "the file system did not mount")
