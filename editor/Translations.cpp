#include "Translations.h"

#include "Catalogues.h"

void installTranslators(QCoreApplication &application)
{
    // The exporter's messages are among the editor's: File > Export shows them.
    installCatalogues(application, {QStringLiteral("testmaker-editor"), QStringLiteral("testmaker-export")});
}
