#pragma once

#include <QByteArray>
#include <QStringView>

// One line of an RFC 4180 file in UTF-8, built field by field and ended
// with CRLF. A field that a spreadsheet would take for a formula (it begins
// with =, +, -, @, a tab or a carriage return) gets a leading ', as OWASP
// advises against CSV injection.
class CsvLine
{
public:
    void add(QStringView field);
    void addEmpty();
    // The line with its CRLF; the builder is empty again afterwards.
    [[nodiscard]] QByteArray take();

private:
    void separate();
    QByteArray m_bytes;
    bool m_first = true;
};
