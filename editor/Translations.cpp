#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

void installTranslators(QCoreApplication &application)
{
    auto *own = new QTranslator(&application);
    if (own->load(QLocale(), u"testmaker-editor"_s, u"_"_s, u":/i18n"_s))
        QCoreApplication::installTranslator(own);
    // The exporter's messages, which File > Export shows.
    auto *exporter = new QTranslator(&application);
    if (exporter->load(QLocale(), u"testmaker-export"_s, u"_"_s, u":/i18n"_s))
        QCoreApplication::installTranslator(exporter);
    auto *qt = new QTranslator(&application);
    if (qt->load(QLocale(), u"qtbase"_s, u"_"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
}
