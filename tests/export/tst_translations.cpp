#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Whether a translation element, read up to its end, leaves a text empty:
// its own text, or one of its plural forms.
bool hasEmptyText(QXmlStreamReader &xml)
{
    QString text;
    bool numerus = false, emptyForm = false;
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.isEndElement()) {
        if (xml.isCharacters()) {
            text += xml.text();
        } else if (xml.isStartElement()) {
            numerus = true;
            emptyForm = xml.readElementText(QXmlStreamReader::IncludeChildElements).isEmpty() || emptyForm;
        }
    }
    return numerus ? emptyForm : text.isEmpty();
}

// The entries of a Qt Linguist file that leave a text untranslated: those
// marked unfinished; those marked obsolete, lupdate's mark for an
// unfinished entry whose source text has gone; and finished ones with an
// empty text. Vanished entries, finished ones whose source text has gone,
// are kept by lupdate for reuse and never shown. Each is named by its line,
// context and source text; a file that is not well-formed is one entry.
QStringList untranslatedEntries(QIODevice &file)
{
    QStringList entries;
    QXmlStreamReader xml(&file);
    QString context, source;
    qint64 line = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            line = xml.lineNumber();
        } else if (xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            const QString type = xml.attributes().value(QLatin1StringView("type")).toString();
            const bool empty = hasEmptyText(xml);
            if (type == u"unfinished" || type == u"obsolete" || (type.isEmpty() && empty))
                entries << QStringLiteral("line %1: %2: \"%3\" is %4")
                               .arg(line)
                               .arg(context, source, type.isEmpty() ? QStringLiteral("empty") : type);
        }
    }
    if (xml.hasError())
        return {QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString())};
    return entries;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void everyEntryIsTranslated_data();
    void everyEntryIsTranslated();
    void untranslatedEntriesAreFound_data();
    void untranslatedEntriesAreFound();
};

void TestTranslations::everyEntryIsTranslated_data()
{
    QTest::addColumn<QString>("path");

    // Every program's files, listed when the test runs, so that one added
    // later is checked without a change here: those in the project's
    // translations folder and those in a program's own.
    const QDir project(QStringLiteral(PROJECT_DIR));
    QStringList folders {QStringLiteral("translations")};
    for (const QString &program : project.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        folders << program + QStringLiteral("/translations");
    int count = 0;
    for (const QString &folder : folders) {
        for (const QString &file :
             QDir(project.filePath(folder)).entryList({QStringLiteral("*.ts")}, QDir::Files)) {
            const QString path = folder + u'/' + file;
            QTest::newRow(qPrintable(path)) << project.filePath(path);
            ++count;
        }
    }
    QVERIFY2(count > 0, "no .ts file in the project");
}

void TestTranslations::everyEntryIsTranslated()
{
    QFETCH(QString, path);

    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    const QStringList entries = untranslatedEntries(file);
    QVERIFY2(entries.isEmpty(), qPrintable(entries.join(u'\n')));
}

void TestTranslations::untranslatedEntriesAreFound_data()
{
    QTest::addColumn<QByteArray>("messages");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("a finished entry") << QByteArray("<message><source>Save</source>"
                                                    "<translation>Сохранить</translation></message>")
                                      << QStringList();
    QTest::newRow("a vanished entry, kept for reuse") << QByteArray(
        "<message><source>Old</source><translation type=\"vanished\">Старое</translation></message>")
                                                      << QStringList();
    QTest::newRow("finished plural forms")
        << QByteArray("<message numerus=\"yes\"><source>%n bytes</source><translation>"
                      "<numerusform>%n байт</numerusform><numerusform>%n байта</numerusform>"
                      "<numerusform>%n байт</numerusform></translation></message>")
        << QStringList();
    QTest::newRow("an unfinished entry") << QByteArray(
        "<message><source>Open</source><translation type=\"unfinished\"></translation></message>")
                                         << QStringList {"line 3: C: \"Open\" is unfinished"};
    QTest::newRow("an unfinished draft") << QByteArray(
        "<message><source>Open</source><translation type=\"unfinished\">Открыть?</translation></message>")
                                         << QStringList {"line 3: C: \"Open\" is unfinished"};
    QTest::newRow("an obsolete draft") << QByteArray(
        "<message><source>Gone</source><translation type=\"obsolete\">Нет</translation></message>")
                                       << QStringList {"line 3: C: \"Gone\" is obsolete"};
    QTest::newRow("a finished entry with no text")
        << QByteArray("<message><source>Quit</source><translation></translation></message>")
        << QStringList {"line 3: C: \"Quit\" is empty"};
    QTest::newRow("a plural form left empty")
        << QByteArray("<message numerus=\"yes\"><source>%n bytes</source><translation>"
                      "<numerusform>%n байт</numerusform><numerusform></numerusform>"
                      "<numerusform>%n байт</numerusform></translation></message>")
        << QStringList {"line 3: C: \"%n bytes\" is empty"};
    QTest::newRow("the second of two, after a finished one")
        << QByteArray("<message><source>A</source><translation>А</translation></message>\n"
                      "<message><source>B</source><translation type=\"unfinished\"/></message>")
        << QStringList {"line 4: C: \"B\" is unfinished"};
    QTest::newRow("a file cut short") << QByteArray("<message><source>A</source><translation>А")
                                      << QStringList {"line 3: Premature end of document."};
}

void TestTranslations::untranslatedEntriesAreFound()
{
    QFETCH(QByteArray, messages);
    QFETCH(QStringList, expected);

    QByteArray ts = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TS version=\"2.1\" language=\"ru\">\n"
                    "<context><name>C</name>"
        + messages;
    if (!messages.endsWith("А"))
        ts += "</context>\n</TS>\n";
    QBuffer buffer(&ts);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(untranslatedEntries(buffer), expected);
}

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
