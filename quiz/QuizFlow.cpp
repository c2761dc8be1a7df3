#include "QuizFlow.h"

#include "AnswerMatch.h"
#include "StoreText.h"

#include <QFileInfo>
#include <QSysInfo>

#include <algorithm>
#include <random>

namespace {

// The record of the asked question at position, with blank records skipped.
std::int64_t recordFor(const std::vector<std::int64_t> &blank, std::int64_t position)
{
    // blank[i] - i asked records come before blank[i]: the blanks before
    // the record are those with blank[i] - i <= position.
    std::size_t low = 0, high = blank.size();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (blank[middle] - std::int64_t(middle) <= position)
            low = middle + 1;
        else
            high = middle;
    }
    return position + std::int64_t(low);
}

// Every asked question of the copy, in the test's order, with its answer
// (by position) and its decision; its text and correct answer too unless
// only the decisions are counted.
enum class Texts { With, Without };
void addQuestions(Attempt &a, const TestCopy &test, std::int64_t total,
                  const std::unordered_map<std::int64_t, QString> &answers, Texts texts = Texts::With)
{
    a.questions.reserve(std::size_t(total));
    TTestEntry entry;
    for (std::int64_t position = 0; position < total; ++position) {
        const std::int64_t record = recordFor(test.blankRecords(), position);
        AttemptQuestion q;
        q.record = record + 1;
        if (const auto it = answers.find(position); it != answers.end())
            q.answer = it->second;
        if (test.read(record, entry)) {
            const std::string_view correct = readText(entry.Answer);
            if (texts == Texts::With) {
                q.question = fromCodePage(readText(entry.Question));
                q.correct = fromCodePage(correct);
            }
            // Nothing typed is wrong against any answer but a blank one: the
            // comparison is for what was typed (a large test is kept after
            // every answer, most of it not answered yet).
            const Verdict verdict = !q.answer.isEmpty() ? verdictOn(q.answer, correct)
                : isBlank(correct)                    ? Verdict::NotMarked
                                                      : Verdict::Wrong;
            switch (verdict) {
            case Verdict::Right:
                q.decision = Decision::Right;
                break;
            case Verdict::Wrong:
                q.decision = Decision::Wrong;
                break;
            case Verdict::NotMarked:
                q.decision = Decision::NotMarked;
                break;
            }
        }
        a.questions.push_back(std::move(q));
    }
    a.tally();
}

// The attempt's file: its decisions first, since the counts come before the
// questions in it, then each question with its texts, written and let go.
MadeAttempt madeAttempt(Attempt heading, const TestCopy &test, std::int64_t total,
                        const std::unordered_map<std::int64_t, QString> &answers)
{
    addQuestions(heading, test, total, answers, Texts::Without);
    std::vector<AttemptQuestion> asked = std::move(heading.questions);
    heading.questions = {};
    AttemptJsonWriter writer(heading);
    writer.reserve(qsizetype(std::min(test.attemptBytesBound(), MaxAttemptBytes)));
    TTestEntry entry;
    for (AttemptQuestion &q : asked) {
        if (test.read(q.record - 1, entry)) {
            q.question = fromCodePage(readText(entry.Question));
            q.correct = fromCodePage(readText(entry.Answer));
        }
        writer.add(q);
        q = {};
    }
    return {std::move(heading), writer.finish()};
}

} // namespace

QuizFlow::QuizFlow(const QuizOptions &options)
    : m_options(options)
{ }

void QuizFlow::forget()
{
    m_order = {};
    m_answers = {};
    m_pupil.clear();
    m_step = 0;
    m_running = false;
    m_finished = false;
    m_secondsBefore = 0;
    m_id.clear();
    m_started = {};
    m_result = {};
}

int QuizFlow::open(const QString &path)
{
    forget();
    // Read again, a large test costs a pass over all of it.
    if (m_open && path == m_path && m_test->isInFile() && m_test->isCurrent(path))
        return 0;
    m_path = path;
    m_open = false;
    // A new one: an attempt made later may still read the last.
    m_test = std::make_shared<TestCopy>();
    if (const int error = m_test->take(path, m_holding); error != 0)
        return error;
    m_open = true;
    return 0;
}

