#pragma once

#include "AnswerMatch.h"
#include "Attempt.h"
#include "QuizOptions.h"
#include "TestCopy.h"
#include "TestEntry.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

// One pupil's attempt at a test, from the start page to the result, without
// any widget: the pages show it and hand it what the pupil does.
//
// The test is read once, when it is opened, and never written: the attempt
// is asked and marked from a copy of those bytes (TestCopy) and names their
// SHA-256, so that a test changed on the share during the lesson does not mix
// two versions in one attempt.
class QuizFlow
{
public:
    using Verdict = ::Verdict;

    struct Result
    {
        std::int64_t right = 0;
        std::int64_t marked = 0;
        std::int64_t notMarked = 0;
        int percent = -1; // -1 and mark 0: nothing was marked
        int mark = 0;
        bool timedOut = false;
        std::int64_t seconds = 0;
        QDateTime finishedAt;
    };

    // One asked question on the result page.
    struct Review
    {
        std::int64_t record = 0; // from 1, as the exports number entries
        QString question;
        QString answer;
        QString correct;
        Verdict verdict = Verdict::NotMarked;
    };

    explicit QuizFlow(const QuizOptions &options = {});

    // Opens a test and counts its questions: 0, or the errno of opening or
    // reading it, or EFBIG for a test too large for one attempt's file
    // (refusedEntries(), fittingQuestions()). Whole records are used when the file ends in part of one.
    // The same test opened again while its copy is held in a file and it is
    // unchanged keeps that copy: it would read the same bytes.
    [[nodiscard]] int open(const QString &path);
    [[nodiscard]] QString testPath() const { return m_path; }
    [[nodiscard]] bool isOpen() const { return m_open; }
    // Of the bytes read.
    [[nodiscard]] const QByteArray &testSha256() const { return m_test->sha256(); }
    [[nodiscard]] std::int64_t entryCount() const { return m_test->entryCount(); }
    [[nodiscard]] std::int64_t questionCount() const
    {
        return m_test->entryCount() - std::int64_t(m_test->blankRecords().size());
    }
    [[nodiscard]] std::int64_t trailingBytes() const { return m_test->trailingBytes(); }
    // After open() refused a test too large for an attempt: its entries, and
    // how many questions one attempt's file can hold of it; else -1.
    [[nodiscard]] std::int64_t refusedEntries() const { return m_test->refusedEntries(); }
    [[nodiscard]] std::int64_t fittingQuestions() const { return m_test->fittingQuestions(); }
    // Where the tests opened from now on are held.
    void setHolding(const TestCopy::Holding &holding) { m_holding = holding; }
    [[nodiscard]] const TestCopy &testCopy() const { return *m_test; }

    // The longest pupil's name taken, in characters: the attempt's file
    // holds at most this much of it (AttemptSize).
    static constexpr qsizetype MaxPupilLength = AttemptSize::MaxNameLength;

    [[nodiscard]] bool canStart(const QString &pupil) const;
    // Starts the attempt; a seed gives a known order to a shuffling test.
    void start(const QString &pupil, std::uint64_t seed = 0);
    // Goes on with an attempt in progress of this test (the same bytes):
    // its answers, the question it was at, its id and the time it took.
    // False, and nothing started, when it is of another test.
    [[nodiscard]] bool resume(const Attempt &attempt, std::uint64_t seed = 0);
    [[nodiscard]] bool isRunning() const { return m_running; }
    [[nodiscard]] bool isFinished() const { return m_finished; }
    [[nodiscard]] QString pupil() const { return m_pupil; }

    // The step the pupil is on, from 0, of questionCount() steps.
    [[nodiscard]] std::int64_t step() const { return m_step; }
    [[nodiscard]] bool isLastStep() const { return m_step + 1 == questionCount(); }
    bool next();
    bool back();
    // The question of the current step; the empty string when the file no
    // longer has it (it shrank meanwhile).
    [[nodiscard]] QString questionText();
    [[nodiscard]] QString answer() const { return answerAt(positionOf(m_step)); }
    // Takes up to MaxAnswerLength characters of text.
    void setAnswer(const QString &text);
    [[nodiscard]] std::int64_t unansweredCount() const;

    // Time left of the limit, or a negative duration without one.
    [[nodiscard]] std::chrono::milliseconds timeLeft() const;

    // Ends the attempt and marks it.
    const Result &finish(bool timedOut, const QDateTime &at = QDateTime::currentDateTime());
    [[nodiscard]] const Result &result() const { return m_result; }
    // The attempt as its file holds it: while running, in progress with
    // the answers so far; once finished, marked.
    [[nodiscard]] Attempt attempt() const;
    // The same attempt, as it stands now, made when called, on any thread:
    // for a large test it is large, and made after every answer.
    [[nodiscard]] std::function<Attempt()> attemptLater() const;
    // The same as its file (attempt().toJson()) made when called, on any
    // thread, a question at a time: without all the questions' texts in
    // memory at once.
    [[nodiscard]] std::function<MadeAttempt()> attemptFileLater() const;
    [[nodiscard]] std::int64_t secondsTaken() const;
    // The finished attempt's step, in the order the pupil was asked.
    [[nodiscard]] Review review(std::int64_t step);

    // The next pupil: the same test, read again, and nothing of the last one.
    [[nodiscard]] int reset();

    [[nodiscard]] const QuizOptions &options() const { return m_options; }

private:
    [[nodiscard]] std::int64_t positionOf(std::int64_t step) const;
    [[nodiscard]] std::int64_t recordOf(std::int64_t position) const;
    [[nodiscard]] QString answerAt(std::int64_t position) const;
    [[nodiscard]] bool readRecord(std::int64_t record, TTestEntry &entry) const;
    // The attempt without its questions, and its answers, as they stand.
    [[nodiscard]] Attempt heading() const;
    // What an attempt made later is made of, taken now; the copy is read only.
    struct Taken
    {
        Attempt heading;
        std::shared_ptr<const TestCopy> test;
        std::int64_t total;
        std::unordered_map<std::int64_t, QString> answers;
    };
    [[nodiscard]] std::shared_ptr<const Taken> taken() const;
    [[nodiscard]] std::int64_t positionOfRecord(std::int64_t record) const;
    void begin(const QString &pupil, std::uint64_t seed);
    void forget();

    QuizOptions m_options;
    QString m_path;
    bool m_open = false;
    TestCopy::Holding m_holding;
    // The test as read, shared with the attempts made later. Its blank
    // records are not asked: an asked question's record is found from its
    // position by a search in these.
    std::shared_ptr<TestCopy> m_test = std::make_shared<TestCopy>();
    std::vector<std::uint32_t> m_order; // with shuffling: step -> position
    std::unordered_map<std::int64_t, QString> m_answers; // position -> typed text

    QString m_pupil;
    std::int64_t m_step = 0;
    bool m_running = false;
    bool m_finished = false;
    QElapsedTimer m_clock;
    std::int64_t m_secondsBefore = 0; // taken on an earlier computer or run
    QString m_id;
    QDateTime m_started;
    Result m_result;
};
