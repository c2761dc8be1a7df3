#pragma once

#include <QList>
#include <QString>

class QPagedPaintDevice;

// A test on paper: the sheet a class writes its answers on, and the
// teacher's answer key with the same numbers.
namespace TestSheet {

// One pair of the test, already decoded, and its record number in the file.
struct Entry
{
    qint64 record = 0;
    QString question;
    QString answer;
};

struct Contents
{
    QString heading;
    QList<Entry> entries;
};

enum class Layout {
    // The heading, lines for the pupil's name, class and date, then the
    // numbered questions, each with lines to write the answer on.
    Sheet,
    // The heading, then the same numbers, each question with its answer.
    AnswerKey,
};

// An entry goes on paper when its question is not blank as the store
// defines it on the code page's bytes; the questions printed are numbered
// 1 to N in file order, and both layouts use these numbers.
struct PrintedEntry
{
    int number = 0;
    Entry entry;
};
[[nodiscard]] QList<PrintedEntry> printedEntries(const QList<Entry> &entries);

// Paints the layout on the device's own pages, size and margins (a printer
// as the print dialog set it up, or a print preview's): false when the
// device cannot be painted on.
bool printTestSheet(QPagedPaintDevice *device, const Contents &contents, Layout layout);

// Writes the layout as a PDF on A4 pages with margins of 20 mm, the file made whole under its
// name: 0, or the errno of the failure.
[[nodiscard]] int exportPdf(const QString &path, const Contents &contents, Layout layout);

} // namespace TestSheet
