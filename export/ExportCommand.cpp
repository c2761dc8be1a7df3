#include "ExportCommand.h"

#include "CommandText.h"
#include "JournalDecisions.h"
#include "OutputTarget.h"
#include "ResultsTable.h"
#include "SameFile.h"
#include "StoreText.h"
#include "TestExport.h"
#include "TestFile.h"

#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char16_t EscapedByte = 0xDC00;

QString argumentFromBytes(const char *argument)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(argument);
    const std::size_t size = std::strlen(argument);
    QString text;
    text.reserve(qsizetype(size));
    for (std::size_t i = 0; i < size;) {
        char32_t c = 0;
        if (bytes[i] < 0x80) {
            text += QChar(char16_t(bytes[i++]));
        } else if (const int length = utf8Sequence(bytes + i, size - i, c)) {
            text += QString::fromUcs4(&c, 1);
            i += std::size_t(length);
        } else {
            text += QChar(char16_t(EscapedByte + bytes[i++]));
        }
    }
    return text;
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

ExportCommand::Outcome failure(int status, const QByteArray &message)
{
    return {status, {}, {message}};
}

QByteArray withoutTrailingSlashes(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

// SHA-256 of a file's bytes, read as they are: 0 or errno.
int fileSha256(const QByteArray &name, QByteArray &sha256)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buffer[64 * 1024];
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            break;
        }
        hash.addData(QByteArrayView(buffer, n));
    }
    ::close(fd);
    sha256 = hash.result();
    return error;
}

} // namespace

QStringList ExportCommand::argumentsFromBytes(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << argumentFromBytes(argv[i]);
    return arguments;
}

QByteArray ExportCommand::bytesFromArgument(const QString &argument)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        const char16_t c = argument.at(i).unicode();
        if (c >= EscapedByte + 0x80 && c <= EscapedByte + 0xFF)
            bytes += char(c - EscapedByte);
        else if (QChar::isHighSurrogate(c) && i + 1 < argument.size())
            bytes += argument.mid(i++, 2).toUtf8();
        else
            bytes += QString(QChar(c)).toUtf8();
    }
    return bytes;
}

