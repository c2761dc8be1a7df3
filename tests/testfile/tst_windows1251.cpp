#include "Windows1251.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

#include <algorithm>

// The fixed table against ICU's converter, which Qt uses, for every value.
class TestWindows1251 : public QObject
{
    Q_OBJECT

private slots:
    void everyByteDecodesAsIcuDecodesIt();
    void everyCharacterMapsBackToItsByte();
    void textOfEveryByteEncodesBackToIt();
    void everyOtherCharacterIsUnmappable();
    void utf16_data();
    void utf16();
};

void TestWindows1251::everyByteDecodesAsIcuDecodesIt()
{
    for (int byte = 0; byte < 256; ++byte) {
        const char c = char(byte);
        QStringDecoder icu("windows-1251");
        const QString expected = byte == 0x98 ? QString(QChar(0xFFFD)) : icu.decode(QByteArrayView(&c, 1));
        const char16_t ours = Windows1251::ToUnicode[std::size_t(byte)];
        QVERIFY2(expected == QString(QChar(ours)), qPrintable(QString::number(byte, 16)));
        const Windows1251::Utf8Sequence &utf8 = Windows1251::ToUtf8[std::size_t(byte)];
        QCOMPARE(QByteArray(utf8.bytes, utf8.size), expected.toUtf8());
        QVERIFY(std::all_of(utf8.bytes + utf8.size, utf8.bytes + 3, [](char b) { return b == 0; }));
    }
    // ICU gives the undefined byte an invisible control character; the
    // table reads it as the replacement character instead.
    QStringDecoder icu("windows-1251");
    QCOMPARE(icu.decode(QByteArrayView("\x98", 1)), QString(QChar(0x98)));
}

void TestWindows1251::everyCharacterMapsBackToItsByte()
{
    for (int byte = 0; byte < 256; ++byte) {
        if (byte == 0x98)
            continue;
        QCOMPARE(int(uchar(Windows1251::fromUnicode(Windows1251::ToUnicode[std::size_t(byte)]))), byte);
    }
}

void TestWindows1251::textOfEveryByteEncodesBackToIt()
{
    // A whole text one way and back: every byte but the undefined one,
    // which reads as U+FFFD and is stored as "?".
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte)
        bytes += char(byte);
    const std::u16string text = Windows1251::toUtf16(bytes);
    QCOMPARE(text.size(), std::size_t(256));
    QCOMPARE(text[0x98], Windows1251::Undefined);
    QCOMPARE(QString::fromStdU16String(text).mid(0xC0, 2), QStringLiteral("АБ"));
    bytes[0x98] = Windows1251::Unmappable;
    QVERIFY(Windows1251::fromUtf16(text) == bytes);
}

void TestWindows1251::everyOtherCharacterIsUnmappable()
{
    // ICU marks what it cannot encode with an error (and writes 0x1A).
    for (char32_t c = 0; c < 0x110000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QString text = QString::fromUcs4(&c, 1);
        QStringEncoder icu("windows-1251");
        const QByteArray encoded = icu.encode(text);
        const char expected = c == 0x98 || icu.hasError() || encoded.size() != 1 ? '?' : encoded.at(0);
        if (Windows1251::fromUnicode(c) != expected)
            QFAIL(qPrintable(QStringLiteral("U+%1").arg(quint32(c), 4, 16, QChar(u'0'))));
    }
}

void TestWindows1251::utf16_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("Cyrillic and ASCII") << QStringLiteral("Ёж, 5 €") << QByteArray("\xa8\xe6, 5 \x88");
    QTest::newRow("a surrogate pair is one character") << QStringLiteral("a😀b") << QByteArray("a?b");
    QTest::newRow("a lone surrogate") << QString(QChar(0xD800)) + u'x' << QByteArray("?x");
    QTest::newRow("U+0098 and U+FFFD are not in the code page")
        << QString(QChar(0x98)) + QChar(0xFFFD) << QByteArray("??");
}

void TestWindows1251::utf16()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const QStringView view(text);
    const std::string result
        = Windows1251::fromUtf16(std::u16string_view(view.utf16(), std::size_t(view.size())));
    QCOMPARE(QByteArray::fromStdString(result), bytes);
}

QTEST_GUILESS_MAIN(TestWindows1251)
#include "tst_windows1251.moc"
