#include "TestSupport.h"

#include <QProcess>
#include <QTest>

// The skip of a test whose tool is missing, seen from outside: this program
// runs its own helper case in a child, as ctest would run it.
class TestSupportTest : public QObject
{
    Q_OBJECT

private slots:
    void missingToolIsASkipOrUnderCiAFailure_data();
    void missingToolIsASkipOrUnderCiAFailure();
    void presentToolLetsTheTestGoOn();
};

// What the cases above run in a child.
class HelperCase : public QObject
{
    Q_OBJECT

private slots:
    void needsAMissingTool();
};

void TestSupportTest::missingToolIsASkipOrUnderCiAFailure_data()
{
    QTest::addColumn<QString>("ci");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("outside CI: skipped, naming the tool")
        << "" << 0
        << QByteArray("SKIP   : HelperCase::needsAMissingTool() no-such-tool-here is not installed");
    QTest::newRow("CI=true: failed, naming the tool")
        << "true" << 1
        << QByteArray("FAIL!  : HelperCase::needsAMissingTool() no-such-tool-here is not "
                      "installed (CI=true: a test may not be skipped)");
}

void TestSupportTest::missingToolIsASkipOrUnderCiAFailure()
{
    QFETCH(QString, ci);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, line);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESTSUPPORT_HELPER"), QStringLiteral("1"));
    environment.remove(QStringLiteral("CI"));
    if (!ci.isEmpty())
        environment.insert(QStringLiteral("CI"), ci);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("needsAMissingTool")});
    QVERIFY(child.waitForFinished(20000));
    const QByteArray out = child.readAllStandardOutput();
    QCOMPARE(child.exitCode(), exitCode);
    QVERIFY2(out.contains(line), out.constData());
    // The test went no further than the helper.
    QVERIFY2(!out.contains("went on"), out.constData());
}

void TestSupportTest::presentToolLetsTheTestGoOn()
{
    QVERIFY(TestSupport::requireTool("sh"));
}

void HelperCase::needsAMissingTool()
{
    REQUIRE_TOOL("no-such-tool-here");
    qInfo("went on");
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (!qEnvironmentVariableIsEmpty("TESTSUPPORT_HELPER")) {
        HelperCase helper;
        return QTest::qExec(&helper, argc, argv);
    }
    TestSupportTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_testsupport.moc"