std::variant<ExportCommand::Options, ExportCommand::Outcome>
ExportCommand::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        tr("Writes the question-and-answer pairs of a testmaker test file as text.\n"
           "\n"
           "Formats:\n"
           "  text   a numbered list to read\n"
           "  tsv    Anki's text import: tab-separated, question then answer, with\n"
           "         Anki's header lines\n"
           "  csv    RFC 4180, a header line question,answer and CRLF line ends\n"
           "  gift   Moodle's GIFT: one short-answer question per entry, named with\n"
           "         its number and the start of its text, an essay question for an\n"
           "         entry without an answer\n"
           "  jsonl  one JSON object {\"question\": ..., \"answer\": ...} per line\n"
           "\n"
           "With --results FOLDER it writes instead the class table of a results\n"
           "folder, where the quiz keeps one file per attempt: one row per finished\n"
           "attempt, as csv (the default) or xlsx. Attempts at another test than the\n"
           "one most attempts were at (or the one --test names), attempts not\n"
           "finished, and files that are not whole attempts are named on standard\n"
           "error and left out; nothing in the folder is changed. The marks are the\n"
           "journal's: the teacher's decisions in the folder's journal.decisions\n"
           "(answers accepted, open questions graded) are applied.\n"
           "\n"
           "Entries without a question, or with one of only white space, are left out\n"
           "of tsv and gift, which cannot carry them, and a line on standard error\n"
           "names them; text, csv and jsonl keep every entry.\n"
           "\n"
           "Texts are read as Windows-1251 and written as UTF-8. The byte 0x98, which\n"
           "Windows-1251 leaves undefined, is written as U+FFFD REPLACEMENT CHARACTER;\n"
           "so are, in tsv and gift, the control characters other than tab and the\n"
           "line breaks.\n"
           "\n"
           "A regular output file is written beside its place and renamed into it when\n"
           "complete, with the owner, group and permissions of the file it replaces\n"
           "where they may be given; a FIFO or a device is written into as it is. An\n"
           "output that is the input file itself is refused.\n"
           "\n"
           "Exit status: 0 when every record was exported (entries that the format\n"
           "cannot carry aside); 1 when the input cannot be read or the output written\n"
           "(no output file is then left behind), or when the input ends in part of a\n"
           "record (the whole records are exported), or when a file of a results\n"
           "folder is skipped (the others are in the table), or when its decisions\n"
           "cannot be read (no table is then written); 2 for a command line that\n"
           "is not understood, or an output that is the input or in the results folder."));
    // Qt's --help-all would list options of Qt's own that this program
    // does not take: the help option is ours, without it.
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        tr("Displays help on commandline options."));
    parser.addOption(helpOption);
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption formatOption({QStringLiteral("f"), QStringLiteral("format")},
                                          tr("Output format: text (the default), tsv, csv, gift or jsonl; "
                                             "with --results csv (the default) or xlsx."),
                                          tr("format", "the value of --format"), QStringLiteral("text"));
    const QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")},
                                          tr("Write to <file> instead of standard output."),
                                          tr("file", "the value of --output"));
    const QCommandLineOption resultsOption(
        QStringLiteral("results"),
        tr("Write the class table of the attempts in the results folder <folder>, as csv or xlsx."),
        tr("folder", "the value of --results"));
    const QCommandLineOption testOption(
        QStringLiteral("test"),
        tr("With --results: the attempts at the test file <file>, known by its contents."),
        tr("file", "the value of --test"));
    parser.addOption(formatOption);
    parser.addOption(outputOption);
    parser.addOption(resultsOption);
    parser.addOption(testOption);
    // The test file is TEST in every program's help.
    parser.addPositionalArgument(
        QStringLiteral("TEST"),
        tr("The test file to read: \"%1\" if none is given, \"-\" for standard input.")
            .arg(QLatin1String(TestFileName)),
        QStringLiteral("[TEST]"));

    if (!parser.parse(arguments))
        return failure(2, parser.errorText().toUtf8());
    if (parser.isSet(helpOption))
        return Outcome {0, parser.helpText().toUtf8(), {}};
    if (parser.isSet(versionOption))
        return Outcome {0, "testmaker-export " TESTMAKER_VERSION "\n", {}};

    Options options;
    if (parser.isSet(outputOption))
        options.output = bytesFromArgument(parser.value(outputOption));
    if (parser.isSet(resultsOption)) {
        options.results = bytesFromArgument(parser.value(resultsOption));
        const QString format
            = parser.isSet(formatOption) ? parser.value(formatOption) : QStringLiteral("csv");
        if (format != QLatin1String("csv") && format != QLatin1String("xlsx"))
            return failure(
                2, filled(tr("--results writes csv or xlsx, not \"%1\""), {bytesFromArgument(format)}));
        options.xlsx = format == QLatin1String("xlsx");
        if (!parser.positionalArguments().isEmpty())
            return failure(2, tr("--results reads a folder, not a test file").toUtf8());
        if (parser.isSet(testOption))
            options.resultsTest = bytesFromArgument(parser.value(testOption));
        return options;
    }
    if (parser.isSet(testOption))
        return failure(2, tr("--test goes with --results").toUtf8());
    options.format = exportFormatNamed(parser.value(formatOption));
    if (!options.format)
        return failure(2,
                       filled(tr("unknown format \"%1\"; use one of %2"),
                              {bytesFromArgument(parser.value(formatOption)),
                               exportFormatNames().join(QStringLiteral(", ")).toUtf8()}));
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return failure(2, tr("one test file at most").toUtf8());
    options.input = files.isEmpty() ? QByteArray(TestFileName) : bytesFromArgument(files.first());
    return options;
}

