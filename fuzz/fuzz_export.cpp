// libFuzzer target: arbitrary bytes as a test file, through every format.

#include "TestExport.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &name : exportFormatNames()) {
        QBuffer in(&input);
        in.open(QIODevice::ReadOnly);
        QByteArray output;
        QBuffer out(&output);
        out.open(QIODevice::WriteOnly);
        const ExportResult result = exportEntries(in, out, *exportFormatFromName(name));
        // Every whole record is exported and the rest is counted.
        if (!result.error.isEmpty() || result.entries != qint64(size / 512)
            || result.bytesLeftOut != qint64(size % 512))
            __builtin_trap();
        if (result.entries > 0 && output.isEmpty())
            __builtin_trap();
    }
    return 0;
}
