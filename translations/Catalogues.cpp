#include "Catalogues.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

bool install(QCoreApplication &application, const std::function<bool(QTranslator &)> &load,
             QString *language = nullptr)
{
    auto *translator = new QTranslator(&application);
    if (!load(*translator)) {
        delete translator;
        return false;
    }
    if (language)
        *language = translator->language();
    application.installTranslator(translator);
    return true;
}

} // namespace

void installCatalogues(QCoreApplication &application, const QStringList &names)
{
    if (names.isEmpty())
        return;
    // The first catalogue chooses the language; the others follow it.
    QString language;
    if (!install(
            application,
            [&](QTranslator &translator) {
                return translator.load(QLocale(), names.first(), u"_"_s, u":/i18n"_s);
            },
            &language))
        return;
    for (qsizetype i = 1; i < names.size(); ++i)
        install(application, [&](QTranslator &translator) {
            return translator.load(names.at(i) + u'_' + language, u":/i18n"_s);
        });
    install(application, [&](QTranslator &translator) {
        return translator.load(u"qtbase_"_s + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    });
}
