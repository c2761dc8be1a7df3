#include "Application.h"
#include "InOutError.h"
#include "Unit1.h"
#include "WindowSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

struct SeenBox
{
    explicit SeenBox(const QMessageBox *box);

    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool modal = false;
    // How wide the caption is in bold, and how much room a title bar as
    // wide as the box leaves it beside an icon and three buttons, laid out
    // by the style as Qt lays out its own title bars.
    int captionWidth = 0;
    int captionRoom = 0;
};

SeenBox::SeenBox(const QMessageBox *box)
    : title(box->windowTitle())
    , text(box->text())
    , icon(box->icon())
    , buttons(int(box->buttons().size()))
    , modal(box->isModal())
{
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    captionWidth = QFontMetrics(bold).horizontalAdvance(title);
    QStyleOptionTitleBar bar;
    bar.initFrom(box);
    bar.fontMetrics = QFontMetrics(bold);
    bar.text = title;
    bar.icon = QApplication::windowIcon();
    bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    bar.subControls = QStyle::SC_All;
    bar.rect = QRect(0, 0, box->width(), box->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, box));
    captionRoom
        = box->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, box).width();
}

// Waits for the next modal message box, notes what it shows, runs whileOpen
// and then presses its OK button.
class BoxWatcher
{
public:
    explicit BoxWatcher(std::function<void()> whileOpen = {})
        : m_whileOpen(std::move(whileOpen))
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { look(); });
        m_timer.start(10);
    }

    [[nodiscard]] const QList<SeenBox> &seen() const { return m_seen; }

private:
    void look()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        m_timer.stop();
        m_seen.append(SeenBox(box));
        if (m_whileOpen)
            m_whileOpen();
        box->button(QMessageBox::Ok)->click();
        m_timer.start(10);
    }

    QTimer m_timer;
    std::function<void()> m_whileOpen;
    QList<SeenBox> m_seen;
};

} // namespace

using namespace TestSupport;

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void titleFromProgramPath_data();
    void titleFromProgramPath();
    void messageWithFullStop_data();
    void messageWithFullStop();
    void failureIsShownInOneBox_data();
    void failureIsShownInOneBox();
    void loopGoesOnAfterFailure();
    void clicksHaveNoEffectWhileBoxIsOpen();
    void runEndsWithZeroWhenWindowIsClosed_data();
    void runEndsWithZeroWhenWindowIsClosed();
    void failedCreationIsAnApplicationError_data();
    void failedCreationIsAnApplicationError();
    void boxIsWideEnoughForItsCaption();
    void windowNamesItsDesktopEntry();
    void windowCarriesTheProgramsIcon();
    void noDisplayIsOneLineAndStatus1_data();
    void noDisplayIsOneLineAndStatus1();
    void otherPlatformFailuresKeepQtsLines_data();
    void otherPlatformFailuresKeepQtsLines();

private:
    void showForm();
    std::unique_ptr<FreshRun> m_run;
    std::unique_ptr<TForm1> m_form;
};

void TestApplication::init()
{
    m_run = std::make_unique<FreshRun>();
    QVERIFY(m_run->isValid());
}

