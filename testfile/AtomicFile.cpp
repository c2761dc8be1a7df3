#include "AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>
#include <vector>

std::string temporaryNameBeside(const std::string &target)
{
    unsigned long long bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        static unsigned long long counter = 0;
        bits = (static_cast<unsigned long long>(now.tv_nsec) << 20)
            ^ static_cast<unsigned long long>(now.tv_sec)
            ^ (static_cast<unsigned long long>(::getpid()) << 40) ^ ++counter;
    }
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx", bits);
    return target + suffix;
}

namespace {

bool unnamedFileUnsupported(int error)
{
    // As open(2) lists them for a file system or kernel without O_TMPFILE.
    return error == EOPNOTSUPP || error == EISDIR || error == ENOENT || error == EINVAL;
}

// Whether the rule of fs.protected_symlinks lets this process follow the
// last link of target on open(): not a link of another user in a
// sticky folder that anyone may write (such as /tmp), unless the folder's
// owner made it. realpath() does not ask the kernel, so this is asked here;
// otherwise anyone could point the name at a file of the caller's.
bool mayFollow(const std::string &target)
{
    struct stat link
    {
    }, folder {};
    if (::lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return true;
    if (::stat(folderOf(target).c_str(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

int closeKeepingErrorOf(TAtomicFile &file)
{
    const int error = errno;
    file.discard();
    return error;
}

// Exclusive, without waiting: a file just made has no other holder.
void lockNew(int fd)
{
    (void)::flock(fd, LOCK_EX | LOCK_NB);
}

} // namespace

bool mayFollowLink(const std::string &path)
{
    return mayFollow(path);
}

bool writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

std::int64_t readAt(int fd, char *data, std::size_t size, std::int64_t offset)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, data + got, size - got, off_t(offset + std::int64_t(got)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    return std::int64_t(got);
}

namespace {

// A negative length copies to the end of from.
int copyRange(int from, std::int64_t offset, std::int64_t length, int to)
{
    const bool toEnd = length < 0;
    loff_t in = offset;
    // In steps, so that the copy's progress shows in its position and a
    // signal is never kept waiting by one long call.
    constexpr std::int64_t step = 8 << 20;
    while (toEnd || length > 0) {
        const std::size_t asked = std::size_t(toEnd ? step : std::min(length, step));
        const ssize_t n = ::copy_file_range(from, &in, to, nullptr, asked, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                return errno;
            break;
        }
        if (n == 0)
            return toEnd ? 0 : EIO;
        if (!toEnd)
            length -= n;
    }
    // Where the kernel cannot copy between these two files.
    std::vector<char> buffer(std::size_t(toEnd ? 64 * 1024 : std::min<std::int64_t>(length, 1 << 20)));
    while (toEnd || length > 0) {
        const std::size_t asked = toEnd
            ? buffer.size()
            : std::size_t(std::min<std::int64_t>(length, std::int64_t(buffer.size())));
        const ssize_t n = ::pread(from, buffer.data(), asked, in);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return toEnd ? 0 : EIO;
        if (!writeAll(to, buffer.data(), std::size_t(n)))
            return errno;
        in += n;
        if (!toEnd)
            length -= n;
    }
    return 0;
}

} // namespace

bool copyContents(int from, int to)
{
    if (const int error = copyRange(from, 0, -1, to)) {
        errno = error;
        return false;
    }
    return true;
}

int copyBytes(int from, std::int64_t offset, std::int64_t length, int to)
{
    return length > 0 ? copyRange(from, offset, length, to) : 0;
}

std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

int keepCopy(int fd, const struct stat &original, const std::string &backup, TAtomicFile &copy)
{
    // A link under the backup's name is replaced, not followed, as a backup
    // replaces whatever had its name: else a link in a shared folder could
    // aim the copy at any file the user may write.
    if (const int error = copy.open(backup, &original, TAtomicFile::Links::Replace))
        return error;
    if (!copyContents(fd, copy.descriptor()))
        return closeKeepingErrorOf(copy);
    // The version's own time, as a second name of the file would show it.
    const timespec times[2] = {original.st_atim, original.st_mtim};
    if (::futimens(copy.descriptor(), times) != 0)
        return closeKeepingErrorOf(copy);
    return copy.commit(false);
}

int syncFolder(const std::string &folder)
{
    // A folder that may be written and searched but not read cannot be
    // opened to sync: it is left to the file system's own schedule.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES ? 0 : errno;
    int error = 0;
    if (::fsync(fd) != 0 && errno != EINVAL)
        error = errno;
    ::close(fd);
    return error;
}

TAtomicFile::~TAtomicFile()
{
    discard();
}

const char *TAtomicFile::temporaryPath() const
{
    return m_temporary.c_str();
}

int TAtomicFile::open(const std::string &target, const struct stat *attributes, Links links)
{
    discard();
    m_target = target;
    m_haveAttributes = false;
    m_named = false;
    m_ready = false;
    struct stat existing
    {
    };
    const bool found = links == Links::Replace ? ::lstat(target.c_str(), &existing) == 0
                                               : ::stat(target.c_str(), &existing) == 0;
    if (found && !S_ISLNK(existing.st_mode)) {
        if (S_ISDIR(existing.st_mode))
            return EISDIR;
        // A FIFO or device is never replaced by a file.
        if (!S_ISREG(existing.st_mode))
            return EINVAL;
        if (links == Links::Follow) {
            if (!mayFollow(target))
                return EACCES;
            if (char *resolved = ::realpath(target.c_str(), nullptr)) {
                m_target = resolved;
                std::free(resolved);
            }
        }
        m_attributes = existing;
        m_haveAttributes = true;
    }
    if (attributes) {
        m_attributes = *attributes;
        m_haveAttributes = true;
    }

    // A new file is made as open() makes one, so that the kernel applies
    // the umask (or the folder's default ACL) and the process never has to
    // change its umask to learn it; a replacement gets its mode later.
    const mode_t mode = m_haveAttributes ? 0600 : 0666;
    // Read and write, so that an unnamed file that cannot be linked can
    // still be copied into a named one.
    m_fd = ::open(folderOf(m_target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (m_fd >= 0) {
        lockNew(m_fd);
        return 0;
    }
    if (!unnamedFileUnsupported(errno))
        return errno;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = temporaryNameBeside(m_target);
        m_fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (m_fd >= 0) {
            lockNew(m_fd);
            m_temporary = name;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

void TAtomicFile::discard()
{
    // Closed before the name goes: a FUSE file system keeps an open file
    // that loses its name as a hidden one.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = -1;
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
    m_ready = false;
}

int TAtomicFile::fail(int error)
{
    discard();
    return error;
}

int TAtomicFile::ready()
{
    if (m_fd < 0)
        return EBADF;
    if (m_ready)
        return 0;

    struct stat own
    {
    };
    if (::fstat(m_fd, &own) != 0)
        return fail(errno);
    // The old owner and group where the process may give them (root may; a
    // user may keep a group it belongs to), as sed -i does.
    // Whether fd has them now; a file that has neither keeps the caller's.
    const auto giveOwner = [&](int fd) {
        if (!m_haveAttributes || (own.st_uid == m_attributes.st_uid && own.st_gid == m_attributes.st_gid))
            return true;
        if (::fchown(fd, m_attributes.st_uid, m_attributes.st_gid) == 0)
            return true;
        return own.st_gid != m_attributes.st_gid && ::fchown(fd, uid_t(-1), m_attributes.st_gid) == 0;
    };
    giveOwner(m_fd);
    // A new file has the mode open() gave it.
    const mode_t mode = m_haveAttributes ? m_attributes.st_mode & 01777 : own.st_mode & 0777;
    if ((m_haveAttributes && ::fchmod(m_fd, mode) != 0) || ::fsync(m_fd) != 0)
        return fail(errno);

    if (!m_temporary.empty()) {
        m_lock = ::dup(m_fd);
        if (m_lock < 0)
            return fail(errno);
        m_ready = true;
        return 0;
    }
    // The unnamed file gets a temporary name first, since linkat cannot
    // replace an existing name.
    std::string name;
    bool linked = false;
    for (int attempt = 0; attempt < 16 && !linked; ++attempt) {
        name = temporaryNameBeside(m_target);
        // AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH, or since Linux 6.10
        // the credentials the file was opened with; /proc works for
        // anyone who has it mounted.
        if (::linkat(m_fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) {
            linked = true;
            break;
        }
        if (errno == EEXIST)
            continue;
        char procPath[64];
        std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", m_fd);
        if (::linkat(AT_FDCWD, procPath, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            linked = true;
            break;
        }
        if (errno != EEXIST)
            break;
    }
    if (linked) {
        m_temporary = name;
        m_lock = ::dup(m_fd);
        if (m_lock < 0)
            return fail(errno);
        m_ready = true;
        return 0;
    }
    // No way to name it (no /proc, say): copy it into a named file.
    int copy = -1;
    for (int attempt = 0; attempt < 16 && copy < 0; ++attempt) {
        name = temporaryNameBeside(m_target);
        copy = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (copy < 0 && errno != EEXIST)
            break;
    }
    if (copy < 0)
        return fail(errno);
    lockNew(copy);
    m_temporary = name;
    // Held by the copy from now on; discard() closes it.
    m_lock = copy;
    giveOwner(copy);
    const timespec times[2] = {own.st_atim, own.st_mtim};
    if (::fchmod(copy, mode) != 0 || !copyContents(m_fd, copy) || ::futimens(copy, times) != 0
        || ::fsync(copy) != 0)
        return fail(errno);
    m_ready = true;
    return 0;
}

int TAtomicFile::commit(bool folderSync)
{
    if (const int error = ready())
        return error;
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return fail(errno);
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        return fail(errno);
    m_temporary.clear();
    m_named = true;
    // The rename is the new file's only way into the folder: it must be on
    // the disk too before the caller counts the file as kept.
    return folderSync ? syncFolder(folderOf(m_target)) : 0;
}
