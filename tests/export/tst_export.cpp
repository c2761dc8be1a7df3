#include "TestExport.h"
#include "TestFile.h"

#include "Windows1251.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

QByteArray exported(const QByteArray &input, const char *formatName, ExportResult *result = nullptr)
{
    const ExportFormat *format = exportFormatNamed(QString::fromLatin1(formatName));
    if (!format)
        return "<no format " + QByteArray(formatName) + '>';
    QByteArray in = input;
    QBuffer inBuffer(&in);
    inBuffer.open(QIODevice::ReadOnly);
    QByteArray out;
    QBuffer outBuffer(&out);
    outBuffer.open(QIODevice::WriteOnly);
    const ExportResult r = exportEntries(inBuffer, outBuffer, *format);
    if (result)
        *result = r;
    return out;
}

QByteArray windows1251(const QString &text)
{
    return QStringEncoder("windows-1251").encode(text);
}

QString decoded(const QByteArray &bytes)
{
    QString text;
    for (const char c : bytes)
        text += QChar(Windows1251::ToUnicode[uchar(c)]);
    return text;
}

// A GIFT reader after Moodle's documented rules, to read the exporter's
// output back as Moodle would: questions are separated by blank lines;
// comment lines go; "\~ \= \# \{ \} \: \\" and "\n" are escapes; a leading
// [format] is taken off a text; the answer part in braces decides the kind:
// empty is an essay, a leading "#" numerical, a "~" multiple choice, "="
// with "->" matching, T, TRUE, F or FALSE true/false, anything else short
// answers split at "=", each with an optional leading %weight%.
struct GiftQuestion
{
    QString text;
    QString kind;
    QString answer;
    QString weight;
    bool operator==(const GiftQuestion &) const = default;
};

QString giftUnescaped(const QString &text)
{
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\\' && i + 1 < text.size()) {
            const QChar next = text.at(++i);
            plain += next == u'n' ? QChar(u'\n') : next;
        } else {
            plain += text.at(i);
        }
    }
    return plain;
}

// Escaped characters stand in for themselves only after the analysis.
QString giftMasked(const QString &text)
{
    QString masked = text;
    for (qsizetype i = 0; i + 1 < masked.size(); ++i)
        if (masked.at(i) == u'\\') {
            masked[i + 1] = u'_';
            ++i;
        }
    return masked;
}

QString withoutFormat(QString text)
{
    text = text.trimmed();
    for (const char *format : {"[plain]", "[html]", "[moodle]", "[markdown]"})
        if (text.startsWith(QLatin1String(format)))
            return text.mid(qsizetype(std::strlen(format))).trimmed();
    return text;
}

