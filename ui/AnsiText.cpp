#include "AnsiText.h"

#include <QStringEncoder>

namespace {

constexpr char CodecName[] = "windows-1251";

} // namespace

bool ansiCodecAvailable()
{
    return QStringEncoder(CodecName).isValid();
}

std::string toWindows1251(QStringView text)
{
    QStringEncoder encoder(CodecName);
    const QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError() && bytes.size() == text.size())
        return bytes.toStdString();

    // The converter writes 0x1A for what it cannot represent: go character
    // by character and put "?" there instead, so that one character stays
    // one byte and the field's 255-character limit keeps its meaning.
    std::string result;
    result.reserve(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length
            = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        QStringEncoder single(CodecName);
        const QByteArray byte = single.encode(text.sliced(i, length));
        result += !single.hasError() && byte.size() == 1 ? byte[0] : '?';
        i += length;
    }
    return result;
}
