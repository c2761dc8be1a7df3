// Appends rows to a results file as fast as it can, for the test of pupils
// finishing at the same moment:
//   append_rows FILE TAG COUNT
// Each row is "TAG,n," and a long field, so that a torn or interleaved row
// shows.

#include "ResultsFile.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QByteArray tag(argv[2]);
    const int count = std::atoi(argv[3]);
    const QByteArray header("tag,n,filler\r\n");
    for (int n = 0; n < count; ++n) {
        const QByteArray row = tag + ',' + QByteArray::number(n) + ',' + QByteArray(8000, tag.at(0)) + "\r\n";
        const AppendOutcome outcome = appendResultsRow(path, header, row);
        if (outcome.error != 0 || outcome.path != path) {
            std::fprintf(stderr, "append_rows: row %d: error %d into %s\n", n, outcome.error,
                         qPrintable(outcome.path));
            return 1;
        }
    }
    return 0;
}