QList<GiftQuestion> readGift(const QByteArray &file)
{
    QList<GiftQuestion> questions;
    QStringList block;
    const auto finish = [&] {
        const QString source = block.join(u'\n');
        block.clear();
        if (source.trimmed().isEmpty())
            return;
        const QString masked = giftMasked(source);
        const qsizetype open = masked.indexOf(u'{');
        const qsizetype close = masked.lastIndexOf(u'}');
        GiftQuestion question;
        if (open < 0 || close < open) {
            question.kind = QStringLiteral("unparsable");
            questions << question;
            return;
        }
        question.text = giftUnescaped(withoutFormat(source.left(open)));
        const QString answerText = source.mid(open + 1, close - open - 1).trimmed();
        const QString answerMasked = giftMasked(answerText);
        const QString upper = answerText.toUpper();
        if (answerText.isEmpty()) {
            question.kind = QStringLiteral("essay");
        } else if (answerMasked.startsWith(u'#')) {
            question.kind = QStringLiteral("numerical");
        } else if (answerMasked.contains(u'~')) {
            question.kind = QStringLiteral("multichoice");
        } else if (answerMasked.contains(u'=') && answerMasked.contains(QLatin1String("->"))) {
            question.kind = QStringLiteral("matching");
        } else if (QStringList {"T", "TRUE", "F", "FALSE"}.contains(upper)) {
            question.kind = QStringLiteral("truefalse");
        } else {
            question.kind = QStringLiteral("shortanswer");
            QStringList answers;
            qsizetype from = 0;
            for (qsizetype i = 0; i <= answerMasked.size(); ++i)
                if (i == answerMasked.size() || answerMasked.at(i) == u'=') {
                    answers << answerText.mid(from, i - from);
                    from = i + 1;
                }
            if (answers.first().trimmed().isEmpty())
                answers.removeFirst();
            if (answers.size() != 1) {
                question.kind = QStringLiteral("shortanswer with %1 answers").arg(answers.size());
            } else {
                QString answer = answers.first().trimmed();
                if (answer.startsWith(u'%')) {
                    const qsizetype end = answer.indexOf(u'%', 1);
                    question.weight = answer.mid(1, end - 1);
                    answer = answer.mid(end + 1);
                }
                question.answer = giftUnescaped(withoutFormat(answer));
            }
        }
        questions << question;
    };
    for (const QString &line : QString::fromUtf8(file).split(u'\n')) {
        if (line.trimmed().isEmpty())
            finish();
        else if (!line.trimmed().startsWith(QLatin1String("//")))
            block << line;
    }
    finish();
    return questions;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Runs the real exporter in folder; stdin is fed from a file when given.
struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Run runExporter(const QString &folder, const QStringList &arguments, const QString &stdinFile = {})
{
    QProcess process;
    process.setWorkingDirectory(folder);
    if (!stdinFile.isEmpty())
        process.setStandardInputFile(stdinFile);
    process.start(QStringLiteral(EXPORTER), arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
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
    void jsonlEscapesEveryByteAsQtDoes();
    void entriesWithoutQuestion_data();
    void entriesWithoutQuestion();
    void giftReadsBackAsWritten_data();
    void giftReadsBackAsWritten();
    void outputIntoNodeThatIsNotAFile_data();
    void outputIntoNodeThatIsNotAFile();
    void outputOntoFullDevice();
    void outputThatIsTheInputIsRefused_data();
    void outputThatIsTheInputIsRefused();
    void namesAreBytesAsGiven();
};

void TestExport::formats_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<Pairs>("pairs");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray text = "text", tsv = "tsv", csv = "csv", gift = "gift", jsonl = "jsonl";
    const Pairs cyrillicAndStale {{Vopros, Otvet}, {"Q", ""}};

    QTest::newRow("text: numbered, Cyrillic, the stale tail does not show")
        << text << cyrillicAndStale
        << QByteArray(
               "1. Вопрос: Вопрос\n   Правильный ответ: Ответ\n\n2. Вопрос: Q\n   Правильный ответ: \n");

    QTest::newRow("tsv: header without column names, Cyrillic, empty answer")
        << tsv << cyrillicAndStale << QByteArray("#separator:tab\n#html:false\nВопрос\tОтвет\nQ\t\n");
    QTest::newRow("tsv: tab, line break, quote and a leading # are quoted")
        << tsv << Pairs {{"a\tb", "say \"hi\""}, {"#1", "line\nbreak"}, {"x#", "cr\rhere"}}
        << QByteArray("#separator:tab\n#html:false\n"
                      "\"a\tb\"\t\"say \"\"hi\"\"\"\n\"#1\"\t\"line\nbreak\"\nx#\t\"cr\rhere\"\n");

    QTest::newRow("csv: header, CRLF, Cyrillic")
        << csv << cyrillicAndStale << QByteArray("question,answer\r\nВопрос,Ответ\r\nQ,\r\n");
    QTest::newRow("csv: comma, quote and line breaks are quoted")
        << csv << Pairs {{"a,b", "\"q\""}, {"two\r\nlines", "tab\tis plain"}}
        << QByteArray("question,answer\r\n\"a,b\",\"\"\"q\"\"\"\r\n\"two\r\nlines\",tab\tis plain\r\n");

    QTest::newRow("gift: a short answer, an essay for no answer, a blank line between")
        << gift << cyrillicAndStale << QByteArray("// 1\n[plain] Вопрос {=Ответ}\n\n// 2\n[plain] Q {}\n");
    QTest::newRow("gift: its special characters are escaped")
        << gift << Pairs {{"2+2=? {~a} #1: x\\y", "4 ~ four = IV"}}
        << QByteArray("// 1\n[plain] 2+2\\=? \\{\\~a\\} \\#1\\: x\\\\y {=4 \\~ four \\= IV}\n");
    QTest::newRow("gift: line breaks stay inside the question")
        << gift << Pairs {{"one\n\ntwo", "a\r\nb"}} << QByteArray("// 1\n[plain] one\\n\\ntwo {=a\\nb}\n");
    QTest::newRow("gift: an answer with -> is no matching question")
        << gift << Pairs {{"Arrow?", "a -> b"}} << QByteArray("// 1\n[plain] Arrow? {a -> b}\n");
    QTest::newRow("gift: a leading %...% is no weight")
        << gift << Pairs {{"Discount?", "%50% off"}}
        << QByteArray("// 1\n[plain] Discount? {=%100%%50% off}\n");
    QTest::newRow("gift: a leading [format] stays text")
        << gift << Pairs {{"[html]<b>", "[plain] x"}}
        << QByteArray("// 1\n[plain] [html]<b> {=[plain][plain] x}\n");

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
    QFETCH(QByteArray, format);
    QFETCH(Pairs, pairs);
    QFETCH(QByteArray, expected);

    ExportResult result;
    const QByteArray out = exported(records(pairs), format.constData(), &result);
    QCOMPARE(out, expected);
    QCOMPARE(result.entries, pairs.size());
    QCOMPARE(result.bytesLeftOut, 0);
    QVERIFY(result.readError.isEmpty());
    QVERIFY(result.writeError.isEmpty());
    QVERIFY(result.leftOut.empty());
}

void TestExport::emptyInputGivesHeaderOnly_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("text") << "text" << QByteArray();
    QTest::newRow("tsv") << "tsv" << QByteArray("#separator:tab\n#html:false\n");
    QTest::newRow("csv") << "csv" << QByteArray("question,answer\r\n");
    QTest::newRow("gift") << "gift" << QByteArray();
    QTest::newRow("jsonl") << "jsonl" << QByteArray();
}

