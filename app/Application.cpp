#include "Application.h"

#include "CommandDispatch.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <cxxabi.h>
#include <stdexcept>
#include <typeinfo>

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

// One modal box with the stop icon and a single OK button.
void showErrorBox(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
    , m_title(titleFromProgramPath(applicationFilePath()))
{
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
    QString name = path.mid(path.lastIndexOf(u'/') + 1);
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0)
        name.truncate(dot);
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
    showErrorBox(m_title, text);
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
