#include "TestFile.h"

#include "InOutError.h"

#include <cerrno>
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
    const int fd = ::open(m_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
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
    if (::ftruncate(fd, 0) != 0) {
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
    if (written == static_cast<ssize_t>(sizeof record)) {
        m_position += written;
        return;
    }
    if (written < 0) {
        InOutRes = codeForErrno(errno, Operation::Write);
        return;
    }
    // A torn record would shift every later one: cut the part written back
    // off, provided it is still the end of the file, so that the file keeps
    // whole records and the same entry can be written again.
    const off_t recordStart = m_position;
    m_position += written;
    struct stat status
    {
    };
    if (written > 0 && ::fstat(m_fd, &status) == 0 && status.st_size == m_position
        && ::ftruncate(m_fd, recordStart) == 0 && ::lseek(m_fd, recordStart, SEEK_SET) == recordStart)
        m_position = recordStart;
    InOutRes = IOCode::DiskFull;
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