void TestExport::emptyInputGivesHeaderOnly()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, expected);

    ExportResult result;
    QCOMPARE(exported(QByteArray(), format.toLatin1().constData(), &result), expected);
    QCOMPARE(result.entries, 0);
}

void TestExport::undefinedByteBecomesReplacementCharacter()
{
    QCOMPARE(exported(records({{"a\x98z\x88\xff", "ok"}}), "tsv").split('\n').value(2),
             QByteArray("a\xef\xbf\xbdz€я\tok"));
}

void TestExport::tornRecordIsLeftOutAndCounted()
{
    ExportResult result;
    const QByteArray out
        = exported(records({{"one", "1"}, {"two", "2"}}) + QByteArray(100, 'x'), "csv", &result);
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
    const QList<QByteArray> lines = exported(test.readAll(), "jsonl").split('\n');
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
                              << QByteArray("testmaker-export: test: Is a directory\n");
    QTest::newRow("a torn record at the end")
        << "torn" << QStringList {"-f", "tsv", "test"} << 1
        << QByteArray("#separator:tab\n#html:false\none\t1\ntwo\t2\n")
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
    QTest::newRow("a name with %1 and %2 in it is printed as given")
        << "" << QStringList {"x%1y%2"} << 1 << QByteArray()
        << QByteArray("testmaker-export: x%1y%2: No such file or directory\n");
    QTest::newRow("tsv leaves out entries without a question and names them")
        << "empties" << QStringList {"-f", "tsv"} << 0 << QByteArray("#separator:tab\n#html:false\nQ\tA\n")
        << QByteArray("testmaker-export: test: entries 1, 3-4 have no question and were left out: "
                      "tsv cannot carry them\n");
    QTest::newRow("gift leaves them out too")
        << "empties" << QStringList {"-f", "gift"} << 0 << QByteArray("// 2\n[plain] Q {=A}\n")
        << QByteArray("testmaker-export: test: entries 1, 3-4 have no question and were left out: "
                      "gift cannot carry them\n");
    QTest::newRow("csv keeps every entry")
        << "empties" << QStringList {"-f", "csv"} << 0
        << QByteArray("question,answer\r\n,\r\nQ,A\r\n,a\r\n,\r\n") << QByteArray();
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
        else if (setup == QLatin1String("empties"))
            test.write(records({{"", ""}, {"Q", "A"}, {"", "a"}, {"", ""}}));
        test.close();
    }

    const Run run = runExporter(dir.path(), arguments);
    QCOMPARE(run.err, err);
    QCOMPARE(run.out, out);
    QCOMPARE(run.status, status);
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
    QCOMPARE(process.readAllStandardOutput(),
             QByteArray("#separator:tab\n#html:false\nВопрос\tОтвет\nb\tc\nd\te\n"));
    QCOMPARE(process.exitCode(), 0);
}

