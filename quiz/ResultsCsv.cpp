#include "ResultsCsv.h"

#include <QString>

void CsvLine::separate()
{
    if (!m_first)
        m_bytes += ',';
    m_first = false;
}

void CsvLine::add(QStringView field)
{
    separate();
    QByteArray bytes = field.toUtf8();
    if (!bytes.isEmpty() && QByteArrayView("=+-@\t\r").contains(bytes.front()))
        bytes.prepend('\'');
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r')) {
        bytes.replace("\"", "\"\"");
        m_bytes += '"';
        m_bytes += bytes;
        m_bytes += '"';
    } else {
        m_bytes += bytes;
    }
}

void CsvLine::addEmpty()
{
    separate();
}

QByteArray CsvLine::take()
{
    m_bytes += "\r\n";
    m_first = true;
    return std::exchange(m_bytes, {});
}
