#include "GiftReader.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// The escapes of GIFT: "\:", "\#", "\=", "\{", "\}", "\~", "\n" and "\\".
// Any other backslash stays, as in Moodle: "\*" reaches the short answer.
bool isEscape(QChar next)
{
    return QStringView(u":#={}~n\\").contains(next);
}

QString unescaped(const QString &text)
{
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\\' && i + 1 < text.size() && isEscape(text.at(i + 1))) {
            const QChar next = text.at(++i);
            plain += next == u'n' ? QChar(u'\n') : next;
        } else {
            plain += text.at(i);
        }
    }
    return plain;
}

// The text with each escaped character replaced by "_", so that searches
// for the special characters see only the unescaped ones; positions stay.
QString masked(const QString &text)
{
    QString result = text;
    for (qsizetype i = 0; i + 1 < result.size(); ++i)
        if (result.at(i) == u'\\' && isEscape(result.at(i + 1))) {
            result[i + 1] = u'_';
            result[i] = u'_';
            ++i;
        }
    return result;
}

QString withoutFormat(QString text)
{
    text = text.trimmed();
    for (const char *format : {"[plain]", "[html]", "[moodle]", "[markdown]"})
        if (text.startsWith(QLatin1String(format)))
            return text.mid(qsizetype(std::strlen(format))).trimmed();
    return text;
}

// Splits source at each unescaped separator.
QStringList split(const QString &source, QChar separator)
{
    const QString mask = masked(source);
    QStringList parts;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= mask.size(); ++i)
        if (i == mask.size() || mask.at(i) == separator) {
            parts << source.mid(from, i - from);
            from = i + 1;
        }
    return parts;
}

// What a short answer's pattern accepts: false when an asterisk that is
// not escaped makes it a wildcard.
bool literalOfPattern(const QString &pattern, QString &literal)
{
    literal.clear();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern.at(i) == u'*' && (i == 0 || pattern.at(i - 1) != u'\\'))
            return false;
        if (pattern.at(i) == u'\\' && i + 1 < pattern.size() && pattern.at(i + 1) == u'*')
            continue;
        literal += pattern.at(i);
    }
    return true;
}

GiftQuestion readQuestion(QString source)
{
    GiftQuestion question;
    source = source.trimmed();
    if (source.startsWith(QLatin1String("$CATEGORY:"))) {
        question.kind = QStringLiteral("category");
        return question;
    }
    if (source.startsWith(QLatin1String("::"))) {
        const qsizetype end = masked(source).indexOf(QLatin1String("::"), 2);
        if (end > 0) {
            question.name = unescaped(source.mid(2, end - 2)).trimmed();
            source = source.mid(end + 2).trimmed();
        }
    }
    const QString mask = masked(source);
    const qsizetype open = mask.indexOf(u'{');
    const qsizetype close = mask.indexOf(u'}');
    if (open < 0 || close < open) {
        question.kind = QStringLiteral("unparsable");
        return question;
    }
    question.text = unescaped(withoutFormat(source.left(open) + source.mid(close + 1)));
    const QString answerText = source.mid(open + 1, close - open - 1).trimmed();
    const QString answerMask = masked(answerText);
    static const QRegularExpression ordering(QStringLiteral("^\\s*>\\s*\\d+"));
    if (ordering.match(answerText).hasMatch()) {
        question.kind = QStringLiteral("ordering");
    } else if (answerText.isEmpty()) {
        question.kind = QStringLiteral("essay");
    } else if (answerMask.startsWith(u'#')) {
        question.kind = QStringLiteral("numerical");
    } else if (answerMask.contains(u'~')) {
        question.kind = QStringLiteral("multichoice");
    } else if (answerMask.contains(u'=') && answerMask.contains(QLatin1String("->"))) {
        question.kind = QStringLiteral("matching");
    } else if (QStringList {"T", "TRUE", "F", "FALSE"}.contains(split(answerText, u'#').first().trimmed())) {
        question.kind = QStringLiteral("truefalse");
    } else {
        QStringList answers = split(answerText, u'=');
        if (answers.first().trimmed().isEmpty())
            answers.removeFirst();
        if (answers.size() != 1) {
            question.kind = QStringLiteral("shortanswer with %1 answers").arg(answers.size());
            return question;
        }
        QString answer = answers.first().trimmed();
        static const QRegularExpression weight(QStringLiteral("^%-*([0-9]{1,2})\\.?([0-9]*)%"));
        if (weight.match(answer).hasMatch()) {
            const qsizetype end = answer.indexOf(u'%', 1);
            question.weight = answer.mid(1, end - 1);
            answer = answer.mid(end + 1);
        }
        // A "#" that is not escaped starts the feedback.
        answer = split(answer, u'#').first();
        const QString pattern = unescaped(withoutFormat(answer));
        question.kind = literalOfPattern(pattern, question.answer)
            ? QStringLiteral("shortanswer")
            : QStringLiteral("shortanswer with a wildcard");
    }
    return question;
}

} // namespace

QList<GiftQuestion> readGift(const QByteArray &file)
{
    QList<GiftQuestion> questions;
    QStringList block;
    const auto finish = [&] {
        const QString source = block.join(u'\n');
        block.clear();
        if (!source.trimmed().isEmpty())
            questions << readQuestion(source);
    };
    for (const QString &line : QString::fromUtf8(file).split(u'\n')) {
        if (line.trimmed().isEmpty())
            finish();
        else if (!line.trimmed().startsWith(QLatin1String("//")))
            block << line;
    }
    finish();
    return questions;
}