void TestExport::jsonlEscapesEveryByteAsQtDoes()
{
    for (int byte = 1; byte < 256; ++byte) {
        const QByteArray text = "<" + QByteArray(1, char(byte)) + ">";
        const QByteArray line = exported(records({{text, "a"}}), "jsonl");
        const QByteArray array = QJsonDocument(QJsonArray {decoded(text)}).toJson(QJsonDocument::Compact);
        QCOMPARE(line, "{\"question\":" + array.mid(1, array.size() - 2) + ",\"answer\":\"a\"}\n");
    }
}

void TestExport::entriesWithoutQuestion_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<qsizetype>("lines");
    QTest::addColumn<QList<qint64>>("leftOut");

    // Entries 1, 3, 4 and 6 have no question; 5 has no answer either.
    QTest::newRow("tsv leaves them out")
        << QByteArray("tsv") << qsizetype(4) << QList<qint64> {1, 1, 3, 4, 6, 6};
    QTest::newRow("gift leaves them out")
        << QByteArray("gift") << qsizetype(5) << QList<qint64> {1, 1, 3, 4, 6, 6};
    QTest::newRow("text keeps them") << QByteArray("text") << qsizetype(17) << QList<qint64> {};
    QTest::newRow("csv keeps them") << QByteArray("csv") << qsizetype(7) << QList<qint64> {};
    QTest::newRow("jsonl keeps them") << QByteArray("jsonl") << qsizetype(6) << QList<qint64> {};
}

void TestExport::entriesWithoutQuestion()
{
    QFETCH(QByteArray, format);
    QFETCH(qsizetype, lines);
    QFETCH(QList<qint64>, leftOut);

    ExportResult result;
    const QByteArray out = exported(
        records({{"", ""}, {"Q", "A"}, {"", "a"}, {"", ""}, {"R", ""}, {"", "b"}}), format, &result);
    QCOMPARE(out.count('\n'), lines);
    QCOMPARE(result.entries, 6);
    QList<qint64> runs;
    for (const auto &[first, last] : result.leftOut)
        runs << first << last;
    QCOMPARE(runs, leftOut);
}

