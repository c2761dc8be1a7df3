#include "TestFile.h"

#include "InOutError.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

thread_local int InOutRes = IOCode::Ok;

enum class Operation { Open, Write };

int codeForErrno(int error, Operation operation)
{
    switch (error) {
    case ENOENT:
        return IOCode::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return IOCode::InvalidFilename;
    case EMFILE:
    case ENFILE:
        return IOCode::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return IOCode::AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return IOCode::DiskFull;
    case EIO:
        if (operation == Operation::Write)
            return IOCode::DiskFull;
        break;
    default:
        break;
    }
    return IOCode::NativeBase + error;
}

// A device or special file that cannot be synced has nothing to make durable.
bool synced(int fd)
{
    return ::fdatasync(fd) == 0 || errno == EINVAL;
}

std::string folderOf(const std::string &name)
{
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string(".") : name.substr(0, slash + 1);
}

// Makes a new or renamed entry of the folder durable. A folder that cannot
// be opened for reading is left to the file system's own schedule.
bool syncFolder(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

bool writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool copyContents(int from, int to)
{
    char buffer[64 * 1024];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(from, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!writeAll(to, buffer, std::size_t(n)))
            return false;
        at += n;
    }
}

// Keeps what a start is about to empty as name~, whole and durable before
// it replaces an older copy. It is a safety net: when it cannot be made, no
// trace of it is left and the start goes on.
void keepPreviousContents(int fd, const std::string &name)
{
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0)
        return;
    const std::string backup = name + '~';
    // A name of this process's own; one that a killed run left behind is
    // passed over by O_EXCL, and the next start takes the next name.
    static unsigned copies = 0;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%ld.%u", long(::getpid()), copies++);
    const std::string temporary = backup + suffix;
    const int copy = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (copy < 0)
        return;
    const bool made
        = ::fchmod(copy, status.st_mode & 0777) == 0 && copyContents(fd, copy) && ::fsync(copy) == 0;
    if (::close(copy) == 0 && made && ::rename(temporary.c_str(), backup.c_str()) == 0) {
        syncFolder(folderOf(name));
        return;
    }
    ::unlink(temporary.c_str());
}

} // namespace

TTestFile::~TTestFile()
{
    release();
}

void TTestFile::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void TTestFile::assign(std::string name)
{
    release();
    m_name = std::move(name);
}

void TTestFile::rewrite()
{
    release();
    // Opened without O_CREAT first, to know whether the folder gains an
    // entry that has to be made durable as well.
    bool created = false;
    int fd = ::open(m_name.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(m_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        created = true;
    }
    if (fd < 0) {
        InOutRes = codeForErrno(errno, Operation::Open);
        return;
    }
    // Lock before emptying: a file that another program holds exclusively is
    // left as it is. Programs that do not lock are not hindered.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        InOutRes = error == EWOULDBLOCK ? IOCode::SharingViolation : codeForErrno(error, Operation::Open);
        return;
    }
    keepPreviousContents(fd, m_name);
    // Every start empties the file in place, so that another program that
    // has it open goes on seeing the file the entries go to.
    if (::ftruncate(fd, 0) != 0 || !synced(fd) || (created && !syncFolder(folderOf(m_name)))) {
        const int error = errno;
        ::close(fd);
        InOutRes = codeForErrno(error, Operation::Open);
        return;
    }
    m_fd = fd;
    m_position = 0;
}

void TTestFile::write(const TTestEntry &record)
{
    if (m_fd < 0) {
        InOutRes = IOCode::AccessDenied;
        return;
    }
    ssize_t written;
    do {
        written = ::write(m_fd, &record, sizeof record);
    } while (written < 0 && errno == EINTR);
    if (written < 0) {
        InOutRes = codeForErrno(errno, Operation::Write);
        return;
    }
    const off_t recordStart = m_position;
    m_position += written;
    // The fields clear once this returns, so the record must be on the disk
    // by then, not only in the page cache.
    if (written == static_cast<ssize_t>(sizeof record)) {
        if (synced(m_fd))
            return;
        // A record that may not be on the disk is taken back, so that the
        // file never holds one that was not reported as saved. EIO is a
        // failed device, not a full one, and is shown by its own code.
        const int error = errno;
        cutBack(recordStart);
        InOutRes = error == EIO ? IOCode::NativeBase + EIO : codeForErrno(error, Operation::Write);
        return;
    }
    // A torn record would shift every later one.
    cutBack(recordStart);
    InOutRes = IOCode::DiskFull;
}

void TTestFile::cutBack(off_t recordStart)
{
    // Only if the bytes are still the end of the file, so that another
    // writer's data is never cut; then the same entry can be written again.
    struct stat status
    {
    };
    if (m_position > recordStart && ::fstat(m_fd, &status) == 0 && status.st_size == m_position
        && ::ftruncate(m_fd, recordStart) == 0 && ::lseek(m_fd, recordStart, SEEK_SET) == recordStart)
        m_position = recordStart;
}

void TTestFile::close()
{
    if (m_fd < 0) {
        InOutRes = IOCode::NotOpen;
        return;
    }
    const int fd = m_fd;
    m_fd = -1;
    // Linux releases the descriptor even when close() reports a failure, so
    // it is never tried again.
    if (::close(fd) != 0)
        InOutRes = IOCode::CloseFailed;
}

int ioResult()
{
    const int code = InOutRes;
    InOutRes = IOCode::Ok;
    return code;
}

void checkIOResult()
{
    if (const int code = ioResult(); code != IOCode::Ok)
        throw EInOutError(code);
}

void startTestFile(TTestFile &file)
{
    file.assign(TestFileName);
    file.rewrite();
    checkIOResult();
}

void appendEntry(TTestFile &file, const TTestEntry &entry)
{
    file.write(entry);
    checkIOResult();
}

void closeTestFile(TTestFile &file)
{
    file.close();
    checkIOResult();
}
