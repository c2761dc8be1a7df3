#include "TestExport.h"

#include "TestEntry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

#include <cstring>

namespace {

constexpr qsizetype RecordsPerRead = 128;
constexpr qsizetype FlushAt = 64 * 1024;

constexpr QChar Replacement(0xFFFD);
// The only character that Windows-1251's undefined byte 0x98 decodes to.
constexpr QChar UndefinedByte(0x0098);

bool needsTsvQuotes(QStringView field)
{
    return field.startsWith(u'#') || field.contains(u'\t') || field.contains(u'\n') || field.contains(u'\r')
        || field.contains(u'"');
}

bool needsCsvQuotes(QStringView field)
{
    return field.contains(u',') || field.contains(u'\n') || field.contains(u'\r') || field.contains(u'"');
}

void appendQuotedIf(QByteArray &out, const QString &field, bool quote)
{
    if (!quote) {
        out += field.toUtf8();
        return;
    }
    out += '"';
    out += QString(field).replace(u'"', QLatin1String("\"\"")).toUtf8();
    out += '"';
}

// GIFT's escapes, and line breaks as GIFT's \n, so that one question stays
// on one line and a blank line in a text cannot end it.
QString giftEscaped(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '~':
        case '=':
        case '#':
        case '{':
        case '}':
        case ':':
        case '\\':
            escaped += u'\\';
            escaped += c;
            break;
        case '\r':
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            Q_FALLTHROUGH();
        case '\n':
            escaped += QLatin1String("\\n");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QChar firstNonSpace(const QString &text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return c;
    return QChar();
}

// The answer as Moodle's GIFT import reads it back as a short answer, with
// the traps of its parser avoided:
// - an answer holding "->" together with an unescaped "=" is taken for a
//   matching question: such an answer goes without the leading "=", which a
//   short answer does not need;
// - a leading "%...%" is taken for a weight: an explicit full weight goes first;
// - a leading "[html]" (or another format name) is taken for the text's
//   format: a format of our own goes first and is the one taken.
QString giftAnswer(const QString &answer)
{
    QString part = answer.contains(QLatin1String("->")) ? QString() : QStringLiteral("=");
    const QChar first = firstNonSpace(answer);
    if (first == u'%')
        part += QLatin1String("%100%");
    if (first == u'[')
        part += QLatin1String("[plain]");
    return part + giftEscaped(answer);
}

QByteArray jsonString(const QString &text)
{
    // Qt's JSON writer does the escaping; the array's brackets are dropped.
    const QByteArray array = QJsonDocument(QJsonArray {text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

void appendHeader(QByteArray &out, ExportFormat format)
{
    switch (format) {
    case ExportFormat::Tsv:
        out += "#separator:tab\n#html:false\n#columns:Question\tAnswer\n";
        break;
    case ExportFormat::Csv:
        out += "question,answer\r\n";
        break;
    default:
        break;
    }
}

void appendEntry(QByteArray &out, ExportFormat format, qint64 number, const QString &question,
                 const QString &answer)
{
    switch (format) {
    case ExportFormat::Text:
        if (number > 1)
            out += '\n';
        out += QByteArray::number(number) + ". " + QStringLiteral("Вопрос: ").toUtf8() + question.toUtf8()
            + '\n';
        out += "   " + QStringLiteral("Правильный ответ: ").toUtf8() + answer.toUtf8() + '\n';
        break;
    case ExportFormat::Tsv:
        appendQuotedIf(out, question, needsTsvQuotes(question));
        out += '\t';
        appendQuotedIf(out, answer, needsTsvQuotes(answer));
        out += '\n';
        break;
    case ExportFormat::Csv:
        appendQuotedIf(out, question, needsCsvQuotes(question));
        out += ',';
        appendQuotedIf(out, answer, needsCsvQuotes(answer));
        out += "\r\n";
        break;
    case ExportFormat::Gift:
        if (number > 1)
            out += '\n';
        // [plain]: Moodle shows the question exactly as written, and a
        // question that begins with "[" keeps it.
        out += "::" + QByteArray::number(number) + "::[plain] " + giftEscaped(question).toUtf8() + " {"
            + giftAnswer(answer).toUtf8() + "}\n";
        break;
    case ExportFormat::Jsonl:
        out += "{\"question\":" + jsonString(question) + ",\"answer\":" + jsonString(answer) + "}\n";
        break;
    }
}

bool flush(QIODevice &output, QByteArray &buffer, QString &error)
{
    if (buffer.isEmpty())
        return true;
    if (output.write(buffer) != buffer.size()) {
        error = output.errorString();
        return false;
    }
    buffer.clear();
    return true;
}

QString decoded(QStringDecoder &decoder, QByteArrayView bytes)
{
    decoder.resetState();
    QString text = decoder.decode(bytes);
    return text.replace(UndefinedByte, Replacement);
}

QString field(QStringDecoder &decoder, const TShortString &slot)
{
    return decoded(decoder, QByteArrayView(slot.Chars, slot.Length));
}

} // namespace

std::optional<ExportFormat> exportFormatFromName(QStringView name)
{
    const QStringList names = exportFormatNames();
    const qsizetype index = names.indexOf(name.toString());
    if (index < 0)
        return std::nullopt;
    return ExportFormat(index);
}

QStringList exportFormatNames()
{
    return {QStringLiteral("text"), QStringLiteral("tsv"), QStringLiteral("csv"), QStringLiteral("gift"),
            QStringLiteral("jsonl")};
}

QString decodeWindows1251(QByteArrayView bytes)
{
    QStringDecoder decoder("windows-1251");
    return decoded(decoder, bytes);
}

ExportResult exportEntries(QIODevice &input, QIODevice &output, ExportFormat format)
{
    ExportResult result;
    QStringDecoder decoder("windows-1251");
    if (!decoder.isValid()) {
        result.error = QStringLiteral("the windows-1251 text converter is not available");
        return result;
    }

    QByteArray out;
    out.reserve(FlushAt + 4 * qsizetype(TestEntrySize));
    appendHeader(out, format);

    QByteArray chunk(RecordsPerRead * qsizetype(TestEntrySize), Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        // A pipe may hand over less than asked for: fill the chunk first.
        const qint64 got = input.read(chunk.data() + filled, chunk.size() - filled);
        if (got < 0) {
            result.error = input.errorString();
            return result;
        }
        filled += got;
        const bool atEnd = got == 0;
        if (filled < chunk.size() && !atEnd)
            continue;

        const qsizetype records = filled / qsizetype(TestEntrySize);
        for (qsizetype i = 0; i < records; ++i) {
            TTestEntry entry;
            std::memcpy(&entry, chunk.constData() + i * qsizetype(TestEntrySize), sizeof entry);
            appendEntry(out, format, ++result.entries, field(decoder, entry.Question),
                        field(decoder, entry.Answer));
            if (out.size() >= FlushAt && !flush(output, out, result.error))
                return result;
        }
        const qsizetype rest = filled - records * qsizetype(TestEntrySize);
        std::memmove(chunk.data(), chunk.constData() + records * qsizetype(TestEntrySize), std::size_t(rest));
        filled = rest;
        if (atEnd) {
            result.bytesLeftOut = rest;
            break;
        }
    }
    flush(output, out, result.error);
    return result;
}
