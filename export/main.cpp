#include "ExportCommand.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <csignal>

int main(int argc, char *argv[])
{
    // QCoreApplication takes arguments such as -qmljsdebugger=... out of
    // argv, even after "--": the command reads a copy made before.
    const QStringList arguments = ExportCommand::argumentsFromBytes(argc, argv);
    // A file size limit fails the write with EFBIG, named in a message,
    // instead of killing the export with its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("testmaker-export"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESTMAKER_VERSION));

    // The messages in the first of the user's languages that they are
    // translated to, and the command line parser's own texts in the same
    // one from Qt's catalogue, so that one run speaks one language. Both
    // before the options are made: their descriptions are translated as
    // they are added.
    QTranslator translator;
    QTranslator qtTranslator;
    if (translator.load(QLocale(), QStringLiteral("testmaker-export"), QStringLiteral("_"),
                        QStringLiteral(":/i18n"))) {
        QCoreApplication::installTranslator(&translator);
        if (qtTranslator.load(QStringLiteral("qtbase_") + translator.language(),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&qtTranslator);
    }

    return ExportCommand::execute(arguments);
}