void TestExport::giftReadsBackAsWritten_data()
{
    QTest::addColumn<Pairs>("pairs");
    QTest::addColumn<QList<GiftQuestion>>("expected");

    const auto shortAnswer = [](const char *text, const char *answer) {
        return GiftQuestion {decoded(text), QStringLiteral("shortanswer"), decoded(answer), QString()};
    };
    QTest::newRow("Cyrillic, and no answer is an essay")
        << Pairs {{Vopros, Otvet}, {"Open?", ""}}
        << QList<GiftQuestion> {shortAnswer(Vopros, Otvet),
                                {QStringLiteral("Open?"), QStringLiteral("essay"), {}, {}}};
    QTest::newRow("every special character")
        << Pairs {{"a~b=c#d{e}f:g\\h", "~=#{}:\\"}}
        << QList<GiftQuestion> {shortAnswer("a~b=c#d{e}f:g\\h", "~=#{}:\\")};
    QTest::newRow("line breaks and a blank line inside a text")
        << Pairs {{"one\n\ntwo", "x\ny"}} << QList<GiftQuestion> {shortAnswer("one\n\ntwo", "x\ny")};
    QTest::newRow("an arrow is no matching question")
        << Pairs {{"Map?", "a->b"}, {"Both?", "x = y -> z"}}
        << QList<GiftQuestion> {shortAnswer("Map?", "a->b"), shortAnswer("Both?", "x = y -> z")};
    QTest::newRow("a leading percent is no weight")
        << Pairs {{"Sale?", "%50% off"}}
        << QList<GiftQuestion> {{QStringLiteral("Sale?"), QStringLiteral("shortanswer"),
                                 QStringLiteral("%50% off"), QStringLiteral("100")}};
    QTest::newRow("a leading format name stays text")
        << Pairs {{"[html]<b>", "[markdown] *x*"}}
        << QList<GiftQuestion> {shortAnswer("[html]<b>", "[markdown] *x*")};
    QTest::newRow("answers that look like other kinds")
        << Pairs {{"T/F?", "T"}, {"Number?", "#5"}, {"Also?", "FALSE"}}
        << QList<GiftQuestion> {shortAnswer("T/F?", "T"), shortAnswer("Number?", "#5"),
                                shortAnswer("Also?", "FALSE")};
    QTest::newRow("empty pairs and empty questions are left out")
        << Pairs {{"", ""}, {"Open?", ""}, {"", "lost"}, {"Q", "A"}}
        << QList<GiftQuestion> {{QStringLiteral("Open?"), QStringLiteral("essay"), {}, {}},
                                shortAnswer("Q", "A")};
    QTest::newRow("questions that look like comments or categories")
        << Pairs {{"// not a comment", "a"}, {"$CATEGORY: x", "b"}}
        << QList<GiftQuestion> {shortAnswer("// not a comment", "a"), shortAnswer("$CATEGORY: x", "b")};
}

void TestExport::giftReadsBackAsWritten()
{
    QFETCH(Pairs, pairs);
    QFETCH(QList<GiftQuestion>, expected);

    const QList<GiftQuestion> read = readGift(exported(records(pairs), "gift"));
    QCOMPARE(read.size(), expected.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        QCOMPARE(read.at(i).kind, expected.at(i).kind);
        QCOMPARE(read.at(i).text, expected.at(i).text);
        QCOMPARE(read.at(i).answer, expected.at(i).answer);
        QCOMPARE(read.at(i).weight, expected.at(i).weight);
    }
}

void TestExport::outputIntoNodeThatIsNotAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO: its reader gets the whole output") << "fifo";
    QTest::newRow("a character device: the node stays a node") << "null";
}

void TestExport::outputIntoNodeThatIsNotAFile()
{
    QFETCH(QString, kind);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("test")), records({{Vopros, Otvet}, {"b", "c"}})));
    const QByteArray node = QFile::encodeName(dir.filePath(QStringLiteral("node")));
    int reader = -1;
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(node.constData(), 0600), 0);
        reader = ::open(node.constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
    } else {
        // A node of our own with /dev/null's numbers, never the system's.
        QCOMPARE(::mknod(node.constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
    }

    const Run run = runExporter(
        dir.path(),
        {QStringLiteral("-f"), QStringLiteral("csv"), QStringLiteral("-o"), QStringLiteral("node")});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.status, 0);
    struct stat status
    {
    };
    QCOMPARE(::lstat(node.constData(), &status), 0);
    QVERIFY(kind == QLatin1String("fifo") ? S_ISFIFO(status.st_mode) : S_ISCHR(status.st_mode));
    if (reader >= 0) {
        char buffer[4096];
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        ::close(reader);
        QCOMPARE(QByteArray(buffer, int(std::max<ssize_t>(n, 0))),
                 QByteArray("question,answer\r\nВопрос,Ответ\r\nb,c\r\n"));
    }
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        (QStringList {"node", "test"}));
}

