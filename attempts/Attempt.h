#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// One pupil's attempt at a test, as the quiz keeps it in a file of its own in
// the results folder and as the exporter and the journal read it back:
// everything the teacher needs later without the test itself.
//
// The file is a JSON object in UTF-8 (see toJson()); a reader takes nothing
// from a file that is not whole, not of this format, or of another version.

// The most bytes a reader (readAttempts(), the journal) takes as an
// attempt's file; the quiz starts no attempt whose file could be larger.
inline constexpr std::int64_t MaxAttemptBytes = std::int64_t(64) << 20;

// How an asked question was marked.
enum class Decision { Right, Wrong, NotMarked };

struct AttemptQuestion
{
    std::int64_t record = 0; // from 1, as the exports number entries
    QString question; // as the test had it when sat
    QString correct; // blank: an open question, not marked
    QString answer; // as the pupil typed it
    Decision decision = Decision::NotMarked;

    friend bool operator==(const AttemptQuestion &, const AttemptQuestion &) = default;
};

struct Attempt
{
    enum class State { InProgress, Finished };

    // The version toJson() writes and fromJson() reads; a file of another
    // version is refused, not half-read.
    static constexpr int FormatVersion = 1;

    // What tells the attempt's files apart from every other attempt's, on
    // any computer: the computer it was started on and a random part
    // (newAttemptId()). It keeps the in-progress file's name while the
    // attempt is rewritten, also when it goes on on another computer.
    QString id;
    QString testName; // the test file as the quiz opened it
    QByteArray testSha256; // of the test file's bytes as sat: 32 bytes
    QString pupil;
    QString computer; // the host name it was sat on
    QDateTime started; // to the second, with its UTC offset
    QDateTime finished; // invalid while in progress
    std::int64_t seconds = 0; // taken
    State state = State::InProgress;
    std::int64_t current = 0; // in progress: the record of the question the pupil is at
    // Every asked question, in the test's order (ascending records).
    std::vector<AttemptQuestion> questions;
    // From the decisions (tally()): right and marked are counts, percent
    // and mark are absent when nothing was marked.
    std::int64_t right = 0;
    std::int64_t marked = 0;
    std::optional<int> percent;
    std::optional<int> mark;
    // The per cent from which marks 5, 4 and 3 are given.
    std::array<int, 3> thresholds {90, 75, 50};

    // Counts the decisions into right, marked, percent and mark.
    void tally();

    [[nodiscard]] QByteArray toJson() const;

    friend bool operator==(const Attempt &, const Attempt &) = default;
};

// Makes the bytes of Attempt::toJson() a question at a time, so that a large
// attempt's file is made without all its questions' texts, nor a JSON tree
// of them, in memory at once.
class AttemptJsonWriter
{
public:
    // heading: the attempt with its counts (tally()); its questions are
    // not written, add() gives them.
    explicit AttemptJsonWriter(const Attempt &heading);
    // Room for an attempt's file of up to size bytes, so that a large one
    // is not copied as it grows; pages not written take no memory.
    void reserve(qsizetype size) { m_bytes.reserve(size); }
    // The next asked question, in the test's order.
    void add(const AttemptQuestion &question);
    [[nodiscard]] QByteArray finish();

private:
    QByteArray m_bytes;
    QByteArray m_rest; // what follows the questions
    bool m_first = true;
};

// An attempt's file as made (toJson()), with the attempt it holds but for
// its questions: what names its files.
struct MadeAttempt
{
    Attempt names;
    QByteArray json;
};

// An upper bound of the bytes toJson() writes, added up from its parts
// before an attempt is started: the heading with every name (the pupil's,
// the test's, the computer's) of up to MaxNameLength characters, and per
// asked question its record, its two texts as a test file holds them, and
// an answer of up to answerLength characters.
namespace AttemptSize {
inline constexpr qsizetype MaxNameLength = 255;
[[nodiscard]] std::int64_t heading();
// All but the question's texts.
[[nodiscard]] std::int64_t question(std::int64_t record, qsizetype answerLength);
// A record's text in Windows-1251, as JSON writes it: exact.
[[nodiscard]] std::int64_t text(std::string_view bytes);
} // namespace AttemptSize

// Why a file was not taken as an attempt.
struct AttemptError
{
    enum class Kind {
        None,
        Empty, // no bytes at all
        NotJson, // torn, or not JSON: detail is the parser's reason, offset where
        NotAnAttempt, // JSON, but not this format's
        Version, // this format of another version: detail is the version
        Missing, // member (a path such as questions[2].answer) is not there
        Invalid, // member has a value of the wrong type, out of range or out of step
        NotAFile, // a folder, FIFO, socket, device or symbolic link under an attempt's name
        TooLarge, // more bytes than any attempt takes
    };
    Kind kind = Kind::None;
    QString member;
    QString detail;
    std::int64_t offset = 0;

    [[nodiscard]] explicit operator bool() const { return kind != Kind::None; }
};

// The attempt a file holds, or why it holds none (error).
[[nodiscard]] std::optional<Attempt> attemptFromJson(const QByteArray &bytes, AttemptError &error);

// The mark of right out of marked by thresholds: 5, 4, 3 or 2.
[[nodiscard]] int markFor(std::int64_t right, std::int64_t marked, const std::array<int, 3> &thresholds);

// A decision as an attempt file names it: "right", "wrong", "not marked".
[[nodiscard]] QString decisionName(Decision decision);

// Whether id may name an attempt's files: 1 to 100 of A-Z, a-z, 0-9, ".",
// "_" and "-".
[[nodiscard]] bool isAttemptId(const QString &id);

// A new attempt's id: the host name (what a file name may hold of it) and
// 16 random hex digits.
[[nodiscard]] QString newAttemptId(const QString &host);