int QuizFlow::reset()
{
    return open(m_path);
}

bool QuizFlow::canStart(const QString &pupil) const
{
    return isOpen() && questionCount() > 0 && !pupil.trimmed().isEmpty() && !m_running && !m_finished;
}

void QuizFlow::begin(const QString &pupil, std::uint64_t seed)
{
    m_pupil = pupil.trimmed().left(MaxPupilLength);
    m_step = 0;
    if (m_options.shuffle) {
        m_order.resize(std::size_t(questionCount()));
        for (std::size_t i = 0; i < m_order.size(); ++i)
            m_order[i] = std::uint32_t(i);
        std::mt19937_64 random(seed != 0 ? seed : std::random_device {}());
        std::shuffle(m_order.begin(), m_order.end(), random);
    }
    m_running = true;
    m_clock.start();
}

void QuizFlow::start(const QString &pupil, std::uint64_t seed)
{
    if (!canStart(pupil))
        return;
    begin(pupil, seed);
    m_id = newAttemptId(QSysInfo::machineHostName());
    const QDateTime now = QDateTime::currentDateTime();
    m_started = now.addMSecs(-now.time().msec());
    m_started.setOffsetFromUtc(m_started.offsetFromUtc());
}

bool QuizFlow::resume(const Attempt &attempt, std::uint64_t seed)
{
    if (!canStart(attempt.pupil) || attempt.state != Attempt::State::InProgress
        || attempt.testSha256 != testSha256())
        return false;
    std::unordered_map<std::int64_t, QString> answers;
    std::int64_t current = -1;
    for (const AttemptQuestion &q : attempt.questions) {
        const std::int64_t position = positionOfRecord(q.record - 1);
        if (position < 0)
            return false; // not a question of these bytes
        // A file written elsewhere may hold a longer one.
        if (!q.answer.isEmpty())
            answers[position] = q.answer.left(MaxAnswerLength);
        if (q.record == attempt.current)
            current = position;
    }
    begin(attempt.pupil, seed);
    m_answers = std::move(answers);
    m_id = attempt.id;
    m_started = attempt.started;
    m_secondsBefore = attempt.seconds;
    if (current >= 0) {
        const auto at = std::find(m_order.begin(), m_order.end(), std::uint32_t(current));
        m_step = m_order.empty() ? current : std::int64_t(at - m_order.begin());
    }
    return true;
}

std::int64_t QuizFlow::positionOfRecord(std::int64_t record) const
{
    const std::vector<std::int64_t> &blank = m_test->blankRecords();
    if (record < 0 || record >= entryCount() || std::binary_search(blank.begin(), blank.end(), record))
        return -1;
    return record - std::int64_t(std::lower_bound(blank.begin(), blank.end(), record) - blank.begin());
}

std::int64_t QuizFlow::positionOf(std::int64_t step) const
{
    return m_order.empty() ? step : std::int64_t(m_order[std::size_t(step)]);
}

std::int64_t QuizFlow::recordOf(std::int64_t position) const
{
    return recordFor(m_test->blankRecords(), position);
}

bool QuizFlow::readRecord(std::int64_t record, TTestEntry &entry) const
{
    return m_test->read(record, entry);
}

bool QuizFlow::next()
{
    if (!m_running || isLastStep())
        return false;
    ++m_step;
    return true;
}

bool QuizFlow::back()
{
    if (!m_running || m_step == 0)
        return false;
    --m_step;
    return true;
}

QString QuizFlow::questionText()
{
    TTestEntry entry;
    if (!m_running || !readRecord(recordOf(positionOf(m_step)), entry))
        return {};
    return fromCodePage(readText(entry.Question));
}

QString QuizFlow::answerAt(std::int64_t position) const
{
    const auto it = m_answers.find(position);
    return it == m_answers.end() ? QString() : it->second;
}

void QuizFlow::setAnswer(const QString &text)
{
    if (!m_running)
        return;
    if (text.isEmpty())
        m_answers.erase(positionOf(m_step));
    else
        m_answers[positionOf(m_step)] = text.left(MaxAnswerLength);
}

