#include "CommandLine.h"
#include "TestExport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Names are printed as given, byte for byte, and are never taken for
// placeholders of a message.
void complain(const QByteArray &message)
{
    const QByteArray line = "testmaker-export: " + message + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
}

QByteArray systemReason(int error)
{
    return QByteArray(std::strerror(error));
}

QByteArray numberList(const std::vector<std::pair<qint64, qint64>> &runs)
{
    QByteArray list;
    for (const auto &[first, last] : runs) {
        if (!list.isEmpty())
            list += ", ";
        list += QByteArray::number(first);
        if (last > first)
            list += '-' + QByteArray::number(last);
    }
    return list;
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
                       "  tsv    Anki's text import: tab-separated, question then answer, with\n"
                       "         Anki's header lines\n"
                       "  csv    RFC 4180, a header line question,answer and CRLF line ends\n"
                       "  gift   Moodle's GIFT: one short-answer question per entry, an essay\n"
                       "         question for an entry without an answer\n"
                       "  jsonl  one JSON object {\"question\": ..., \"answer\": ...} per line\n"
                       "\n"
                       "Entries without a question are left out of tsv and gift, which cannot\n"
                       "carry them, and a line on standard error names them; text, csv and\n"
                       "jsonl keep every entry.\n"
                       "\n"
                       "Texts are read as Windows-1251 and written as UTF-8. The byte 0x98, which\n"
                       "Windows-1251 leaves undefined, is written as U+FFFD REPLACEMENT CHARACTER.\n"
                       "\n"
                       "A regular output file is written beside its place and renamed into it when\n"
                       "complete; a FIFO or a device is written into as it is. An output that is\n"
                       "the input file itself is refused.\n"
                       "\n"
                       "Exit status: 0 when every record was exported (entries that the format\n"
                       "cannot carry aside); 1 when the input cannot be read or the output written\n"
                       "(no output file is then left behind), or when the input ends in part of a\n"
                       "record (the whole records are exported); 2 for a command line that is not\n"
                       "understood, or an output that is the input."));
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

    if (!parser.parse(argumentsFromBytes(argc, argv))) {
        complain(parser.errorText().toUtf8());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    const ExportFormat *format = exportFormatNamed(parser.value(formatOption));
    if (!format) {
        complain("unknown format \"" + bytesFromArgument(parser.value(formatOption)) + "\"; use one of "
                 + exportFormatNames().join(QStringLiteral(", ")).toUtf8());
        return 2;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        complain("one test file at most");
        return 2;
    }

    const QByteArray inputName = files.isEmpty() ? QByteArray("test") : bytesFromArgument(files.first());
    const bool fromStdin = inputName == "-";
    const QByteArray shownInput = fromStdin ? QByteArray("standard input") : inputName;
    const int inputFd = fromStdin ? STDIN_FILENO : ::open(inputName.constData(), O_RDONLY | O_CLOEXEC);
    struct stat inputStatus
    {
    };
    if (inputFd < 0 || ::fstat(inputFd, &inputStatus) != 0) {
        complain(shownInput + ": " + systemReason(errno));
        return 1;
    }
    if (S_ISDIR(inputStatus.st_mode)) {
        complain(shownInput + ": " + systemReason(EISDIR));
        return 1;
    }

    // The input must come out as it went in: an output that is the input
    // file, by any name or through standard input, is refused before
    // anything is written.
    const bool toFile = parser.isSet(outputOption);
    const QByteArray outputName = toFile ? bytesFromArgument(parser.value(outputOption)) : QByteArray();
    const QByteArray shownOutput = toFile ? outputName : QByteArray("standard output");
    struct stat outputStatus
    {
    };
    const bool outputExists = toFile ? ::stat(outputName.constData(), &outputStatus) == 0
                                     : ::fstat(STDOUT_FILENO, &outputStatus) == 0;
    if (S_ISREG(inputStatus.st_mode) && outputExists && isSameFile(inputStatus, outputStatus)) {
        complain(shownOutput + ": is the input file " + shownInput + "; the export would overwrite it");
        return 2;
    }

    OutputTarget target;
    if (toFile && !target.open(outputName)) {
        complain(shownOutput + ": " + systemReason(errno));
        return 1;
    }
    QFile input;
    QFile output;
    if (!input.open(inputFd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)
        || !output.open(toFile ? target.descriptor() : STDOUT_FILENO,
                        QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        complain("cannot use the files");
        return 1;
    }

    const ExportResult result = exportEntries(input, output, *format);
    if (!result.readError.isEmpty()) {
        complain(shownInput + ": " + result.readError.toUtf8());
        return 1;
    }
    if (!result.writeError.isEmpty()) {
        complain(shownOutput + ": " + result.writeError.toUtf8());
        return 1;
    }
    if (toFile && !target.commit()) {
        complain(shownOutput + ": " + systemReason(errno));
        return 1;
    }
    if (!result.leftOut.empty()) {
        qint64 count = 0;
        for (const auto &[first, last] : result.leftOut)
            count += last - first + 1;
        complain(shownInput + ": " + QByteArray(count == 1 ? "entry " : "entries ")
                 + numberList(result.leftOut) + (count == 1 ? " has" : " have") + " no question and "
                 + (count == 1 ? "was" : "were") + " left out: " + format->name + " cannot carry "
                 + (count == 1 ? "it" : "them"));
    }
    if (result.bytesLeftOut > 0) {
        complain(shownInput + ": the last " + QByteArray::number(result.bytesLeftOut)
                 + " bytes are not a whole record and were left out");
        return 1;
    }
    return 0;
}
