#include "TestExport.h"
#include "TestFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using Pairs = QList<QPair<QByteArray, QByteArray>>;

namespace {

// Records as the program writes them: one buffer for the whole run, so a
// shorter text leaves the tail of a longer one behind its length byte.
QByteArray records(const Pairs &pairs)
{
    QByteArray bytes;
    TTestEntry entry {};
    for (const auto &[question, answer] : pairs) {
        storeText(entry.Question, std::string_view(question.constData(), question.size()));
        storeText(entry.Answer, std::string_view(answer.constData(), answer.size()));
        bytes.append(reinterpret_cast<const char *>(&entry), sizeof entry);
    }
    return bytes;
}

QByteArray exported(const QByteArray &input, ExportFormat format, ExportResult *result = nullptr)
{
    QByteArray in = input;
    QBuffer inBuffer(&in);
    inBuffer.open(QIODevice::ReadOnly);
    QByteArray out;
    QBuffer outBuffer(&out);
    outBuffer.open(QIODevice::WriteOnly);
    const ExportResult r = exportEntries(inBuffer, outBuffer, format);
    if (result)
        *result = r;
    return out;
}

QByteArray windows1251(const QString &text)
{
    return QStringEncoder("windows-1251").encode(text);
}

const QByteArray Vopros = "\xc2\xee\xef\xf0\xee\xf1"; // "Вопрос"
const QByteArray Otvet = "\xce\xf2\xe2\xe5\xf2"; // "Ответ"

} // namespace

class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void formats_data();
    void formats();
    void emptyInputGivesHeaderOnly_data();
    void emptyInputGivesHeaderOnly();
    void undefinedByteBecomesReplacementCharacter();
    void tornRecordIsLeftOutAndCounted();
    void jsonlRoundTrip();
    void commandLine_data();
    void commandLine();
    void unreadableFile();
    void outputFileIsNotLeftHalfWritten();
    void readsStandardInput();
};

