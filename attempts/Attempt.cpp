/*
 * Turns an Attempt into the JSON text of its file and back, and works out beforehand how large
 * that text can get. Attempt::toJson() fixes the layout: AttemptJsonWriter splices single
 * questions into a document toJson() made without them, and AttemptSize measures sample attempts
 * written by it. Reading goes through attemptFromJson(), which checks the format and version first
 * and then takes the members through a Reader that keeps the first failure. Counts are written as
 * they stand, so tally() has to run before writing; the reader counts again and refuses a file
 * whose numbers differ.
 */
#include "Attempt.h"

#include "AtomicFile.h"
#include "Windows1251.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

using namespace Qt::StringLiterals;

const QString FormatName = u"testmaker attempt"_s;
// Applied on reading to a question's "question" and "correct"; the pupil's answer is read without
// a limit.
constexpr int MaxTextLength = 255; // a record's text, in characters
// Integers beyond this are not exact in a JSON number of other readers.
constexpr double MaxInteger = 9007199254740992.0;

// Used for writing and for recognising the state on reading, so both sides share one spelling.
QString stateName(Attempt::State state)
{
    return state == Attempt::State::Finished ? u"finished"_s : u"in progress"_s;
}

// The conversion to a fixed offset makes Qt::ISODate print that offset, as in
// 2026-12-25T09:30:00+10:30. A local time would be printed without one, and Reader::time() refuses
// that.
QString timeText(const QDateTime &time)
{
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

// An absent number is written as null and not left out, because the reader takes a lacking key as
// Missing.
QJsonValue optionalNumber(const std::optional<int> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Reads members of one object, remembering the first failure; every getter
// returns a harmless value after one, so that the caller checks once.
class Reader
{
public:
    // Keeps a reference to the caller's error, which must be cleared beforehand: an error already
    // set would make every getter fail.
    Reader(AttemptError &error)
        : m_error(error)
    { }

    [[nodiscard]] bool failed() const { return bool(m_error); }

    // Later failures are dropped, so the error names the first member that was wrong and not one
    // that failed in its wake.
    void fail(AttemptError::Kind kind, const QString &member)
    {
        if (!failed())
            m_error = {kind, member, {}, 0};
    }

    // The path serves only the error's member name, as in "test." + "name"; the lookup itself uses
    // the bare key.
    QJsonValue member(const QJsonObject &object, const QString &path, const QString &key)
    {
        const auto it = object.constFind(key);
        if (it == object.constEnd()) {
            fail(AttemptError::Kind::Missing, path + key);
            return {};
        }
        return *it;
    }

    // Returns an empty string after any earlier failure, even if this member is fine. The length
    // counts UTF-16 units, and a negative maxLength means no limit.
    QString text(const QJsonObject &object, const QString &path, const QString &key, qsizetype maxLength = -1)
    {
        const QJsonValue value = member(object, path, key);
        if (failed())
            return {};
        if (!value.isString() || (maxLength >= 0 && value.toString().size() > maxLength)) {
            fail(AttemptError::Kind::Invalid, path + key);
            return {};
        }
        return value.toString();
    }

    // Refuses fractions such as 2.5, numbers below least and those above 2^53. The range is
    // checked while the value is still a double, so that the conversion to an integer cannot
    // overflow.
    std::int64_t integer(const QJsonValue &value, const QString &name, std::int64_t least)
    {
        const double number = value.toDouble(-1);
        if (failed() || !value.isDouble() || std::floor(number) != number || number < double(least)
            || number > MaxInteger) {
            fail(AttemptError::Kind::Invalid, name);
            return least;
        }
        return std::int64_t(number);
    }

    std::int64_t integer(const QJsonObject &object, const QString &path, const QString &key,
                         std::int64_t least)
    {
        const QJsonValue value = member(object, path, key);
        return failed() ? least : integer(value, path + key, least);
    }

    // Both checks are needed: the pattern insists on seconds and an offset, while isValid()
    // catches dates that only look right, such as 2026-02-30.
    QDateTime time(const QJsonObject &object, const QString &key)
    {
        static const QRegularExpression shape(
            u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(Z|[+-]\\d\\d:\\d\\d)$"_s);
        const QString value = text(object, {}, key);
        if (failed())
            return {};
        const QDateTime time = QDateTime::fromString(value, Qt::ISODate);
        if (!shape.match(value).hasMatch() || !time.isValid()) {
            fail(AttemptError::Kind::Invalid, key);
            return {};
        }
        return time;
    }

    // Null gives an empty optional without a failure, whereas a missing key is one. Above most,
    // the failure is recorded and the returned number has no meaning.
    std::optional<int> optionalInteger(const QJsonObject &object, const QString &key, int least, int most)
    {
        const QJsonValue value = member(object, {}, key);
        if (failed() || value.isNull())
            return std::nullopt;
        const std::int64_t number = integer(value, key, least);
        if (number > most)
            fail(AttemptError::Kind::Invalid, key);
        return int(number);
    }

private:
    AttemptError &m_error;
};

} // namespace

// NotMarked leaves the switch for the last return, so the function has a result on every path. The
// reader compares against these same names.
QString decisionName(Decision decision)
{
    switch (decision) {
    case Decision::Right:
        return u"right"_s;
    case Decision::Wrong:
        return u"wrong"_s;
    case Decision::NotMarked:
        break;
    }
    return u"not marked"_s;
}

// Compares right * 100 with threshold * marked, so nothing is rounded. With 90, 75 and 50, 2 right
// of 3 gives 200 against 270, 225 and 150, hence a 3. With marked at 0 every comparison would hold
// and the result would be 5, so callers must have something marked.
int markFor(std::int64_t right, std::int64_t marked, const std::array<int, 3> &thresholds)
{
    const std::int64_t scaled = right * 100;
    return scaled >= thresholds[0] * marked ? 5
        : scaled >= thresholds[1] * marked  ? 4
        : scaled >= thresholds[2] * marked  ? 3
                                            : 2;
}

// Starts from zero each time, so it can be called again after decisions change. Questions that are
// not marked count neither as right nor as wrong.
void Attempt::tally()
{
    right = marked = 0;
    for (const AttemptQuestion &question : questions) {
        if (question.decision == Decision::NotMarked)
            continue;
        ++marked;
        right += question.decision == Decision::Right ? 1 : 0;
    }
    percent.reset();
    mark.reset();
    // Guards the division, and leaves percent and mark absent when nothing was marked. The
    // percentage is cut, not rounded: 7 of 8 gives 87, and with the default thresholds a 4.
    if (marked > 0) {
        percent = int(right * 100 / marked);
        mark = markFor(right, marked, thresholds);
    }
}

namespace {

// Shared by toJson() and AttemptJsonWriter::add(), which keeps a question's members the same in
// both.
QJsonObject questionObject(const AttemptQuestion &q)
{
    return QJsonObject {{u"record"_s, qint64(q.record)},
                        {u"question"_s, q.question},
                        {u"correct"_s, q.correct},
                        {u"answer"_s, q.answer},
                        {u"decision"_s, decisionName(q.decision)}};
}

} // namespace

// QJsonObject keeps its keys sorted, so the order of the list below does not decide the order in
// the file.
QByteArray Attempt::toJson() const
{
    QJsonArray asked;
    for (const AttemptQuestion &q : questions)
        asked.append(questionObject(q));
    QJsonObject object {
        {u"format"_s, FormatName},
        {u"version"_s, FormatVersion},
        {u"id"_s, id},
        {u"test"_s,
         QJsonObject {{u"name"_s, testName}, {u"sha256"_s, QString::fromLatin1(testSha256.toHex())}}},
        {u"pupil"_s, pupil},
        {u"computer"_s, computer},
        {u"started"_s, timeText(started)},
        {u"seconds"_s, qint64(seconds)},
        {u"state"_s, stateName(state)},
        {u"questions"_s, asked},
        {u"right"_s, qint64(right)},
        {u"marked"_s, qint64(marked)},
        {u"percent"_s, optionalNumber(percent)},
        {u"mark"_s, optionalNumber(mark)},
        {u"thresholds"_s, QJsonArray {thresholds[0], thresholds[1], thresholds[2]}},
    };
    // Exactly one of the two members is written; the reader refuses a file that has the one
    // belonging to the other state.
    if (state == State::Finished)
        object.insert(u"finished"_s, timeText(finished));
    else
        object.insert(u"current"_s, qint64(current));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

namespace {

// Qt's JSON writes no UTF-16 unit in more than six bytes (\u0001).
constexpr std::int64_t MostBytesPerCharacter = 6;

// Decimal digits of a number that is not negative: 0 to 9 give 1, 250 gives 3.
std::int64_t digits(std::int64_t number)
{
    std::int64_t count = 1;
    for (; number >= 10; number /= 10)
        ++count;
    return count;
}

// Taken from toJson() itself, so that the bound follows its layout.
struct Layout
{
    std::int64_t heading = 0;
    std::int64_t question = 0; // record 1, texts empty, the longest decision
};

// Measured once, on the first call, from attempts filled with the longest values the fields are
// expected to hold.
const Layout &layout()
{
    static const Layout measured = [] {
        // The character U+0001 is written as six bytes, the most one can take, so these names are
        // as long as any of MaxNameLength characters.
        const QString longest(AttemptSize::MaxNameLength, QChar(u'\x01'));
        Attempt a;
        // 100 characters is the longest id that isAttemptId() accepts.
        a.id = QString(100, u'x');
        a.testName = a.pupil = a.computer = longest;
        a.testSha256 = QByteArray(32, '\0');
        a.started = a.finished = QDateTime::fromString(u"2026-12-25T09:30:00+10:30"_s, Qt::ISODate);
        // The largest integer the reader takes, and so one with the most digits, 16.
        a.seconds = a.current = a.right = a.marked = std::int64_t(MaxInteger);
        // percent and mark as null, which is longer than any of their numbers
        a.thresholds = {100, 100, 100};
        const AttemptQuestion one {1, {}, {}, {}, Decision::NotMarked};
        std::int64_t withOne = 0, withTwo = 0;
        // The states differ in their name and in having "finished" or "current", so both are
        // measured and the larger size is kept.
        for (const Attempt::State state : {Attempt::State::InProgress, Attempt::State::Finished}) {
            a.state = state;
            a.questions = {one};
            withOne = std::max(withOne, std::int64_t(a.toJson().size()));
            a.questions = {one, one};
            withTwo = std::max(withTwo, std::int64_t(a.toJson().size()));
        }
        Layout l;
        // The second question adds its own text, its indent and the comma before it. Taking that
        // amount off the size with one question leaves a heading to which n questions, from one
        // up, can simply be added.
        l.question = withTwo - withOne;
        l.heading = withOne - l.question;
        return l;
    }();
    return measured;
}

} // namespace

std::int64_t AttemptSize::heading()
{
    return layout().heading;
}

// The measured question already holds a record of one digit, hence the minus one: record 250 adds
// 2 bytes, and an answer of 10 characters adds 60. The question's and the correct answer's texts
// are to be added with text().
std::int64_t AttemptSize::question(std::int64_t record, qsizetype answerLength)
{
    return layout().question + digits(record) - 1 + MostBytesPerCharacter * answerLength;
}

std::int64_t AttemptSize::text(std::string_view bytes)
{
    // Each byte's character as JSON writes it, measured once.
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> sizes {};
        for (std::size_t byte = 0; byte < sizes.size(); ++byte) {
            const QString one {QChar(Windows1251::ToUnicode[byte])};
            // The character is written as the only string of an array, and the four bytes of the
            // brackets and quotes are taken off. A plain letter leaves 1, a quotation mark 2
            // because of its backslash.
            sizes[byte] = std::uint8_t(QJsonDocument(QJsonArray {one}).toJson(QJsonDocument::Compact).size()
                                       - qsizetype(sizeof "[\"\"]" - 1));
        }
        return sizes;
    }();
    std::int64_t size = 0;
    // A plain char may be signed, and without the cast bytes from 0x80 up could become negative
    // indexes.
    for (const char c : bytes)
        size += table[static_cast<unsigned char>(c)];
    return size;
}

namespace {

// Where toJson() puts the questions: after this, and before the close of
// the array, which is the same with questions and without.
const QByteArray QuestionsOpen = "\"questions\": [";
// Two levels of the four spaces that Qt indents by.
const QByteArray ArrayIndent = "        ";

} // namespace

// Only the questions are cleared in the copy. The counts stay those of heading, since tally() on
// the copy would set them to zero.
AttemptJsonWriter::AttemptJsonWriter(const Attempt &heading)
{
    Attempt bare = heading;
    bare.questions = {};
    m_bytes = bare.toJson();
    // The search cannot stop inside a name: JSON puts a backslash before each quotation mark in a
    // string, so this sequence occurs only at the real key.
    const qsizetype at = m_bytes.indexOf(QuestionsOpen) + QuestionsOpen.size();
    // The tail has to be copied before m_bytes is cut. It begins with the line break that ends the
    // last question's line.
    m_rest = m_bytes.mid(at);
    m_bytes.truncate(at);
}

void AttemptJsonWriter::add(const AttemptQuestion &question)
{
    // Each question as toJson() indents it, two levels in: a newline in
    // the JSON is never inside a string, which writes it as \n.
    QByteArray item = QJsonDocument(questionObject(question)).toJson(QJsonDocument::Indented);
    // Indented output ends in a newline, which the replacement below would otherwise turn into an
    // extra line of spaces.
    item.chop(1);
    item.replace('\n', '\n' + ArrayIndent);
    // The separator goes before a question and not after it, so no comma is left behind the last
    // one.
    m_bytes += m_first ? "\n" : ",\n";
    m_bytes += ArrayIndent;
    m_bytes += item;
    m_first = false;
}

// Hands the buffer itself over instead of a copy. The writer is used up by this, so each file
// needs a new one.
QByteArray AttemptJsonWriter::finish()
{
    m_bytes += m_rest;
    m_rest = {};
    return std::move(m_bytes);
}

std::optional<Attempt> attemptFromJson(const QByteArray &bytes, AttemptError &error)
{
    error = {};
    if (bytes.isEmpty()) {
        error.kind = AttemptError::Kind::Empty;
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = {AttemptError::Kind::NotJson, {}, parseError.errorString(), parseError.offset};
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    // object() gives an empty object for an array, so the explicit test is what states the rule; a
    // missing "format" fails the comparison too.
    if (!document.isObject() || object.value(u"format"_s) != FormatName) {
        error.kind = AttemptError::Kind::NotAnAttempt;
        return std::nullopt;
    }
    const QJsonValue version = object.value(u"version"_s);
    if (version.isUndefined()) {
        error = {AttemptError::Kind::Missing, u"version"_s, {}, 0};
        return std::nullopt;
    }
    // Checked before the other members, so that a file of another version is reported as such and
    // not as having a wrong or missing member. A version that is not a number ends here too.
    if (version != Attempt::FormatVersion) {
        error = {AttemptError::Kind::Version, {}, version.toVariant().toString(), 0};
        return std::nullopt;
    }

    // From here on failures gather in error through the Reader. Reads after one do nothing, which
    // is why the steps below need not return early.
    Reader read(error);
    Attempt attempt;
    attempt.id = read.text(object, {}, u"id"_s);
    if (!read.failed() && !isAttemptId(attempt.id))
        read.fail(AttemptError::Kind::Invalid, u"id"_s);

    const QJsonValue test = read.member(object, {}, u"test"_s);
    if (!read.failed() && !test.isObject())
        read.fail(AttemptError::Kind::Invalid, u"test"_s);
    attempt.testName = read.text(test.toObject(), u"test."_s, u"name"_s);
    const QString sha = read.text(test.toObject(), u"test."_s, u"sha256"_s);
    static const QRegularExpression shaShape(u"^[0-9a-f]{64}$"_s);
    // The check must come before fromHex(), which skips characters that are not hex digits and
    // would yield a shorter hash without complaint. Upper case is refused, as toHex() writes lower
    // case.
    if (!read.failed() && !shaShape.match(sha).hasMatch())
        read.fail(AttemptError::Kind::Invalid, u"test.sha256"_s);
    attempt.testSha256 = QByteArray::fromHex(sha.toLatin1());

    attempt.pupil = read.text(object, {}, u"pupil"_s);
    attempt.computer = read.text(object, {}, u"computer"_s);
    attempt.started = read.time(object, u"started"_s);
    attempt.seconds = read.integer(object, {}, u"seconds"_s, 0);

    const QString state = read.text(object, {}, u"state"_s);
    // After an earlier failure state is empty and the last branch is taken, but the first error
    // stays.
    if (state == stateName(Attempt::State::Finished))
        attempt.state = Attempt::State::Finished;
    else if (state == stateName(Attempt::State::InProgress))
        attempt.state = Attempt::State::InProgress;
    else
        read.fail(AttemptError::Kind::Invalid, u"state"_s);
    // Each state has its own member, and never the other's.
    const bool finished = attempt.state == Attempt::State::Finished;
    const QString own = finished ? u"finished"_s : u"current"_s;
    const QString other = finished ? u"current"_s : u"finished"_s;
    if (!read.failed() && object.contains(other))
        read.fail(AttemptError::Kind::Invalid, other);
    if (finished)
        attempt.finished = read.time(object, own);
    else
        attempt.current = read.integer(object, {}, own, 1);

    const QJsonValue asked = read.member(object, {}, u"questions"_s);
    if (!read.failed() && !asked.isArray())
        read.fail(AttemptError::Kind::Invalid, u"questions"_s);
    const QJsonArray list = asked.toArray();
    for (qsizetype i = 0; i < list.size() && !read.failed(); ++i) {
        const QString path = u"questions[%1]."_s.arg(i);
        if (!list.at(i).isObject()) {
            // Drops the path's closing dot, so the error names "questions[2]" and not
            // "questions[2].".
            read.fail(AttemptError::Kind::Invalid, path.chopped(1));
            break;
        }
        const QJsonObject item = list.at(i).toObject();
        AttemptQuestion q;
        q.record = read.integer(item, path, u"record"_s, 1);
        // Records must rise strictly: 3 followed by 3 or by 2 is refused. That rules out
        // duplicates along with a wrong order.
        if (!read.failed() && !attempt.questions.empty() && q.record <= attempt.questions.back().record)
            read.fail(AttemptError::Kind::Invalid, path + u"record"_s);
        q.question = read.text(item, path, u"question"_s, MaxTextLength);
        q.correct = read.text(item, path, u"correct"_s, MaxTextLength);
        q.answer = read.text(item, path, u"answer"_s);
        const QString decision = read.text(item, path, u"decision"_s);
        if (decision == decisionName(Decision::Right))
            q.decision = Decision::Right;
        else if (decision == decisionName(Decision::Wrong))
            q.decision = Decision::Wrong;
        else if (decision == decisionName(Decision::NotMarked))
            q.decision = Decision::NotMarked;
        else
            read.fail(AttemptError::Kind::Invalid, path + u"decision"_s);
        attempt.questions.push_back(std::move(q));
    }
    // An attempt in progress must point at one of its own questions, so one with an empty list is
    // refused.
    if (!read.failed() && !finished
        && std::none_of(attempt.questions.begin(), attempt.questions.end(),
                        [&](const AttemptQuestion &q) { return q.record == attempt.current; }))
        read.fail(AttemptError::Kind::Invalid, u"current"_s);

    const QJsonValue thresholds = read.member(object, {}, u"thresholds"_s);
    const QJsonArray limits = thresholds.toArray();
    if (!read.failed() && (!thresholds.isArray() || limits.size() != 3))
        read.fail(AttemptError::Kind::Invalid, u"thresholds"_s);
    // A wrong count of limits has already failed and stops the loop, so the index stays within the
    // three thresholds. 90, 75, 50 passes; 90, 90, 50 fails at the second, which may be 89 at
    // most.
    for (qsizetype i = 0; i < limits.size() && !read.failed(); ++i) {
        const std::int64_t limit = read.integer(limits.at(i), u"thresholds"_s, 0);
        // From 100 down to 0, each lower than the one before.
        if (limit > (i == 0 ? 100 : attempt.thresholds[std::size_t(i - 1)] - 1))
            read.fail(AttemptError::Kind::Invalid, u"thresholds"_s);
        attempt.thresholds[std::size_t(i)] = int(limit);
    }

    // The counts must be those of the decisions: a file edited by hand, or
    // written by something else, is not taken for the quiz's.
    Attempt counted = attempt;
    // Has to follow the questions and the thresholds, since the mark depends on both.
    counted.tally();
    attempt.right = read.integer(object, {}, u"right"_s, 0);
    if (!read.failed() && attempt.right != counted.right)
        read.fail(AttemptError::Kind::Invalid, u"right"_s);
    attempt.marked = read.integer(object, {}, u"marked"_s, 0);
    if (!read.failed() && attempt.marked != counted.marked)
        read.fail(AttemptError::Kind::Invalid, u"marked"_s);
    // Null is right only when nothing was marked; the comparison with the recount refuses it
    // otherwise, and likewise a number where null belongs.
    attempt.percent = read.optionalInteger(object, u"percent"_s, 0, 100);
    if (!read.failed() && attempt.percent != counted.percent)
        read.fail(AttemptError::Kind::Invalid, u"percent"_s);
    attempt.mark = read.optionalInteger(object, u"mark"_s, 2, 5);
    if (!read.failed() && attempt.mark != counted.mark)
        read.fail(AttemptError::Kind::Invalid, u"mark"_s);

    // The one place where failures since the version check lead to a return, so a partly filled
    // attempt never gets out.
    if (read.failed())
        return std::nullopt;
    return attempt;
}

bool isAttemptId(const QString &id)
{
    static const QRegularExpression shape(u"^[A-Za-z0-9._-]{1,100}$"_s);
    return shape.match(id).hasMatch();
}

// Keeps ASCII letters, digits, "-" and "." and puts "_" for anything else. Cutting the host at 60
// gives at most 60 + 1 + 16 = 77 characters, within the 100 that isAttemptId() allows.
QString newAttemptId(const QString &host)
{
    QString name;
    for (const QChar c : host.left(60))
        name += (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'-' || c == u'.' ? c : u'_';
    if (name.isEmpty())
        name = u"computer"_s;
    // The store's random part of a temporary name: ".", then 16 hex digits.
    return name + u'-' + QString::fromStdString(temporaryNameBeside({}).substr(1));
}
