#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

struct TTestEntry;

// One thing the exporter writes a test file's entries as.
struct ExportFormat
{
    const char *name;
    // Written before the first entry, also when there is none.
    const char *header;
    // Entries without a question, or with one of only white space, are
    // left out: the format cannot carry them.
    bool needsQuestion;
    // Writes one entry, numbered from 1, at out, which has room for
    // MaxEntryBytes, and returns the end of what it wrote. first is true
    // for the first entry written.
    char *(*writeEntry)(char *out, qint64 number, const TTestEntry &entry, bool first);
};

// What one entry can take in any format, escapes and all.
inline constexpr qsizetype MaxEntryBytes = 4096;

[[nodiscard]] const ExportFormat *exportFormatNamed(QStringView name);
[[nodiscard]] QStringList exportFormatNames();

struct ExportResult
{
    // Whole records read.
    qint64 entries = 0;
    // Bytes at the end of the input that do not make a whole record.
    qint64 bytesLeftOut = 0;
    // The entries left out for want of a question, as runs of numbers
    // (first, last), so that the list stays short for a long test.
    std::vector<std::pair<qint64, qint64>> leftOut;
    // Empty unless reading, or writing, failed.
    QString readError;
    QString writeError;
};

// Reads 512-byte records from input until its end and writes their entries
// to output, a bounded amount at a time, whatever the input's size.
[[nodiscard]] ExportResult exportEntries(QIODevice &input, QIODevice &output, const ExportFormat &format);
