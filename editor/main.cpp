#include "EditorWindow.h"
#include "Translations.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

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

    // Docks and task bars find the menu entry's icon and name by this, on
    // X11 with the entry's StartupWMClass, on Wayland by the id itself.
    QGuiApplication::setDesktopFileName(QStringLiteral(TESTMAKER_APP_ID ".editor"));
    // The built-in icon, read by the PNG reader alone: a theme lookup parses
    // the whole icon theme index, and format detection loads every image
    // plugin.
    QImageReader iconReader(QStringLiteral(":/icons/" TESTMAKER_APP_ID ".png"), "png");
    iconReader.setAutoDetectImageFormat(false);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(iconReader.read())));

    EditorWindow window;
    const QStringList files = parser.positionalArguments();
    window.openAtStart(files.isEmpty() ? QString() : files.constFirst());
    window.show();
    return app.exec();
}
