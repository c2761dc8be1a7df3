#pragma once

#include <QApplication>
#include <QLocale>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// The application object: owns the main window, runs the event loop and
// shows every failure that a command raises.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;

    // The title that failure boxes carry: the program file's name up to its
    // first dot, all but the first character in lower case.
    [[nodiscard]] static QString titleFromProgramPath(const QString &path, const QLocale &locale = QLocale());

    // The desktop entry the program's windows belong to.
    static constexpr char DesktopEntryId[] = TESTMAKER_APP_ID;

    // Creates the main window, which the application owns from then on.
    template<typename TForm> void CreateForm(TForm *&reference)
    {
        Q_ASSERT(!m_mainForm);
        auto form = std::make_unique<TForm>();
        reference = form.get();
        m_mainForm = std::move(form);
    }

    // Runs createForms, shows the main window and runs the event loop.
    // A failure before the loop is reported as an application error, and
    // the result is then 1.
    int Run(const std::function<void()> &createForms);

    // One modal box with the failure's message, ending in a full stop.
    void ShowException(std::exception_ptr failure);
    [[nodiscard]] static QString messageWithFullStop(QString message);

private:
    // Holds back Qt's messages while the platform is brought up. When it
    // fails, the program ends with status 1: with one line of its own when
    // no display answered, else with Qt's own lines.
    static int &watchPlatformStart(int &argc);
    static void platformStarted();

    void showApplicationError(std::exception_ptr failure);

    std::optional<QString> m_title;
    std::unique_ptr<QWidget> m_mainForm;
};

inline TApplication *Application = nullptr;