void TestExport::formats_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<Pairs>("pairs");
    QTest::addColumn<QByteArray>("expected");

    const int text = int(ExportFormat::Text), tsv = int(ExportFormat::Tsv), csv = int(ExportFormat::Csv),
              gift = int(ExportFormat::Gift), jsonl = int(ExportFormat::Jsonl);
    const Pairs cyrillicAndStale {{Vopros, Otvet}, {"Q", ""}};

    QTest::newRow("text: numbered, Cyrillic, the stale tail does not show")
        << text << cyrillicAndStale
        << QByteArray(
               "1. Вопрос: Вопрос\n   Правильный ответ: Ответ\n\n2. Вопрос: Q\n   Правильный ответ: \n");

    QTest::newRow("tsv: header, Cyrillic, empty answer")
        << tsv << cyrillicAndStale
        << QByteArray("#separator:tab\n#html:false\n#columns:Question\tAnswer\nВопрос\tОтвет\nQ\t\n");
    QTest::newRow("tsv: tab, line break, quote and a leading # are quoted")
        << tsv << Pairs {{"a\tb", "say \"hi\""}, {"#1", "line\nbreak"}, {"x#", "cr\rhere"}}
        << QByteArray("#separator:tab\n#html:false\n#columns:Question\tAnswer\n"
                      "\"a\tb\"\t\"say \"\"hi\"\"\"\n\"#1\"\t\"line\nbreak\"\nx#\t\"cr\rhere\"\n");

    QTest::newRow("csv: header, CRLF, Cyrillic")
        << csv << cyrillicAndStale << QByteArray("question,answer\r\nВопрос,Ответ\r\nQ,\r\n");
    QTest::newRow("csv: comma, quote and line breaks are quoted")
        << csv << Pairs {{"a,b", "\"q\""}, {"two\r\nlines", "tab\tis plain"}}
        << QByteArray("question,answer\r\n\"a,b\",\"\"\"q\"\"\"\r\n\"two\r\nlines\",tab\tis plain\r\n");

    QTest::newRow("gift: short answers, a blank line between")
        << gift << cyrillicAndStale << QByteArray("::1::[plain] Вопрос {=Ответ}\n\n::2::[plain] Q {=}\n");
    QTest::newRow("gift: its special characters are escaped")
        << gift << Pairs {{"2+2=? {~a} #1: x\\y", "4 ~ four = IV"}}
        << QByteArray("::1::[plain] 2+2\\=? \\{\\~a\\} \\#1\\: x\\\\y {=4 \\~ four \\= IV}\n");
    QTest::newRow("gift: line breaks stay inside the question")
        << gift << Pairs {{"one\n\ntwo", "a\r\nb"}} << QByteArray("::1::[plain] one\\n\\ntwo {=a\\nb}\n");
    QTest::newRow("gift: an answer with -> is no matching question")
        << gift << Pairs {{"Arrow?", "a -> b"}} << QByteArray("::1::[plain] Arrow? {a -> b}\n");
    QTest::newRow("gift: a leading %...% is no weight")
        << gift << Pairs {{"Discount?", "%50% off"}}
        << QByteArray("::1::[plain] Discount? {=%100%%50% off}\n");
    QTest::newRow("gift: a leading [format] stays text")
        << gift << Pairs {{"[html]<b>", "[plain] x"}}
        << QByteArray("::1::[plain] [html]<b> {=[plain][plain] x}\n");

    QTest::newRow("jsonl: Cyrillic, the stale tail does not show")
        << jsonl << cyrillicAndStale
        << QByteArray(
               "{\"question\":\"Вопрос\",\"answer\":\"Ответ\"}\n{\"question\":\"Q\",\"answer\":\"\"}\n");
    QTest::newRow("jsonl: quotes, backslashes and control characters are escaped")
        << jsonl << Pairs {{"\"q\"\\", QByteArray("\n\t\x01", 3)}}
        << QByteArray("{\"question\":\"\\\"q\\\"\\\\\",\"answer\":\"\\n\\t\\u0001\"}\n");
}

void TestExport::formats()
{
    QFETCH(int, format);
    QFETCH(Pairs, pairs);
    QFETCH(QByteArray, expected);

    ExportResult result;
    const QByteArray out = exported(records(pairs), ExportFormat(format), &result);
    QCOMPARE(out, expected);
    QCOMPARE(result.entries, pairs.size());
    QCOMPARE(result.bytesLeftOut, 0);
    QVERIFY(result.error.isEmpty());
}

void TestExport::emptyInputGivesHeaderOnly_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("text") << "text" << QByteArray();
    QTest::newRow("tsv") << "tsv" << QByteArray("#separator:tab\n#html:false\n#columns:Question\tAnswer\n");
    QTest::newRow("csv") << "csv" << QByteArray("question,answer\r\n");
    QTest::newRow("gift") << "gift" << QByteArray();
    QTest::newRow("jsonl") << "jsonl" << QByteArray();
}

void TestExport::emptyInputGivesHeaderOnly()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, expected);

    const std::optional<ExportFormat> parsed = exportFormatFromName(format);
    QVERIFY(parsed);
    ExportResult result;
    QCOMPARE(exported(QByteArray(), *parsed, &result), expected);
    QCOMPARE(result.entries, 0);
}

void TestExport::undefinedByteBecomesReplacementCharacter()
{
    QCOMPARE(decodeWindows1251("a\x98z\x88\xff"), QStringLiteral("a\uFFFDz€я"));
    QCOMPARE(exported(records({{"\x98", "ok"}}), ExportFormat::Tsv).split('\n').value(3),
             QByteArray("\xef\xbf\xbd\tok"));
}

