// libFuzzer target: arbitrary bytes as a test file, through every format.

#include "TestEntry.h"
#include "TestExport.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    qint64 withoutQuestion = 0;
    for (std::size_t at = 0; at + TestEntrySize <= size; at += TestEntrySize) {
        TTestEntry entry;
        std::memcpy(&entry, data + at, sizeof entry);
        withoutQuestion += isBlank(readText(entry.Question));
    }
    for (const QString &name : exportFormatNames()) {
        const ExportFormat &format = *exportFormatNamed(name);
        QBuffer in(&input);
        in.open(QIODevice::ReadOnly);
        QByteArray output;
        QBuffer out(&output);
        out.open(QIODevice::WriteOnly);
        const ExportResult result = exportEntries(in, out, format);
        // Every whole record is exported or counted as left out, and the
        // rest is counted.
        if (!result.readError.isEmpty() || !result.writeError.isEmpty()
            || result.entries != qint64(size / TestEntrySize)
            || result.bytesLeftOut != qint64(size % TestEntrySize))
            __builtin_trap();
        qint64 leftOut = 0;
        for (const auto &[first, last] : result.leftOut) {
            if (first < 1 || last < first || last > result.entries)
                __builtin_trap();
            leftOut += last - first + 1;
        }
        if (leftOut != (format.needsQuestion ? withoutQuestion : 0))
            __builtin_trap();
        if (result.entries > leftOut && output.size() <= qsizetype(std::strlen(format.header)))
            __builtin_trap();
        // The output is valid UTF-8 whatever the input.
        if (QString::fromUtf8(output).toUtf8() != output)
            __builtin_trap();
    }
    return 0;
}
