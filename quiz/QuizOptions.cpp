#include "QuizOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

constexpr int LongestLimitMinutes = 24 * 60;

} // namespace

bool parseThresholds(const QString &text, MarkThresholds &thresholds)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != int(thresholds.size()))
        return false;
    MarkThresholds parsed {};
    int previous = 101;
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        const QString part = parts.at(qsizetype(i)).trimmed();
        // Digits only: no sign, no fraction, no "1e2".
        if (part.isEmpty() || part.size() > 3
            || !std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return false;
        const int value = part.toInt();
        if (value > 100 || value >= previous)
            return false;
        parsed[i] = previous = value;
    }
    thresholds = parsed;
    return true;
}

ParsedCommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("QuizOptions",
                                    "Pupils take a testmaker test at the computer; each attempt is kept "
                                    "as a file of its own in the results folder for the teacher.")
        + u'\n'
        + QCoreApplication::translate("QuizOptions",
                                      "An attempt's file holds at most 64 MiB, the most the journal and "
                                      "testmaker-export read: a test too large for that (about 16,000 to "
                                      "21,000 questions) is refused, and its start page says why. An answer "
                                      "takes at most 500 characters."));
    const QCommandLineOption help(QStringList {QStringLiteral("h"), QStringLiteral("help")},
                                  QCoreApplication::translate("QuizOptions", "Show this help and end."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QCoreApplication::translate("QuizOptions", "Show the version and end."));
    const QCommandLineOption shuffle(
        QStringLiteral("shuffle"),
        QCoreApplication::translate("QuizOptions", "Ask the questions in a fresh order for each pupil."));
    const QCommandLineOption minutes(
        QStringLiteral("minutes"),
        QCoreApplication::translate("QuizOptions",
                                    "Give each pupil N minutes; then the attempt ends with what was "
                                    "typed."),
        QStringLiteral("N"));
    const QCommandLineOption noReview(
        QStringLiteral("no-review"),
        QCoreApplication::translate("QuizOptions",
                                    "Show only the score, not the answers, on the result page."));
    const QCommandLineOption results(
        QStringLiteral("results"),
        QCoreApplication::translate("QuizOptions",
                                    "Write each attempt as a file of its own into the folder DIR "
                                    "(default: TEST.results beside the test)."),
        QStringLiteral("DIR"));
    const QCommandLineOption marks(
        QStringLiteral("marks"),
        QCoreApplication::translate("QuizOptions",
                                    "The per cent from which marks 5, 4 and 3 are given, falling "
                                    "(default: 90,75,50)."),
        QStringLiteral("A,B,C"));
    const QCommandLineOption heading(
        QStringLiteral("heading"),
        QCoreApplication::translate("QuizOptions",
                                    "Show TEXT on the start page as the test's heading (default: the heading "
                                    "given to it for printing, else its file's name)."),
        QStringLiteral("TEXT"));
    const QCommandLineOption maximized(
        QStringLiteral("maximized"),
        QCoreApplication::translate("QuizOptions",
                                    "Show the quiz maximised, as the editor starts a lesson."));
    parser.addOptions({help, version, shuffle, minutes, noReview, results, marks, heading, maximized});
    parser.addPositionalArgument(
        QStringLiteral("TEST"),
        QCoreApplication::translate("QuizOptions",
                                    "The test file (default: the last one chosen, else \"test\" in the "
                                    "current folder)."),
        QStringLiteral("[TEST]"));

    ParsedCommandLine parsed;
    const auto mistake = [&](const QString &message) {
        parsed.message = message + u'\n'
            + QCoreApplication::translate("QuizOptions", "Try \"testmaker-quiz --help\".") + u'\n';
        parsed.exitCode = 2;
        return parsed;
    };
    if (!parser.parse(arguments))
        return mistake(parser.errorText());
    if (parser.isSet(help)) {
        parsed.message = parser.helpText();
        parsed.exitCode = 0;
        return parsed;
    }
    if (parser.isSet(version)) {
        parsed.message = QStringLiteral("testmaker-quiz %1\n").arg(QCoreApplication::applicationVersion());
        parsed.exitCode = 0;
        return parsed;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return mistake(QCoreApplication::translate("QuizOptions", "Only one test file can be given."));
    QuizOptions &options = parsed.options;
    if (!files.isEmpty())
        options.testPath = files.first();
    options.shuffle = parser.isSet(shuffle);
    options.review = !parser.isSet(noReview);
    options.maximized = parser.isSet(maximized);
    options.heading = parser.value(heading).trimmed();
    options.resultsPath = parser.value(results);
    if (parser.isSet(results) && options.resultsPath.isEmpty())
        return mistake(QCoreApplication::translate("QuizOptions", "--results needs a folder name."));
    if (parser.isSet(marks) && !parseThresholds(parser.value(marks), options.thresholds))
        return mistake(QCoreApplication::translate(
                           "QuizOptions",
                           "--marks takes three whole numbers from 100 down to 0, each lower than the one "
                           "before, such as 90,75,50; not \"%1\".")
                           .arg(parser.value(marks)));
    if (parser.isSet(minutes)) {
        bool ok = false;
        const int value = parser.value(minutes).toInt(&ok);
        if (!ok || value < 1 || value > LongestLimitMinutes)
            return mistake(
                QCoreApplication::translate(
                    "QuizOptions", "--minutes takes a whole number of minutes from 1 to %1; not \"%2\".")
                    .arg(LongestLimitMinutes)
                    .arg(parser.value(minutes)));
        options.timeLimit = std::chrono::minutes(value);
    }
    return parsed;
}

QString noDisplayMessage()
{
    return QCoreApplication::translate(
        "QuizOptions",
        "testmaker-quiz: no display could be opened (neither DISPLAY nor WAYLAND_DISPLAY names one that "
        "answers); the quiz is a desktop program: start it from a graphical session");
}
