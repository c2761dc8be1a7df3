#include "TestFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using TestSupport::fileContents;
using TestSupport::record;
using TestSupport::slot;
using Entries = TestSupport::Pairs;

namespace {

QByteArray letters(int count)
{
    QByteArray s;
    for (int i = 0; i < count; ++i)
        s += char('a' + i % 26);
    return s;
}

} // namespace

class TestEntryBytes : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }
    void cleanup() { QDir::setCurrent(QDir::tempPath()); }

    void fileBytes_data();
    void fileBytes();

private:
    QTemporaryDir m_dir;
};

void TestEntryBytes::fileBytes_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("empty texts give a full record of two zero lengths")
        << Entries {{"", ""}} << record("", "");

    const QByteArray full = letters(255);
    QTest::newRow("255 characters fill the slot") << Entries {{full, "x"}} << record(full, "x");

    QTest::newRow("300 characters are cut to 255")
        << Entries {{"q", letters(300)}} << record("q", letters(255));

    QTest::newRow("a shorter text leaves the longer one's tail")
        << Entries {{"abcdef", "long answer"}, {"gh", "ok"}}
        << record("abcdef", "long answer") + slot(2, "ghcdef") + slot(2, "okng answer");

    QTest::newRow("an empty text keeps the slot's characters")
        << Entries {{"abc", "de"}, {"", ""}} << record("abc", "de") + slot(0, "abc") + slot(0, "de");

    QTest::newRow("bytes of the code page are stored unchanged")
        << Entries {{QByteArray("\xc2\xee\xef\xf0\xee\xf1", 6), " \t.\x01 "}}
        << record(QByteArray("\xc2\xee\xef\xf0\xee\xf1", 6), " \t.\x01 ");

    QTest::newRow("three entries stand back to back")
        << Entries {{"one", "1"}, {"two", "22"}, {"six", "333"}}
        << record("one", "1") + record("two", "22") + record("six", "333");
}

void TestEntryBytes::fileBytes()
{
    QFETCH(Entries, entries);
    QFETCH(QByteArray, expected);

    // One buffer for the whole run, zero at the start, as the program has it.
    TTestEntry entry {};
    TTestFile file;
    startTestFile(file);
    for (const auto &[question, answer] : entries) {
        storeText(entry.Question, std::string_view(question.constData(), question.size()));
        storeText(entry.Answer, std::string_view(answer.constData(), answer.size()));
        appendEntry(file, entry);
    }
    closeTestFile(file);

    const QByteArray bytes = fileContents();
    QCOMPARE(bytes.size(), qsizetype(512) * entries.size());
    QCOMPARE(bytes, expected);
}

QTEST_GUILESS_MAIN(TestEntryBytes)
#include "tst_testentry.moc"