void TestApplication::cleanup()
{
    m_form.reset();
    m_run.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestApplication::showForm()
{
    m_form = std::make_unique<TForm1>();
    Form1 = m_form.get();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestApplication::titleFromProgramPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("title");

    QTest::newRow("a plain name") << "/usr/bin/testmaker"
                                  << "en_US"
                                  << "testmaker";
    QTest::newRow("several dots: cut before the first") << "/opt/my.test.maker.bin"
                                                        << "en_US"
                                                        << "my";
    QTest::newRow("all capitals: only the first stays") << "/opt/TESTMAKER.EXE"
                                                        << "en_US"
                                                        << "Testmaker";
    QTest::newRow("a lower-case first letter is kept") << "/opt/tESTMAKER"
                                                       << "en_US"
                                                       << "testmaker";
    QTest::newRow("dots in the folder do not count") << "/home/a.b/bin/Prog"
                                                     << "en_US"
                                                     << "Prog";
    QTest::newRow("Cyrillic") << "/opt/ТЕСТ.bin"
                              << "ru_RU"
                              << "Тест";
    QTest::newRow("lower case by the locale") << "/opt/TITLE"
                                              << "tr_TR"
                                              << "Tıtle";
    QTest::newRow("a name that begins with a dot") << "/opt/.hidden"
                                                   << "en_US"
                                                   << "";
}

void TestApplication::titleFromProgramPath()
{
    QFETCH(QString, path);
    QFETCH(QString, locale);
    QFETCH(QString, title);

    QCOMPARE(TApplication::titleFromProgramPath(path, QLocale(locale)), title);
}

void TestApplication::messageWithFullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("a letter") << "Disk full"
                              << "Disk full.";
    QTest::newRow("a digit") << "I/O error 103"
                             << "I/O error 103.";
    QTest::newRow("a full stop already") << "Done."
                                         << "Done.";
    QTest::newRow("a comma sorts before the full stop") << "Wait,"
                                                        << "Wait,";
    QTest::newRow("a space sorts before the full stop") << "Trailing "
                                                        << "Trailing ";
    QTest::newRow("a slash sorts after it") << "path/"
                                            << "path/.";
    QTest::newRow("empty") << ""
                           << "";
}

void TestApplication::messageWithFullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);

    QCOMPARE(TApplication::messageWithFullStop(message), shown);
}

void TestApplication::failureIsShownInOneBox_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");

    QTest::newRow("close before start") << ""
                                        << "Button2"
                                        << "I/O error 103.";
    QTest::newRow("enter after a failed start") << "failed start"
                                                << "Button1"
                                                << "File access denied.";
    QTest::newRow("enter on a full disk") << "size limit"
                                          << "Button1"
                                          << "Disk full.";
}

void TestApplication::failureIsShownInOneBox()
{
    QFETCH(QString, fault);
    QFETCH(QString, button);
    QFETCH(QString, text);

    showForm();
    if (!fault.isEmpty())
        click(Form1, "Button3");
    if (fault == QLatin1String("failed start")) {
        QVERIFY(QDir().rename(QStringLiteral("test"), QStringLiteral("moved")));
        QVERIFY(QDir().mkdir(QStringLiteral("test")));
        BoxWatcher startBox;
        click(Form1, "Button3");
        QCOMPARE(startBox.seen().size(), 1);
        QTRY_VERIFY(m_form->isActiveWindow());
    }

    std::optional<FileSizeLimit> limit;
    if (fault == QLatin1String("size limit")) {
        limit.emplace(0);
        QVERIFY(limit->isSet());
    }

    auto *pressed = control<QPushButton>(Form1, qPrintable(button));
    BoxWatcher watcher;
    QTest::mouseClick(pressed, Qt::LeftButton);
    limit.reset();
    QCOMPARE(watcher.seen().size(), 1);
    const SeenBox &box = watcher.seen().first();
    QCOMPARE(box.text, text);
    // The caption is this program file's name by the title rule.
    QCOMPARE(box.title, QStringLiteral("tst_application"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, 1);
    QVERIFY(box.modal);

    QVERIFY(m_form->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), pressed);
}

void TestApplication::loopGoesOnAfterFailure()
{
    showForm();
    {
        BoxWatcher watcher;
        click(Form1, "Button2");
        QCOMPARE(watcher.seen().size(), 1);
    }
    QTRY_COMPARE(QApplication::focusWidget(), control<QWidget>(Form1, "Button2"));
    click(Form1, "Button3");
    QVERIFY(control<QWidget>(Form1, "Edit1")->isVisible());
    QVERIFY(QFileInfo::exists(QStringLiteral("test")));
}

