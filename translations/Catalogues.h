#pragma once

#include <QStringList>

class QCoreApplication;

// Installs a program's own catalogues, embedded under :/i18n, in the first
// of the user's languages that the first of them is translated to, and Qt's
// own catalogue (qtbase: the standard dialogs, buttons and the command line
// parser's texts) in that same language, so that one run speaks one
// language. English, the language of the sources, needs none of them. The
// translators belong to the application and end with it.
void installCatalogues(QCoreApplication &application, const QStringList &names);
