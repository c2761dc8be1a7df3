#include "TestFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Entries = QList<QPair<QByteArray, QByteArray>>;

namespace {

// One 256-byte slot: the length byte, then the bytes the slot holds, then zeros.
QByteArray slot(int length, const QByteArray &bytes)
{
    QByteArray s(256, '\0');
    s[0] = char(length);
    s.replace(1, bytes.size(), bytes);
    return s;
}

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
        << Entries {{"", ""}} << slot(0, "") + slot(0, "");

    const QByteArray full = letters(255);
    QTest::newRow("255 characters fill the slot") << Entries {{full, "x"}} << slot(255, full) + slot(1, "x");

    QTest::newRow("300 characters are cut to 255")
        << Entries {{"q", letters(300)}} << slot(1, "q") + slot(255, letters(255));

    QTest::newRow("a shorter text leaves the longer one's tail")
        << Entries {{"abcdef", "long answer"}, {"gh", "ok"}}
        << slot(6, "abcdef") + slot(11, "long answer") + slot(2, "ghcdef") + slot(2, "okng answer");

    QTest::newRow("an empty text keeps the slot's characters")
        << Entries {{"abc", "de"}, {"", ""}}
        << slot(3, "abc") + slot(2, "de") + slot(0, "abc") + slot(0, "de");

    QTest::newRow("bytes of the code page are stored unchanged")
        << Entries {{QByteArray("\xc2\xee\xef\xf0\xee\xf1", 6), " \t.\x01 "}}
        << slot(6, QByteArray("\xc2\xee\xef\xf0\xee\xf1", 6)) + slot(5, " \t.\x01 ");

    QTest::newRow("three entries stand back to back")
        << Entries {{"one", "1"}, {"two", "22"}, {"six", "333"}}
        << slot(3, "one") + slot(1, "1") + slot(3, "two") + slot(2, "22") + slot(3, "six") + slot(3, "333");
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

    QFile written(QStringLiteral("test"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    QCOMPARE(bytes.size(), qsizetype(512) * entries.size());
    QCOMPARE(bytes, expected);
}

QTEST_GUILESS_MAIN(TestEntryBytes)
#include "tst_testentry.moc"
