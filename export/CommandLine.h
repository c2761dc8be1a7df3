#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

// File names are bytes, which need not be valid UTF-8. Arguments are read
// into QString losslessly: valid UTF-8 as the characters it encodes, any
// other byte as a lone surrogate U+DC80 to U+DCFF, which the way back turns
// into that byte again. Qt's own argument list replaces such bytes.
[[nodiscard]] QStringList argumentsFromBytes(int argc, char **argv);
[[nodiscard]] QByteArray bytesFromArgument(const QString &argument);

// Where the export goes: a regular file, new or old, is written beside its
// place and renamed into it only when complete; anything else that exists
// there (a FIFO, a device, a terminal) is written into as it is.
class OutputTarget
{
public:
    OutputTarget() = default;
    ~OutputTarget();
    OutputTarget(const OutputTarget &) = delete;
    OutputTarget &operator=(const OutputTarget &) = delete;

    // Opens name for writing; false with errno set when it cannot be.
    [[nodiscard]] bool open(const QByteArray &name);
    [[nodiscard]] int descriptor() const { return m_fd; }
    // Makes the output whole and in place; false with errno set.
    [[nodiscard]] bool commit();

private:
    int m_fd = -1;
    QByteArray m_target;
    QByteArray m_temporary;
};

// Whether two status records describe the same file.
[[nodiscard]] inline bool isSameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
