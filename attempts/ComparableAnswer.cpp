#include "ComparableAnswer.h"

QString comparableAnswer(const QString &text)
{
    // Case folding turns «Ё» into «ё», so one replacement covers both.
    return text.normalized(QString::NormalizationForm_C).simplified().toCaseFolded().replace(u'ё', u'е');
}
