#include "TestExport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

void complain(const QString &message)
{
    std::fprintf(stderr, "testmaker-export: %s\n", qPrintable(message));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("testmaker-export"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESTMAKER_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes the question-and-answer pairs of a testmaker test file as text.\n"
                       "\n"
                       "Formats:\n"
                       "  text   a numbered list to read\n"
                       "  tsv    Anki's text import: tab-separated, with its header lines\n"
                       "  csv    RFC 4180, a header line question,answer and CRLF line ends\n"
                       "  gift   Moodle's GIFT: one short-answer question per entry\n"
                       "  jsonl  one JSON object {\"question\": ..., \"answer\": ...} per line\n"
                       "\n"
                       "Texts are read as Windows-1251 and written as UTF-8. The byte 0x98, which\n"
                       "Windows-1251 leaves undefined, is written as U+FFFD REPLACEMENT CHARACTER.\n"
                       "\n"
                       "Exit status: 0 when every record was exported; 1 when the input cannot be\n"
                       "read or the output written (no output file is then left behind), or when\n"
                       "the input ends in part of a record (the whole records are exported); 2 for\n"
                       "a command line that is not understood."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption formatOption(
        {QStringLiteral("f"), QStringLiteral("format")},
        QStringLiteral("Output format: text (the default), tsv, csv, gift or jsonl."),
        QStringLiteral("format"), QStringLiteral("text"));
    const QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")},
                                          QStringLiteral("Write to <file> instead of standard output."),
                                          QStringLiteral("file"));
    parser.addOption(formatOption);
    parser.addOption(outputOption);
    parser.addPositionalArgument(
        QStringLiteral("file"),
        QStringLiteral("The test file to read: \"test\" if none is given, \"-\" for standard input."),
        QStringLiteral("[file]"));

    if (!parser.parse(QCoreApplication::arguments())) {
        complain(parser.errorText());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    const std::optional<ExportFormat> format = exportFormatFromName(parser.value(formatOption));
    if (!format) {
        complain(QStringLiteral("unknown format \"%1\"; use one of %2")
                     .arg(parser.value(formatOption), exportFormatNames().join(QStringLiteral(", "))));
        return 2;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        complain(QStringLiteral("one test file at most"));
        return 2;
    }
    const QString inputName = files.value(0, QStringLiteral("test"));

    QFile input;
    const bool fromStdin = inputName == QLatin1String("-");
    const bool opened = fromStdin ? input.open(stdin, QIODevice::ReadOnly)
                                  : (input.setFileName(inputName), input.open(QIODevice::ReadOnly));
    const QString shownName = fromStdin ? QStringLiteral("standard input") : inputName;
    if (!opened) {
        complain(QStringLiteral("%1: %2").arg(shownName, input.errorString()));
        return 1;
    }

    // A named output is written beside its final place and renamed there
    // only when complete, so that a failure leaves no half-written file.
    QSaveFile outputFile(parser.value(outputOption));
    QFile standardOutput;
    QIODevice *output = &standardOutput;
    if (parser.isSet(outputOption)) {
        if (!outputFile.open(QIODevice::WriteOnly)) {
            complain(QStringLiteral("%1: %2").arg(outputFile.fileName(), outputFile.errorString()));
            return 1;
        }
        output = &outputFile;
    } else if (!standardOutput.open(stdout, QIODevice::WriteOnly)) {
        complain(QStringLiteral("standard output: %1").arg(standardOutput.errorString()));
        return 1;
    }

    const ExportResult result = exportEntries(input, *output, *format);
    if (!result.error.isEmpty()) {
        complain(QStringLiteral("%1: %2").arg(shownName, result.error));
        return 1;
    }
    const bool written = output == &outputFile ? outputFile.commit() : standardOutput.flush();
    if (!written) {
        complain(QStringLiteral("%1: %2").arg(output == &outputFile ? outputFile.fileName()
                                                                    : QStringLiteral("standard output"),
                                              output->errorString()));
        return 1;
    }
    if (result.bytesLeftOut > 0) {
        complain(QStringLiteral("%1: the last %2 bytes are not a whole record and were left out")
                     .arg(shownName)
                     .arg(result.bytesLeftOut));
        return 1;
    }
    return 0;
}