ExportCommand::Outcome ExportCommand::run(const Options &options)
{
    if (!options.results.isEmpty())
        return exportResults(options);
    const bool fromStdin = options.input == "-";
    const QByteArray shownInput = fromStdin ? tr("standard input").toUtf8() : options.input;
    const int inputFd = fromStdin ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                                  : ::open(options.input.constData(), O_RDONLY | O_CLOEXEC);
    QFile input;
    struct stat inputStatus
    {
    };
    if (inputFd < 0 || ::fstat(inputFd, &inputStatus) != 0) {
        const int error = errno;
        if (inputFd >= 0)
            ::close(inputFd);
        return failure(1, filled(tr("%1: %2"), {shownInput, reasonBytes(error)}));
    }
    // Closed with the QFile, also on the way out of a failure below.
    if (!input.open(inputFd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(inputFd);
        return failure(1, filled(tr("%1: %2"), {shownInput, input.errorString().toUtf8()}));
    }
    if (S_ISDIR(inputStatus.st_mode))
        return failure(1, filled(tr("%1: %2"), {shownInput, reasonBytes(EISDIR)}));

    return exportRecords(input, shownInput, S_ISREG(inputStatus.st_mode) ? &inputStatus : nullptr,
                         options.output, *options.format);
}

ExportCommand::Outcome ExportCommand::exportRecords(QIODevice &input, const QByteArray &shownInput,
                                                    const struct stat *inputFile,
                                                    const QByteArray &outputName, const ExportFormat &format)
{
    // The input must come out as it went in: an output that is the input
    // file, by any name or through standard input, is refused before
    // anything is written.
    const bool toFile = !outputName.isEmpty();
    const QByteArray shownOutput = toFile ? outputName : tr("standard output").toUtf8();
    struct stat outputStatus
    {
    };
    const bool outputExists = toFile ? ::stat(outputName.constData(), &outputStatus) == 0
                                     : ::fstat(STDOUT_FILENO, &outputStatus) == 0;
    if (inputFile && outputExists && sameFile(*inputFile, outputStatus))
        return failure(
            2,
            filled(tr("%1: is the input file %2; the export would overwrite it"), {shownOutput, shownInput}));

    OutputTarget target;
    if (toFile) {
        if (const int error = target.open(outputName))
            return failure(1, filled(tr("%1: %2"), {shownOutput, reasonBytes(error)}));
    }
    QFile output;
    if (!output.open(toFile ? target.descriptor() : STDOUT_FILENO,
                     QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        return failure(1, filled(tr("%1: %2"), {shownOutput, output.errorString().toUtf8()}));

    const ExportResult result = exportEntries(input, output, format);
    if (!result.readError.isEmpty())
        return failure(1, filled(tr("%1: %2"), {shownInput, result.readError.toUtf8()}));
    if (!result.writeError.isEmpty())
        return failure(1, filled(tr("%1: %2"), {shownOutput, result.writeError.toUtf8()}));
    if (toFile) {
        if (const int error = target.commit())
            return failure(1, filled(tr("%1: %2"), {shownOutput, reasonBytes(error)}));
    }

    Outcome outcome;
    if (!result.leftOut.empty()) {
        qint64 count = 0;
        for (const auto &[first, last] : result.leftOut)
            count += last - first + 1;
        const QByteArray formatName(format.name);
        outcome.messages << filled(
            count == 1 ? tr("%1: entry %2 has no question and was left out: %3 cannot carry it")
                       : tr("%1: entries %2 have no question and were left out: %3 cannot carry them"),
            {shownInput, numberList(result.leftOut), formatName});
    }
    if (result.bytesLeftOut > 0) {
        // Fewer bytes than a record: the count fits an int.
        const int bytes = int(result.bytesLeftOut);
        outcome.status = 1;
        outcome.messages << filled(
            bytes == 1 ? tr("%1: the last byte is not a whole record and was left out")
                       : tr("%1: the last %n bytes are not a whole record and were left out", nullptr, bytes),
            {shownInput});
    }
    return outcome;
}

QByteArray ExportCommand::attemptProblem(int error, const AttemptError &problem)
{
    using Kind = AttemptError::Kind;
    if (error != 0)
        return reasonBytes(error);
    switch (problem.kind) {
    case Kind::Empty:
        return tr("the file is empty").toUtf8();
    case Kind::NotJson:
        return filled(tr("not a whole attempt file (%1 at byte %2)"),
                      {problem.detail.toUtf8(), QByteArray::number(problem.offset)});
    case Kind::NotAnAttempt:
        return tr("not an attempt file").toUtf8();
    case Kind::Version:
        return filled(tr("an attempt file of format version %1; this program reads version %2"),
                      {problem.detail.toUtf8(), QByteArray::number(Attempt::FormatVersion)});
    case Kind::Missing:
        return filled(tr("not a whole attempt file (%1 is missing)"), {problem.member.toUtf8()});
    case Kind::Invalid:
        return filled(tr("not an attempt file as the quiz writes it (%1 is out of place)"),
                      {problem.member.toUtf8()});
    case Kind::NotAFile:
        return tr("not a regular file").toUtf8();
    case Kind::TooLarge:
        return tr("larger than any attempt file").toUtf8();
    case Kind::None:
        break;
    }
    return {};
}

ExportCommand::Outcome ExportCommand::exportResults(const Options &options)
{
    const QByteArray folder = withoutTrailingSlashes(options.results);
    QByteArray sha256;
    if (!options.resultsTest.isEmpty()) {
        if (const int error = fileSha256(options.resultsTest, sha256))
            return failure(1, filled(tr("%1: %2"), {options.resultsTest, reasonBytes(error)}));
    }
    AttemptListing listing = readAttempts(folder);
    if (listing.error != 0)
        return failure(1, filled(tr("%1: %2"), {folder, reasonBytes(listing.error)}));

    Outcome outcome;
    const auto pathOf = [&folder](const QByteArray &name) { return folder + '/' + name; };
    for (const UnreadAttempt &file : listing.unread) {
        outcome.status = 1;
        outcome.messages << filled(tr("%1: %2; skipped"),
                                   {pathOf(file.name), attemptProblem(file.error, file.problem)});
    }
    // The marks are the journal's: a table with the quiz's own marks in
    // place of decisions that cannot be read would differ from the window
    // unseen, so there is none.
    JournalDecisions decisions;
    QString decisionsError;
    if (!readDecisions(folder, decisions, decisionsError)) {
        outcome.status = 1;
        outcome.messages << filled(tr("%1: the teacher's decisions cannot be read (%2); no table is written, "
                                      "for its marks would not be the journal's"),
                                   {pathOf(JournalDecisions::FileName), decisionsError.toUtf8()});
        return outcome;
    }
    for (AttemptFile &file : listing.attempts)
        file.attempt = decisions.applied(file.attempt);
    const ClassTable table = classTable(listing, sha256);
    for (const AttemptFile *file : table.otherTest)
        outcome.messages << filled(tr("%1: an attempt at another test (%2); left out"),
                                   {pathOf(file->name), file->attempt.testName.toUtf8()});
    for (const AttemptFile *file : table.inProgress)
        outcome.messages << filled(tr("%1: the attempt of %2 is not finished; left out"),
                                   {pathOf(file->name), file->attempt.pupil.toUtf8()});

    const bool toFile = !options.output.isEmpty();
    const QByteArray shownOutput = toFile ? options.output : tr("standard output").toUtf8();
    const auto failed = [&outcome](int status, const QByteArray &message) {
        outcome.status = status;
        outcome.messages << message;
        return outcome;
    };
    // The table goes anywhere but into the folder it is made of.
    struct stat folderStatus
    {
    }, outputFolder {};
    if (toFile && ::stat(folder.constData(), &folderStatus) == 0
        && ::stat(folderOf(options.output.toStdString()).c_str(), &outputFolder) == 0
        && sameFile(folderStatus, outputFolder))
        return failed(2,
                      filled(tr("%1: is in the results folder %2, which the export does not change"),
                             {shownOutput, folder}));

    QString tableError;
    const QByteArray bytes = options.xlsx ? classTableXlsx(table, tableError) : classTableCsv(table);
    if (!tableError.isEmpty())
        return failed(1, filled(tr("%1: %2"), {shownOutput, tableError.toUtf8()}));
    OutputTarget target;
    if (toFile) {
        if (const int error = target.open(options.output))
            return failed(1, filled(tr("%1: %2"), {shownOutput, reasonBytes(error)}));
    }
    if (!writeAll(toFile ? target.descriptor() : STDOUT_FILENO, bytes.constData(), std::size_t(bytes.size())))
        return failed(1, filled(tr("%1: %2"), {shownOutput, reasonBytes(errno)}));
    if (toFile) {
        if (const int error = target.commit())
            return failed(1, filled(tr("%1: %2"), {shownOutput, reasonBytes(error)}));
    }
    return outcome;
}

int ExportCommand::execute(const QStringList &arguments)
{
    const auto parsed = parse(arguments);
    const Outcome outcome = std::holds_alternative<Options>(parsed) ? run(std::get<Options>(parsed))
                                                                    : std::get<Outcome>(parsed);
    return printOutcome("testmaker-export", outcome.standardOutput, outcome.messages, outcome.status);
}