void TestApplication::clicksHaveNoEffectWhileBoxIsOpen()
{
    showForm();
    // Through the window system, as a user's click and key would come.
    BoxWatcher watcher([this] {
        auto *start = control<QWidget>(Form1, "Button3");
        QTest::mouseClick(m_form->windowHandle(), Qt::LeftButton, {},
                          start->mapTo(m_form.get(), start->rect().center()));
        QTest::keyClick(m_form->windowHandle(), Qt::Key_Return);
    });
    click(Form1, "Button2");
    QCOMPARE(watcher.seen().size(), 1);
    QVERIFY(!QFileInfo::exists(QStringLiteral("test")));
    QVERIFY(!control<QWidget>(Form1, "Edit1")->isVisible());
}

void TestApplication::runEndsWithZeroWhenWindowIsClosed_data()
{
    QTest::addColumn<bool>("byCloseCommand");
    QTest::newRow("by its own close control, right after start-up") << false;
    QTest::newRow("by the close command, after an entry") << true;
}

void TestApplication::runEndsWithZeroWhenWindowIsClosed()
{
    QFETCH(bool, byCloseCommand);

    BoxWatcher watcher;
    QTimer::singleShot(0, this, [&] {
        QVERIFY(Form1 && Form1->isVisible());
        if (byCloseCommand) {
            click(Form1, "Button3");
            QTest::keyClicks(control<QLineEdit>(Form1, "Edit1"), QStringLiteral("q"));
            click(Form1, "Button1");
            click(Form1, "Button2");
        } else {
            Form1->close();
        }
    });
    QCOMPARE(Application->Run([] { Application->CreateForm(Form1); }), 0);
    QCOMPARE(Form1, nullptr);
    QVERIFY(watcher.seen().isEmpty());
    if (byCloseCommand)
        QCOMPARE(QFileInfo(QStringLiteral("test")).size(), 512);
    else
        QVERIFY(!QFileInfo::exists(QStringLiteral("test")));
}

void TestApplication::failedCreationIsAnApplicationError_data()
{
    QTest::addColumn<std::function<void()>>("create");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("message");

    QTest::newRow("an I/O failure") << std::function<void()>([] { throw EInOutError(5); }) << "EInOutError"
                                    << "File access denied";
    QTest::newRow("a standard exception")
        << std::function<void()>([] { throw std::out_of_range("No window at index 2"); })
        << "std::out_of_range"
        << "No window at index 2";
}

