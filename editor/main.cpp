#include "EditorWindow.h"
#include "Translations.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("testmaker"));
    QCoreApplication::setApplicationName(QStringLiteral("testmaker-editor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));
    installTranslators(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("main", "Opens, corrects and extends a test file."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("file"),
        QCoreApplication::translate("main", "The test to open (default: test, when it exists)."),
        QStringLiteral("[FILE]"));
    parser.process(app);

    EditorWindow window;
    const QStringList files = parser.positionalArguments();
    window.openAtStart(files.isEmpty() ? QString() : files.constFirst());
    window.show();
    return app.exec();
}