std::int64_t QuizFlow::unansweredCount() const
{
    const auto answered = std::count_if(m_answers.begin(), m_answers.end(),
                                        [](const auto &pair) { return !pair.second.trimmed().isEmpty(); });
    return questionCount() - std::int64_t(answered);
}

std::chrono::milliseconds QuizFlow::timeLeft() const
{
    using namespace std::chrono;
    if (m_options.timeLimit <= 0ms)
        return -1ms;
    if (!m_running)
        return m_options.timeLimit;
    return std::max(0ms, m_options.timeLimit - milliseconds(m_secondsBefore * 1000 + m_clock.elapsed()));
}

std::int64_t QuizFlow::secondsTaken() const
{
    if (m_finished)
        return m_result.seconds;
    return m_running ? m_secondsBefore + m_clock.elapsed() / 1000 : 0;
}

const QuizFlow::Result &QuizFlow::finish(bool timedOut, const QDateTime &at)
{
    if (!m_running)
        return m_result;
    Result &result = m_result;
    result = {};
    result.timedOut = timedOut;
    result.seconds = secondsTaken();
    result.finishedAt = at.toOffsetFromUtc(at.offsetFromUtc());
    m_running = false;
    m_finished = true;
    // Counted without the texts, which the result does not need.
    Attempt marked;
    marked.thresholds = m_options.thresholds;
    addQuestions(marked, *m_test, questionCount(), m_answers, Texts::Without);
    result.right = marked.right;
    result.marked = marked.marked;
    result.notMarked = std::int64_t(marked.questions.size()) - marked.marked;
    result.percent = marked.percent.value_or(-1);
    result.mark = marked.mark.value_or(0);
    return m_result;
}

Attempt QuizFlow::heading() const
{
    Attempt a;
    if (!m_running && !m_finished)
        return a;
    a.id = m_id;
    a.testName = QFileInfo(m_path).fileName();
    a.testSha256 = testSha256();
    a.pupil = m_pupil;
    a.computer = QSysInfo::machineHostName();
    a.started = m_started;
    a.seconds = secondsTaken();
    a.state = m_finished ? Attempt::State::Finished : Attempt::State::InProgress;
    if (m_finished) {
        const QDateTime at = m_result.finishedAt;
        a.finished = at.addMSecs(-at.time().msec());
        a.finished.setOffsetFromUtc(at.offsetFromUtc());
    }
    a.thresholds = m_options.thresholds;
    if (!m_finished && questionCount() > 0)
        a.current = recordOf(positionOf(m_step)) + 1;
    return a;
}

Attempt QuizFlow::attempt() const
{
    Attempt a = heading();
    if (!m_running && !m_finished)
        return a;
    addQuestions(a, *m_test, questionCount(), m_answers);
    return a;
}

std::shared_ptr<const QuizFlow::Taken> QuizFlow::taken() const
{
    return std::make_shared<const Taken>(Taken {heading(), m_test, questionCount(), m_answers});
}

std::function<Attempt()> QuizFlow::attemptLater() const
{
    if (!m_running && !m_finished)
        return [] { return Attempt(); };
    return [taken = taken()] {
        Attempt a = taken->heading;
        addQuestions(a, *taken->test, taken->total, taken->answers);
        return a;
    };
}

std::function<MadeAttempt()> QuizFlow::attemptFileLater() const
{
    if (!m_running && !m_finished)
        return [] { return MadeAttempt {}; };
    return [taken = taken()] {
        return madeAttempt(taken->heading, *taken->test, taken->total, taken->answers);
    };
}

QuizFlow::Review QuizFlow::review(std::int64_t step)
{
    Review review;
    if (!m_finished || step < 0 || step >= questionCount())
        return review;
    const std::int64_t position = positionOf(step);
    const std::int64_t record = recordOf(position);
    review.record = record + 1;
    review.answer = answerAt(position);
    TTestEntry entry;
    if (!readRecord(record, entry))
        return review;
    review.question = fromCodePage(readText(entry.Question));
    review.correct = fromCodePage(readText(entry.Answer));
    review.verdict = verdictOn(review.answer, readText(entry.Answer));
    return review;
}