void TestExport::tornRecordIsLeftOutAndCounted()
{
    ExportResult result;
    const QByteArray out
        = exported(records({{"one", "1"}, {"two", "2"}}) + QByteArray(100, 'x'), ExportFormat::Csv, &result);
    QCOMPARE(out, QByteArray("question,answer\r\none,1\r\ntwo,2\r\n"));
    QCOMPARE(result.entries, 2);
    QCOMPARE(result.bytesLeftOut, 100);
}

void TestExport::jsonlRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));
    const QList<QPair<QString, QString>> texts {
        {QStringLiteral("Столица России?"), QStringLiteral("Москва")},
        {QStringLiteral("Quote \" and \\ and tab\t"), QStringLiteral("Ёлка, 5 €")},
        {QString(), QStringLiteral("пусто")},
        {QStringLiteral("Кратко"), QString()}};

    // Written by the store, as the program writes them.
    TTestFile file;
    TTestEntry entry {};
    startTestFile(file);
    for (const auto &[question, answer] : texts) {
        storeText(entry.Question, windows1251(question).toStdString());
        storeText(entry.Answer, windows1251(answer).toStdString());
        appendEntry(file, entry);
    }
    closeTestFile(file);

    QFile test(QStringLiteral("test"));
    QVERIFY(test.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = exported(test.readAll(), ExportFormat::Jsonl).split('\n');
    QCOMPARE(lines.size(), texts.size() + 1);
    QVERIFY(lines.last().isEmpty());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QJsonParseError error {};
        const QJsonObject object = QJsonDocument::fromJson(lines.at(i), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(object.value(QLatin1String("question")).toString(), texts.at(i).first);
        QCOMPARE(object.value(QLatin1String("answer")).toString(), texts.at(i).second);
        QCOMPARE(object.size(), 2);
    }
    QDir::setCurrent(QDir::tempPath());
}

void TestExport::commandLine_data()
{
    // Each row: what is in the folder, the arguments, and what comes out.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("test in the current folder by default")
        << "records" << QStringList {"--format", "csv"} << 0
        << QByteArray("question,answer\r\none,1\r\ntwo,2\r\n") << QByteArray();
    QTest::newRow("a missing file") << "" << QStringList {"nothere"} << 1 << QByteArray()
                                    << QByteArray("testmaker-export: nothere: No such file or directory\n");
    QTest::newRow("a folder") << "folder" << QStringList {"test"} << 1 << QByteArray()
                              << QByteArray("testmaker-export: test: file to open is a directory\n");
    QTest::newRow("a torn record at the end")
        << "torn" << QStringList {"-f", "tsv", "test"} << 1
        << QByteArray("#separator:tab\n#html:false\n#columns:Question\tAnswer\none\t1\ntwo\t2\n")
        << QByteArray("testmaker-export: test: the last 7 bytes are not a whole record and were left out\n");
    QTest::newRow("an empty file") << "empty" << QStringList {"-f", "csv"} << 0
                                   << QByteArray("question,answer\r\n") << QByteArray();
    QTest::newRow("an unknown format")
        << "records" << QStringList {"-f", "xml"} << 2 << QByteArray()
        << QByteArray("testmaker-export: unknown format \"xml\"; use one of text, tsv, "
                      "csv, gift, jsonl\n");
    QTest::newRow("an output folder that does not exist")
        << "records" << QStringList {"-o", "no/such/out.csv"} << 1 << QByteArray()
        << QByteArray("testmaker-export: no/such/out.csv: No such file or directory\n");
}

void TestExport::commandLine()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray twoRecords = records({{"one", "1"}, {"two", "2"}});
    QFile test(dir.filePath(QStringLiteral("test")));
    if (setup == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("test")));
    } else if (!setup.isEmpty()) {
        QVERIFY(test.open(QIODevice::WriteOnly));
        if (setup == QLatin1String("records"))
            test.write(twoRecords);
        else if (setup == QLatin1String("torn"))
            test.write(twoRecords + "partial");
        test.close();
    }

    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(EXPORTER), arguments);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.readAllStandardError(), err);
    QCOMPARE(process.readAllStandardOutput(), out);
    QCOMPARE(process.exitCode(), status);
}