void TestApplication::failedCreationIsAnApplicationError()
{
    QFETCH(std::function<void()>, create);
    QFETCH(QString, className);
    QFETCH(QString, message);

    BoxWatcher watcher;
    QCOMPARE(Application->Run(create), 1);
    QCOMPARE(watcher.seen().size(), 1);
    const SeenBox &box = watcher.seen().first();
    QCOMPARE(box.title, QStringLiteral("Application Error"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    const QStringList lines = box.text.split(u'\n');
    QCOMPARE(lines.size(), 2);
    const QString module = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QVERIFY2(QRegularExpression(QStringLiteral("^Exception %1 in module %2 at [0-9A-F]{16}\\.$")
                                    .arg(QRegularExpression::escape(className), module))
                 .match(lines.at(0))
                 .hasMatch(),
             qPrintable(lines.at(0)));
    QCOMPARE(lines.at(1), message);
}

void TestApplication::boxIsWideEnoughForItsCaption()
{
    showForm();
    BoxWatcher watcher;
    click(Form1, "Button2");
    QCOMPARE(watcher.seen().size(), 1);
    const SeenBox &box = watcher.seen().first();
    QVERIFY2(box.captionWidth <= box.captionRoom,
             qPrintable(QStringLiteral("the caption takes %1 px, its title bar leaves %2")
                            .arg(box.captionWidth)
                            .arg(box.captionRoom)));
}

void TestApplication::windowNamesItsDesktopEntry()
{
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("io.github.testmaker.testmaker"));
    QFile entry(QStringLiteral(DATA_DIR "/io.github.testmaker.testmaker.desktop"));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    // Docks on X11 match the window's WM_CLASS, which Qt takes from the
    // program file's name.
    QVERIFY(entry.readAll().split('\n').contains("StartupWMClass="
                                                 + QFileInfo(QStringLiteral(TESTMAKER)).fileName().toUtf8()));
}

void TestApplication::windowCarriesTheProgramsIcon()
{
    showForm();
    const QIcon icon = m_form->windowIcon();
    QVERIFY(!icon.isNull());
    // No theme here has it: the one built into the program stands in.
    const QImage expected(QStringLiteral(DATA_DIR "/io.github.testmaker.testmaker.png"));
    QVERIFY(!expected.isNull());
    QCOMPARE(icon.pixmap(expected.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
             expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

namespace {

// Starts the real program with the display variables as given and the
// rest of this environment, and waits for it to end.
struct ProgramStart
{
    int exitCode = -1;
    QByteArray err;
    QByteArray out;
};

ProgramStart startProgram(const QString &folder, const QList<std::pair<const char *, QString>> &variables)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    for (const auto &[name, value] : variables)
        environment.insert(QLatin1String(name), value);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(TESTMAKER), QStringList());
    ProgramStart start;
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit)
        return start;
    start.exitCode = process.exitCode();
    start.err = process.readAllStandardError();
    start.out = process.readAllStandardOutput();
    return start;
}

} // namespace

void TestApplication::noDisplayIsOneLineAndStatus1_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");
    QTest::newRow("no DISPLAY or WAYLAND_DISPLAY") << ""
                                                   << "";
    QTest::newRow("a DISPLAY that does not answer") << ""
                                                    << ":4711";
    QTest::newRow("xcb asked for by name, no server") << "xcb"
                                                      << ":4711";
}

void TestApplication::noDisplayIsOneLineAndStatus1()
{
    QFETCH(QString, platform);
    QFETCH(QString, display);

    QList<std::pair<const char *, QString>> variables;
    if (!platform.isEmpty())
        variables.append({"QT_QPA_PLATFORM", platform});
    if (!display.isEmpty())
        variables.append({"DISPLAY", display});
    const ProgramStart start = startProgram(m_run->path(), variables);
    QCOMPARE(start.exitCode, 1);
    QCOMPARE(start.err.count('\n'), 1);
    QVERIFY2(start.err.startsWith("testmaker: no display could be opened")
                 && start.err.contains("graphical session"),
             start.err.constData());
    QCOMPARE(start.out, QByteArray());
    QVERIFY(!QFileInfo::exists(m_run->filePath(QStringLiteral("test"))));
}

void TestApplication::otherPlatformFailuresKeepQtsLines_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QByteArray>("qtsLine");
    QTest::newRow("an unknown platform")
        << "nosuchplugin" << QByteArray("Could not find the Qt platform plugin \"nosuchplugin\"");
    QTest::newRow("a list of missing platforms")
        << "nosuch1;nosuch2" << QByteArray("Could not find the Qt platform plugin \"nosuch2\"");
}

void TestApplication::otherPlatformFailuresKeepQtsLines()
{
    QFETCH(QString, platform);
    QFETCH(QByteArray, qtsLine);

    // A display that answers or not makes no difference here: no plugin
    // gets as far as asking.
    const ProgramStart start
        = startProgram(m_run->path(), {{"QT_QPA_PLATFORM", platform}, {"DISPLAY", QStringLiteral(":4711")}});
    QCOMPARE(start.exitCode, 1);
    QVERIFY2(start.err.contains(qtsLine), start.err.constData());
    // Qt's fatal line, which names the plugins there are.
    QVERIFY2(start.err.contains("no Qt platform plugin could be initialized")
                 && start.err.contains("Available platform plugins are:"),
             start.err.constData());
    QVERIFY2(!start.err.contains("no display could be opened"), start.err.constData());
    QVERIFY(!QFileInfo::exists(m_run->filePath(QStringLiteral("test"))));
}

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
