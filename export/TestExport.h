#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <optional>

// What the exporter writes a test file's entries as.
enum class ExportFormat { Text, Tsv, Csv, Gift, Jsonl };

[[nodiscard]] std::optional<ExportFormat> exportFormatFromName(QStringView name);
[[nodiscard]] QStringList exportFormatNames();

// Decodes one field's Windows-1251 bytes. 0x98, which Windows-1251 leaves
// undefined, becomes U+FFFD REPLACEMENT CHARACTER.
[[nodiscard]] QString decodeWindows1251(QByteArrayView bytes);

struct ExportResult
{
    qint64 entries = 0;
    // Bytes at the end of the input that do not make a whole record.
    qint64 bytesLeftOut = 0;
    // Empty unless reading or writing failed.
    QString error;
};

// Reads 512-byte records from input until its end and writes their entries
// to output, a bounded amount at a time, whatever the input's size.
[[nodiscard]] ExportResult exportEntries(QIODevice &input, QIODevice &output, ExportFormat format);