void TestExport::outputOntoFullDevice()
{
    // A node of our own with /dev/full's numbers: every write fails as on a
    // full disk, late in a long export.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("test")), records({{Vopros, Otvet}}).repeated(2000)));
    QCOMPARE(::mknod(QFile::encodeName(dir.filePath(QStringLiteral("full"))).constData(), S_IFCHR | 0600,
                     makedev(1, 7)),
             0);

    const Run run = runExporter(dir.path(), {QStringLiteral("--output=full"), QStringLiteral("test")});
    QCOMPARE(run.err, QByteArray("testmaker-export: full: No space left on device\n"));
    QCOMPARE(run.status, 1);
}

void TestExport::outputThatIsTheInputIsRefused_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("fromStdin");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("by the same name") << "" << QStringList {"-o", "test", "test"} << false
                                      << QByteArray("testmaker-export: test: is the input file test; "
                                                    "the export would overwrite it\n");
    QTest::newRow("through a symbolic link")
        << "symlink" << QStringList {"-o", "other", "test"} << false
        << QByteArray("testmaker-export: other: is the input file test; the export would overwrite it\n");
    QTest::newRow("through a hard link")
        << "hardlink" << QStringList {"-o", "other", "test"} << false
        << QByteArray("testmaker-export: other: is the input file test; the export would overwrite it\n");
    QTest::newRow("standard input redirected from it")
        << "" << QStringList {"-f", "tsv", "-o", "test", "-"} << true
        << QByteArray("testmaker-export: test: is the input file standard input; "
                      "the export would overwrite it\n");
}

void TestExport::outputThatIsTheInputIsRefused()
{
    QFETCH(QString, link);
    QFETCH(QStringList, arguments);
    QFETCH(bool, fromStdin);
    QFETCH(QByteArray, err);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray before = records({{"q", "a"}});
    QFile test(dir.filePath(QStringLiteral("test")));
    QVERIFY(writeFile(test.fileName(), before));
    const QString other = dir.filePath(QStringLiteral("other"));
    if (link == QLatin1String("symlink"))
        QVERIFY(QFile::link(QStringLiteral("test"), other));
    else if (link == QLatin1String("hardlink"))
        QCOMPARE(::link(QFile::encodeName(test.fileName()).constData(), QFile::encodeName(other).constData()),
                 0);

    const Run run = runExporter(dir.path(), arguments, fromStdin ? test.fileName() : QString());
    QCOMPARE(run.err, err);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.status, 2);
    QVERIFY(test.open(QIODevice::ReadOnly));
    QCOMPARE(test.readAll(), before);
    QCOMPARE(QFileInfo(test.fileName()).isSymLink(), false);
    const QStringList expectedEntries = link.isEmpty() ? QStringList {"test"} : QStringList {"other", "test"};
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        expectedEntries);
}

void TestExport::namesAreBytesAsGiven()
{
    // Qt's own argument list would turn the byte 0xFF into U+FFFD: the
    // exporter is started through the shell, which passes bytes as they are.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir::setCurrent(dir.path()));
    const auto leave = qScopeGuard([] { QDir::setCurrent(QDir::tempPath()); });
    const int fd = ::open("in\xff", O_CREAT | O_WRONLY, 0600);
    QVERIFY(fd >= 0);
    const QByteArray input = records({{"q", "a"}});
    QCOMPARE(::write(fd, input.constData(), std::size_t(input.size())), ssize_t(input.size()));
    ::close(fd);

    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("exec \"$0\" -f csv -o \"$(printf 'out\\377')\" \"$(printf 'in\\377')\""),
                   QStringLiteral(EXPORTER)});
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.readAllStandardError(), QByteArray());
    QCOMPARE(process.exitCode(), 0);
    QFile out;
    const int outFd = ::open("out\xff", O_RDONLY);
    QVERIFY(outFd >= 0);
    QVERIFY(out.open(outFd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    QCOMPARE(out.readAll(), QByteArray("question,answer\r\nq,a\r\n"));

    QProcess missing;
    missing.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf 'gone\\377%%1')\""),
                   QStringLiteral(EXPORTER)});
    QVERIFY(missing.waitForFinished(10000));
    QCOMPARE(missing.readAllStandardError(),
             QByteArray("testmaker-export: gone\xff%1: No such file or directory\n"));
    QCOMPARE(missing.exitCode(), 1);
}

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
