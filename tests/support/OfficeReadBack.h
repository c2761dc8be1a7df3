#pragma once

// A workbook as LibreOffice reads it, for the tests of what the exporter and
// the journal write.

#include <QByteArray>
#include <QString>

namespace TestSupport {

// The first sheet of workbook as LibreOffice headless saves it as CSV: UTF-8,
// commas, LF line ends and every text cell quoted, so that a number stays
// bare and a formula would show its result, not its text. LibreOffice runs
// with a home and profile of its own in the folder scratch. Empty with why
// set when it fails.
[[nodiscard]] QByteArray officeCsv(const QString &workbook, const QString &scratch, QString &why);

} // namespace TestSupport
