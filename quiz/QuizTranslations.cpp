#include "QuizTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

using namespace Qt::StringLiterals;

void QuizTranslations::install(QCoreApplication &application)
{
    if (m_quiz.isEmpty())
        (void)m_quiz.load(QLocale(), u"testmaker-quiz"_s, u"_"_s, u":/i18n"_s);
    if (m_qt.isEmpty())
        (void)m_qt.load(QLocale(), u"qtbase"_s, u"_"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (!m_quiz.isEmpty())
        application.installTranslator(&m_quiz);
    if (!m_qt.isEmpty())
        application.installTranslator(&m_qt);
}