void TestExport::unreadableFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile test(dir.filePath(QStringLiteral("test")));
    QVERIFY(test.open(QIODevice::WriteOnly));
    test.write(records({{"q", "a"}}));
    test.close();
    QVERIFY(test.setPermissions(QFileDevice::Permissions()));
    QVERIFY(QFile::setPermissions(dir.path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ExeGroup | QFileDevice::ExeOther));

    // Root reads whatever the permissions say: the exporter runs as nobody
    // then, from a copy that nobody may run wherever the build folder is.
    const QString exporter = dir.filePath(QStringLiteral("testmaker-export"));
    QVERIFY(QFile::copy(QStringLiteral(EXPORTER), exporter));
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.setChildProcessModifier([] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(99);
    });
    process.start(exporter, {QStringLiteral("-o"), QStringLiteral("/tmp/never-written-by-testmaker-export")});
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.readAllStandardError(), QByteArray("testmaker-export: test: Permission denied\n"));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/never-written-by-testmaker-export")));
}

void TestExport::outputFileIsNotLeftHalfWritten()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile previous(dir.filePath(QStringLiteral("out.txt")));
    QVERIFY(previous.open(QIODevice::WriteOnly));
    previous.write("previous contents\n");
    previous.close();

    // The input cannot be read: the earlier output stays as it was, and no
    // temporary file is left beside it.
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(EXPORTER),
                  {QStringLiteral("-o"), QStringLiteral("out.txt"), QStringLiteral("missing")});
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(previous.open(QIODevice::ReadOnly));
    QCOMPARE(previous.readAll(), QByteArray("previous contents\n"));
    previous.close();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"out.txt"});

    // The output device fills up: the command fails and says so.
    QProcess full;
    full.setWorkingDirectory(dir.path());
    full.setStandardOutputFile(QStringLiteral("/dev/full"));
    QFile input(dir.filePath(QStringLiteral("test")));
    QVERIFY(input.open(QIODevice::WriteOnly));
    input.write(records({{"q", "a"}}));
    input.close();
    full.start(QStringLiteral(EXPORTER), {});
    QVERIFY(full.waitForFinished(10000));
    QCOMPARE(full.exitCode(), 1);
    QCOMPARE(full.readAllStandardError(),
             QByteArray("testmaker-export: standard output: No space left on device\n"));

    // A good run replaces the output whole.
    QProcess good;
    good.setWorkingDirectory(dir.path());
    good.start(
        QStringLiteral(EXPORTER),
        {QStringLiteral("-f"), QStringLiteral("jsonl"), QStringLiteral("-o"), QStringLiteral("out.txt")});
    QVERIFY(good.waitForFinished(10000));
    QCOMPARE(good.exitCode(), 0);
    QVERIFY(previous.open(QIODevice::ReadOnly));
    QCOMPARE(previous.readAll(), QByteArray("{\"question\":\"q\",\"answer\":\"a\"}\n"));
}

void TestExport::readsStandardInput()
{
    QProcess process;
    process.start(QStringLiteral(EXPORTER),
                  {QStringLiteral("-f"), QStringLiteral("tsv"), QStringLiteral("-")});
    QVERIFY(process.waitForStarted());
    // Written in pieces that do not fall on record boundaries.
    const QByteArray input = records({{Vopros, Otvet}, {"b", "c"}, {"d", "e"}});
    for (qsizetype at = 0; at < input.size(); at += 300) {
        process.write(input.mid(at, 300));
        QVERIFY(process.waitForBytesWritten());
    }
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.readAllStandardError(), QByteArray());
    QCOMPARE(
        process.readAllStandardOutput(),
        QByteArray("#separator:tab\n#html:false\n#columns:Question\tAnswer\nВопрос\tОтвет\nb\tc\nd\te\n"));
    QCOMPARE(process.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
