#include "AnswerMatch.h"

#include "Windows1251.h"

QString decodedText(std::string_view bytes)
{
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes)
        *out++ = QChar(Windows1251::ToUnicode[static_cast<unsigned char>(byte)]);
    return text;
}

QString comparableAnswer(const QString &text)
{
    // Case folding turns «Ё» into «ё», so one replacement covers both.
    return text.normalized(QString::NormalizationForm_C).simplified().toCaseFolded().replace(u'ё', u'е');
}

bool answerMatches(const QString &typed, const QString &correct)
{
    return comparableAnswer(typed) == comparableAnswer(correct);
}
