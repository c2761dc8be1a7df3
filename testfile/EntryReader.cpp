#include "EntryReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TEntryReader::~TEntryReader()
{
    close();
}

int TEntryReader::open(const std::string &name)
{
    close();
    // Without O_NONBLOCK a FIFO would hang the open until a writer came.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    struct stat status
    {
    };
    int error = 0;
    if (::fstat(fd, &status) != 0)
        error = errno;
    else if (S_ISDIR(status.st_mode))
        error = EISDIR;
    else if (!S_ISREG(status.st_mode))
        error = EINVAL;
    if (error != 0) {
        ::close(fd);
        return error;
    }
    m_fd = fd;
    m_size = status.st_size;
    return 0;
}

void TEntryReader::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
    m_blockFirst = -1;
    m_block.clear();
    m_block.shrink_to_fit();
    m_error = 0;
}

int TEntryReader::refresh()
{
    m_blockFirst = -1;
    struct stat status
    {
    };
    if (m_fd < 0)
        return EBADF;
    if (::fstat(m_fd, &status) != 0)
        return errno;
    m_size = status.st_size;
    return 0;
}

bool TEntryReader::read(std::int64_t index, TTestEntry &entry)
{
    m_error = 0;
    if (m_fd < 0 || index < 0 || index >= entryCount())
        return false;
    const std::int64_t first = index - index % BlockEntries;
    if (m_blockFirst != first) {
        m_blockFirst = -1;
        const std::int64_t count = std::min(BlockEntries, entryCount() - first);
        m_block.resize(std::size_t(count));
        auto *out = reinterpret_cast<char *>(m_block.data());
        const std::size_t wanted = std::size_t(count) * TestEntrySize;
        std::size_t got = 0;
        while (got < wanted) {
            const ssize_t n = ::pread(m_fd, out + got, wanted - got, off_t(first * TestEntrySize + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                m_error = errno;
                return false;
            }
            if (n == 0)
                break;
            got += std::size_t(n);
        }
        // The file shrank under us: only the whole records still there count.
        const std::int64_t whole = std::int64_t(got / TestEntrySize);
        m_block.resize(std::size_t(whole));
        if (whole < count)
            m_size = (first + whole) * std::int64_t(TestEntrySize);
        m_blockFirst = first;
    }
    const std::int64_t offset = index - first;
    if (offset >= std::int64_t(m_block.size()))
        return false;
    std::memcpy(&entry, &m_block[std::size_t(offset)], sizeof entry);
    return true;
}
