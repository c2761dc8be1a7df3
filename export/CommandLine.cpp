#include "CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr char16_t EscapedByte = 0xDC00;

// The length of the valid UTF-8 sequence at bytes, or 0.
int validSequence(const unsigned char *bytes, std::size_t left, char32_t &character)
{
    const unsigned char b = bytes[0];
    int length = 0;
    char32_t c = 0, least = 0;
    if (b >= 0xC2 && b <= 0xDF)
        length = 2, c = b & 0x1F, least = 0x80;
    else if (b >= 0xE0 && b <= 0xEF)
        length = 3, c = b & 0x0F, least = 0x800;
    else if (b >= 0xF0 && b <= 0xF4)
        length = 4, c = b & 0x07, least = 0x10000;
    if (length == 0 || std::size_t(length) > left)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (bytes[i] & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    character = c;
    return length;
}

QString argumentFromBytes(const char *argument)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(argument);
    const std::size_t size = std::strlen(argument);
    QString text;
    text.reserve(qsizetype(size));
    for (std::size_t i = 0; i < size;) {
        char32_t c = 0;
        if (bytes[i] < 0x80) {
            text += QChar(char16_t(bytes[i++]));
        } else if (const int length = validSequence(bytes + i, size - i, c)) {
            text += QString::fromUcs4(&c, 1);
            i += std::size_t(length);
        } else {
            text += QChar(char16_t(EscapedByte + bytes[i++]));
        }
    }
    return text;
}

} // namespace

QStringList argumentsFromBytes(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << argumentFromBytes(argv[i]);
    return arguments;
}

QByteArray bytesFromArgument(const QString &argument)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        const char16_t c = argument.at(i).unicode();
        if (c >= EscapedByte + 0x80 && c <= EscapedByte + 0xFF)
            bytes += char(c - EscapedByte);
        else if (QChar::isHighSurrogate(c) && i + 1 < argument.size())
            bytes += argument.mid(i++, 2).toUtf8();
        else
            bytes += QString(QChar(c)).toUtf8();
    }
    return bytes;
}

OutputTarget::~OutputTarget()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
}

bool OutputTarget::open(const QByteArray &name)
{
    struct stat status
    {
    };
    const bool exists = ::stat(name.constData(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode)) {
        m_fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
        return m_fd >= 0;
    }
    // Through a symbolic link, the file it names is the one replaced.
    m_target = name;
    if (exists) {
        if (char *resolved = ::realpath(name.constData(), nullptr)) {
            m_target = resolved;
            std::free(resolved);
        }
    }
    QByteArray temporary = m_target + ".XXXXXX";
    m_fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (m_fd < 0)
        return false;
    m_temporary = temporary;
    // The permissions an old file had, or those of a new one.
    mode_t mode = status.st_mode & 07777;
    if (!exists) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(m_fd, mode);
    return true;
}

bool OutputTarget::commit()
{
    const int fd = std::exchange(m_fd, -1);
    if (m_temporary.isEmpty())
        return ::close(fd) == 0;
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    if (::close(fd) != 0 || ::rename(m_temporary.constData(), m_target.constData()) != 0)
        return false;
    m_temporary.clear();
    return true;
}
