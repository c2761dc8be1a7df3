#include "Application.h"

#include "CommandDispatch.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QImageReader>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QSpacerItem>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cxxabi.h>
#include <stdexcept>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace {

struct FailureText
{
    QString className;
    QString message;
    const void *address = nullptr;
};

QString demangled(const std::type_info *type)
{
    if (!type)
        return QStringLiteral("unknown");
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : type->name());
}

FailureText describe(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return {demangled(abi::__cxa_current_exception_type()), QString::fromUtf8(e.what()), &e};
    } catch (...) {
        return {demangled(abi::__cxa_current_exception_type()), QString(), nullptr};
    }
}

// How wide a failure box is at least, for its whole caption to show.
int captionWidth(const QString &title)
{
    // Window managers draw captions in bold; the rest is room for a title
    // bar's icon and its three buttons.
    QFont captionFont = QApplication::font("QMdiSubWindowTitleBar");
    captionFont.setBold(true);
    const QFontMetrics metrics(captionFont);
    return metrics.horizontalAdvance(title) + 8 * metrics.height();
}

// One modal box with the stop icon and a single OK button, wide enough for
// a window manager to show its whole caption beside its own buttons.
void showErrorBox(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(captionWidth(title), 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
}

struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> &heldMessages()
{
    static std::vector<HeldMessage> held;
    return held;
}

// Whether a held line says that the platform plugin loaded but found no
// display to talk to, as opposed to a plugin that is missing or broken.
bool isNoDisplay(const HeldMessage &message)
{
    return (message.category == "qt.qpa.xcb" && message.text.startsWith(u"could not connect to display"))
        || (message.category == "qt.qpa.wayland" && message.text.startsWith(u"Failed to create wl_display"));
}

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        heldMessages().push_back({type, context.category, text});
        return;
    }
    // Without a display Qt's own lines ("Reinstalling the application may
    // fix this problem") would only mislead, so that case gets one line of
    // ours. Any other failure is a packager's to mend: Qt's lines name the
    // plugin. Either way no abort, which would leave a core dump.
    const std::vector<HeldMessage> held = std::exchange(heldMessages(), {});
    if (std::any_of(held.begin(), held.end(), isNoDisplay)) {
        std::fputs(
            "testmaker: no display could be opened (neither DISPLAY nor WAYLAND_DISPLAY names one that "
            "answers); testmaker is a desktop program: start it from a graphical session\n",
            stderr);
        ::_exit(1);
    }
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage &message : held)
        qt_message_output(message.type, QMessageLogContext(nullptr, 0, nullptr, message.category.constData()),
                          message.text);
    std::fputs(qPrintable(qFormatLogMessage(type, context, text) + u'\n'), stderr);
    ::_exit(1);
}

} // namespace

int &TApplication::watchPlatformStart(int &argc)
{
    previousHandler = qInstallMessageHandler(holdMessage);
    return argc;
}

void TApplication::platformStarted()
{
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage &message : std::exchange(heldMessages(), {}))
        qt_message_output(message.type, QMessageLogContext(nullptr, 0, nullptr, message.category.constData()),
                          message.text);
}

TApplication::TApplication(int &argc, char **argv)
    : QApplication(watchPlatformStart(argc), argv)
{
    platformStarted();
    // Docks and task bars find the menu entry's icon and name by this, on
    // X11 with the entry's StartupWMClass, on Wayland by the id itself.
    setDesktopFileName(QLatin1String(DesktopEntryId));
    // The built-in icon, read by the PNG reader alone: a theme lookup parses
    // the whole icon theme index, and format detection loads every image
    // plugin. Docks and menus take the themed icon from the desktop entry.
    QImageReader iconReader(QStringLiteral(":/icons/" TESTMAKER_APP_ID ".png"), "png");
    iconReader.setAutoDetectImageFormat(false);
    setWindowIcon(QIcon(QPixmap::fromImage(iconReader.read())));
    Application = this;
    setFailureHandler([this](std::exception_ptr failure) { ShowException(failure); });
}

TApplication::~TApplication()
{
    setFailureHandler({});
    m_mainForm.reset();
    if (Application == this)
        Application = nullptr;
}

QString TApplication::titleFromProgramPath(const QString &path, const QLocale &locale)
{
    // Up to the first dot of the file's name.
    const QString name = QFileInfo(path).baseName();
    if (name.isEmpty())
        return name;
    const qsizetype first
        = name.at(0).isHighSurrogate() && name.size() > 1 && name.at(1).isLowSurrogate() ? 2 : 1;
    return name.left(first) + locale.toLower(name.mid(first));
}

QString TApplication::messageWithFullStop(QString message)
{
    if (!message.isEmpty() && message.back() > u'.')
        message += u'.';
    return message;
}

int TApplication::Run(const std::function<void()> &createForms)
{
    try {
        createForms();
        if (!m_mainForm)
            throw std::logic_error("No main window was created");
        m_mainForm->show();
    } catch (...) {
        showApplicationError(std::current_exception());
        m_mainForm.reset();
        return 1;
    }
    const int result = exec();
    // The application's windows end with the loop.
    m_mainForm.reset();
    return result;
}

void TApplication::ShowException(std::exception_ptr failure)
{
    const FailureText failureText = describe(failure);
    QString text = messageWithFullStop(failureText.message);
    if (text.isEmpty())
        text = QStringLiteral("Exception %1.").arg(failureText.className);
    const QPointer<QWidget> active = activeWindow();
    // Worked out on the first failure: lower case by the locale needs ICU,
    // which a start with no failure never touches.
    if (!m_title)
        m_title = titleFromProgramPath(applicationFilePath());
    showErrorBox(*m_title, text);
    // Back to the window that was active, whose focus is still on the
    // control that had it.
    if (active)
        active->activateWindow();
}

void TApplication::showApplicationError(std::exception_ptr failure)
{
    const FailureText failureText = describe(failure);
    const QString text
        = QStringLiteral("Exception %1 in module %2 at %3.\n%4")
              .arg(failureText.className, QFileInfo(applicationFilePath()).fileName(),
                   QStringLiteral("%1").arg(quintptr(failureText.address), 16, 16, QChar(u'0')).toUpper(),
                   failureText.message);
    showErrorBox(QStringLiteral("Application Error"), text);
}
