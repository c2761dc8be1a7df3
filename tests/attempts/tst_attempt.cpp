#include "AtomicFile.h"
#include "AttemptFolder.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <functional>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using Kind = AttemptError::Kind;

Q_DECLARE_METATYPE(AttemptError::Kind)

namespace {

const QTimeZone Moscow(3 * 3600);

Attempt sample(Attempt::State state = Attempt::State::Finished)
{
    Attempt a;
    a.id = u"pc-07-0123456789abcdef"_s;
    a.testName = u"/srv/класс/test"_s;
    a.testSha256 = QCryptographicHash::hash("the test's bytes", QCryptographicHash::Sha256);
    a.pupil = u"Иванова Анна"_s;
    a.computer = u"pc-07"_s;
    a.started = QDateTime({2026, 12, 25}, {9, 30, 0}, Moscow);
    a.seconds = 754;
    a.state = state;
    if (state == Attempt::State::Finished)
        a.finished = QDateTime({2026, 12, 25}, {9, 42, 34}, Moscow);
    else
        a.current = 3;
    a.questions = {
        {1, u"Столица Франции?"_s, u"Париж"_s, u"париж"_s, Decision::Right},
        {3, u"2 + 2 = ?"_s, u"4"_s, u"=2+3"_s, Decision::Wrong},
        {4, u"Опишите опыт"_s, QString(), u"Длинный ответ, \"в кавычках\"\nи на двух строках"_s,
         Decision::NotMarked},
    };
    a.thresholds = {80, 60, 40};
    a.tally();
    return a;
}

QJsonObject sampleObject(Attempt::State state = Attempt::State::Finished)
{
    return QJsonDocument::fromJson(sample(state).toJson()).object();
}

QByteArray changed(const std::function<void(QJsonObject &)> &change,
                   Attempt::State state = Attempt::State::Finished)
{
    QJsonObject object = sampleObject(state);
    change(object);
    return QJsonDocument(object).toJson();
}

// Sets a member of the n-th question.
std::function<void(QJsonObject &)> inQuestion(int n, const QString &key, const QJsonValue &value)
{
    return [=](QJsonObject &o) {
        QJsonArray questions = o[u"questions"_s].toArray();
        QJsonObject question = questions[n].toObject();
        if (value.isUndefined())
            question.remove(key);
        else
            question[key] = value;
        questions[n] = question;
        o[u"questions"_s] = questions;
    };
}

std::function<void(QJsonObject &)> set(const QString &key, const QJsonValue &value)
{
    return [=](QJsonObject &o) {
        if (value.isUndefined())
            o.remove(key);
        else
            o[key] = value;
    };
}

// What a folder holds, to see that reading it changed nothing.
QStringList snapshot(const QString &folder)
{
    QStringList lines;
    const QByteArray path = QFile::encodeName(folder);
    for (const QString &name : QDir(folder).entryList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        struct stat s
        {
        };
        ::lstat((path + '/' + QFile::encodeName(name)).constData(), &s);
        lines << u"%1 %2 %3 %4.%5 %6"_s.arg(name)
                     .arg(s.st_mode, 0, 8)
                     .arg(s.st_size)
                     .arg(s.st_mtim.tv_sec)
                     .arg(s.st_mtim.tv_nsec)
                     .arg(s.st_ino);
    }
    return lines;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The umask for a test, restored after it.
class Umask
{
public:
    explicit Umask(mode_t mask)
        : m_previous(::umask(mask))
    { }
    ~Umask() { ::umask(m_previous); }
    Umask(const Umask &) = delete;
    Umask &operator=(const Umask &) = delete;

private:
    mode_t m_previous;
};

} // namespace

class TestAttempt : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void roundTrip_data();
    void roundTrip();
    void tallyCountsTheDecisions_data();
    void tallyCountsTheDecisions();
    void brokenFileIsNamedNotHalfRead_data();
    void brokenFileIsNamedNotHalfRead();

    void writersAtOnceNeverShareAName_data();
    void writersAtOnceNeverShareAName();
    void finishedAttemptReplacesItsInProgressFile();
    void finishingRemovesWhatKilledSavesOfItLeft();
    void placeThatIsNoFolderIsRefused_data();
    void placeThatIsNoFolderIsRefused();
    void anotherUsersLinkInASharedFolderIsRefused();
    void folderIsMadeWithTheUmasksModeAndAnOldOneKeepsItsOwn();
    void readingNamesWhatItCannotReadAndChangesNothing();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_folder;
};

void TestAttempt::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_folder = QFile::encodeName(m_dir->filePath(u"test.results"_s));
}

void TestAttempt::roundTrip_data()
{
    QTest::addColumn<Attempt>("attempt");
    QTest::newRow("finished, with Cyrillic, quotes, a line break and an open question") << sample();
    QTest::newRow("in progress, at the question of record 3") << sample(Attempt::State::InProgress);
    Attempt open = sample();
    for (AttemptQuestion &q : open.questions)
        q.decision = Decision::NotMarked;
    open.started = QDateTime({2026, 12, 25}, {6, 30, 0}, QTimeZone::utc());
    open.tally();
    QTest::newRow("nothing marked: no percent, no mark; UTC times") << open;
    Attempt none = sample(Attempt::State::InProgress);
    none.questions.resize(1);
    none.current = 1;
    none.tally();
    QTest::newRow("in progress at its only question") << none;
}

void TestAttempt::roundTrip()
{
    QFETCH(Attempt, attempt);
    AttemptError error;
    const std::optional<Attempt> read = attemptFromJson(attempt.toJson(), error);
    QCOMPARE(error.kind, Kind::None);
    QVERIFY(read);
    QVERIFY(*read == attempt);
    QCOMPARE(read->started.offsetFromUtc(), attempt.started.offsetFromUtc());
    // A program that knows nothing of this one reads the same texts.
    const QJsonObject object = QJsonDocument::fromJson(attempt.toJson()).object();
    QCOMPARE(object[u"version"_s].toInt(), 1);
    QCOMPARE(object[u"pupil"_s].toString(), attempt.pupil);
    QCOMPARE(object[u"test"_s][u"sha256"_s].toString().toLatin1(), attempt.testSha256.toHex());
    QCOMPARE(object.contains(u"finished"_s), attempt.state == Attempt::State::Finished);
}

void TestAttempt::tallyCountsTheDecisions_data()
{
    QTest::addColumn<QList<int>>("decisions"); // 1 right, 0 wrong, -1 not marked
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("marked");
    QTest::addColumn<int>("percent"); // -1: none
    QTest::addColumn<int>("mark");
    // Thresholds 80, 60, 40.
    QTest::newRow("4 of 5: exactly the threshold of a 5") << QList {1, 1, 1, 1, 0} << 4 << 5 << 80 << 5;
    QTest::newRow("3 of 4, an open one aside: 75 per cent is a 4")
        << QList {1, 1, -1, 1, 0} << 3 << 4 << 75 << 4;
    QTest::newRow("2 of 3: 66 per cent, rounded down") << QList {1, 0, 1} << 2 << 3 << 66 << 4;
    QTest::newRow("1 of 3: 33 per cent is a 2") << QList {0, 1, 0} << 1 << 3 << 33 << 2;
    QTest::newRow("2 of 5: exactly 40 per cent is a 3") << QList {1, 0, 1, 0, 0} << 2 << 5 << 40 << 3;
    QTest::newRow("only open questions: nothing marked") << QList {-1, -1} << 0 << 0 << -1 << -1;
}

void TestAttempt::tallyCountsTheDecisions()
{
    QFETCH(QList<int>, decisions);
    QFETCH(int, right);
    QFETCH(int, marked);
    QFETCH(int, percent);
    QFETCH(int, mark);
    Attempt a = sample();
    a.questions.clear();
    for (qsizetype i = 0; i < decisions.size(); ++i)
        a.questions.push_back({i + 1, u"q"_s, u"a"_s, u"a"_s,
                               decisions[i] == 1       ? Decision::Right
                                   : decisions[i] == 0 ? Decision::Wrong
                                                       : Decision::NotMarked});
    a.tally();
    QCOMPARE(a.right, right);
    QCOMPARE(a.marked, marked);
    QCOMPARE(a.percent.value_or(-1), percent);
    QCOMPARE(a.mark.value_or(-1), mark);
}

void TestAttempt::brokenFileIsNamedNotHalfRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("member");

    const QByteArray whole = sample().toJson();
    const auto row = [](const char *name, const QByteArray &bytes, Kind kind, const QString &member = {}) {
        QTest::newRow(name) << bytes << kind << member;
    };
    row("empty", {}, Kind::Empty);
    row("torn in the middle", whole.left(whole.size() / 2), Kind::NotJson);
    row("torn before the last brace", whole.left(whole.lastIndexOf('}')), Kind::NotJson);
    row("not JSON: a results CSV", "finished at,seconds,pupil\r\n", Kind::NotJson);
    row("zeros, as a file whose blocks never came", QByteArray(4096, '\0'), Kind::NotJson);
    row("a JSON array", "[1, 2, 3]", Kind::NotAnAttempt);
    row("another program's JSON", R"({"question": "a", "answer": "b"})", Kind::NotAnAttempt);
    row("version 2", changed(set(u"version"_s, 2)), Kind::Version);
    row("version as a text", changed(set(u"version"_s, u"1"_s)), Kind::Version);
    row("no version", changed(set(u"version"_s, QJsonValue::Undefined)), Kind::Missing, u"version"_s);
    row("seconds as a text", changed(set(u"seconds"_s, u"754"_s)), Kind::Invalid, u"seconds"_s);
    row("seconds below zero", changed(set(u"seconds"_s, -1)), Kind::Invalid, u"seconds"_s);
    row("seconds not whole", changed(set(u"seconds"_s, 1.5)), Kind::Invalid, u"seconds"_s);
    row("no pupil", changed(set(u"pupil"_s, QJsonValue::Undefined)), Kind::Missing, u"pupil"_s);
    row("pupil as a number", changed(set(u"pupil"_s, 7)), Kind::Invalid, u"pupil"_s);
    row("an id that names another folder", changed(set(u"id"_s, u"../pc-07"_s)), Kind::Invalid, u"id"_s);
    row("test not an object", changed(set(u"test"_s, u"test"_s)), Kind::Invalid, u"test"_s);
    row("a short SHA-256",
        changed(set(u"test"_s, QJsonObject {{u"name"_s, u"t"_s}, {u"sha256"_s, u"abc"_s}})), Kind::Invalid,
        u"test.sha256"_s);
    row("started without its UTC offset", changed(set(u"started"_s, u"2026-12-25T09:30:00"_s)), Kind::Invalid,
        u"started"_s);
    row("started not a time", changed(set(u"started"_s, u"2026-13-45T09:30:00Z"_s)), Kind::Invalid,
        u"started"_s);
    row("an unknown state", changed(set(u"state"_s, u"paused"_s)), Kind::Invalid, u"state"_s);
    row("finished without its time", changed(set(u"finished"_s, QJsonValue::Undefined)), Kind::Missing,
        u"finished"_s);
    row("in progress with a finishing time",
        changed(set(u"finished"_s, u"2026-12-25T09:42:34+03:00"_s), Attempt::State::InProgress),
        Kind::Invalid, u"finished"_s);
    row("in progress at a question it did not ask", changed(set(u"current"_s, 2), Attempt::State::InProgress),
        Kind::Invalid, u"current"_s);
    row("questions not a list", changed(set(u"questions"_s, 3)), Kind::Invalid, u"questions"_s);
    row("a question that is a text", changed(set(u"questions"_s, QJsonArray {u"q"_s})), Kind::Invalid,
        u"questions[0]"_s);
    row("record 0", changed(inQuestion(0, u"record"_s, 0)), Kind::Invalid, u"questions[0].record"_s);
    row("records out of the test's order", changed(inQuestion(1, u"record"_s, 1)), Kind::Invalid,
        u"questions[1].record"_s);
    row("a question longer than a record holds", changed(inQuestion(0, u"question"_s, QString(256, u'я'))),
        Kind::Invalid, u"questions[0].question"_s);
    row("no answer", changed(inQuestion(2, u"answer"_s, QJsonValue::Undefined)), Kind::Missing,
        u"questions[2].answer"_s);
    row("an unknown decision", changed(inQuestion(0, u"decision"_s, u"maybe"_s)), Kind::Invalid,
        u"questions[0].decision"_s);
    row("right that the decisions do not give", changed(set(u"right"_s, 2)), Kind::Invalid, u"right"_s);
    row("a decision changed by hand, the counts not", changed(inQuestion(1, u"decision"_s, u"right"_s)),
        Kind::Invalid, u"right"_s);
    row("a percent out of step", changed(set(u"percent"_s, 60)), Kind::Invalid, u"percent"_s);
    row("a mark out of step", changed(set(u"mark"_s, 5)), Kind::Invalid, u"mark"_s);
    row("a mark of 6", changed(set(u"mark"_s, 6)), Kind::Invalid, u"mark"_s);
    row("thresholds rising", changed(set(u"thresholds"_s, QJsonArray {40, 60, 80})), Kind::Invalid,
        u"thresholds"_s);
    row("two thresholds", changed(set(u"thresholds"_s, QJsonArray {80, 60})), Kind::Invalid, u"thresholds"_s);
}

void TestAttempt::brokenFileIsNamedNotHalfRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Kind, kind);
    QFETCH(QString, member);
    AttemptError error;
    const std::optional<Attempt> read = attemptFromJson(bytes, error);
    QVERIFY(!read);
    QCOMPARE(error.kind, kind);
    QCOMPARE(error.member, member);
    if (kind == Kind::NotJson)
        QVERIFY(!error.detail.isEmpty());
}

void TestAttempt::writersAtOnceNeverShareAName_data()
{
    QTest::addColumn<bool>("processes");
    QTest::newRow("threads") << false;
    QTest::newRow("processes") << true;
}

void TestAttempt::writersAtOnceNeverShareAName()
{
    QFETCH(bool, processes);
    // More files than one reading thread takes, so that the listing is
    // merged from several.
    constexpr int Writers = 12;
    constexpr int Each = 50;
    // Every writer on the same computer, finishing in the same second: the
    // random part alone tells the files apart.
    const auto write = [this](int writer) {
        bool ok = true;
        for (int i = 0; i < Each; ++i) {
            Attempt a = sample();
            a.id = newAttemptId(u"pc-07"_s);
            a.pupil = u"ученик %1-%2"_s.arg(writer).arg(i);
            ok = writeAttempt(m_folder, a).error == 0 && ok;
        }
        return ok;
    };
    if (processes) {
        std::vector<pid_t> children;
        for (int w = 0; w < Writers; ++w) {
            const pid_t child = ::fork();
            if (child == 0)
                ::_exit(write(w) ? 0 : 1);
            QVERIFY(child > 0);
            children.push_back(child);
        }
        for (const pid_t child : children) {
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
    } else {
        std::vector<std::thread> threads;
        std::vector<char> ok(Writers, 0);
        for (int w = 0; w < Writers; ++w)
            threads.emplace_back([&, w] { ok[std::size_t(w)] = write(w); });
        for (std::thread &t : threads)
            t.join();
        QCOMPARE(std::count(ok.begin(), ok.end(), 1), Writers);
    }

    const AttemptListing listing = readAttempts(m_folder);
    QCOMPARE(listing.error, 0);
    QCOMPARE(listing.unread.size(), std::size_t(0));
    QCOMPARE(listing.attempts.size(), std::size_t(Writers * Each));
    std::set<QString> pupils;
    for (const AttemptFile &file : listing.attempts)
        pupils.insert(file.attempt.pupil);
    QVERIFY(std::is_sorted(listing.attempts.begin(), listing.attempts.end(),
                           [](const AttemptFile &a, const AttemptFile &b) { return a.name < b.name; }));
    QCOMPARE(pupils.size(), std::size_t(Writers * Each));
    QCOMPARE(entriesOf(QFile::decodeName(m_folder)).size(), Writers * Each);
}

void TestAttempt::finishedAttemptReplacesItsInProgressFile()
{
    Attempt a = sample(Attempt::State::InProgress);
    a.questions[1].answer.clear();
    a.current = 1;
    const AttemptWrite first = writeAttempt(m_folder, a);
    QCOMPARE(first.error, 0);
    QVERIFY(first.path.endsWith(".inprogress.json"));

    a.questions[1].answer = u"4"_s;
    a.questions[1].decision = Decision::Right;
    a.current = 3;
    a.tally();
    const AttemptWrite second = writeAttempt(m_folder, a);
    QCOMPARE(second.error, 0);
    QCOMPARE(second.path, first.path);
    AttemptListing listing = readAttempts(m_folder);
    QCOMPARE(listing.attempts.size(), std::size_t(1));
    QVERIFY(listing.attempts[0].attempt == a);

    a.state = Attempt::State::Finished;
    a.finished = a.started.addSecs(a.seconds);
    const AttemptWrite done = writeAttempt(m_folder, a);
    QCOMPARE(done.error, 0);
    QCOMPARE(done.leftoverError, 0);
    QVERIFY(!done.path.endsWith(".inprogress.json"));
    const QString finishedName = QFile::decodeName(done.path.mid(done.path.lastIndexOf('/') + 1));
    QCOMPARE(entriesOf(QFile::decodeName(m_folder)), QStringList {finishedName});
    // Delivered again, as after a retry: still one file.
    QCOMPARE(writeAttempt(m_folder, a).path, done.path);
    QCOMPARE(entriesOf(QFile::decodeName(m_folder)), QStringList {finishedName});

    // An in-progress save that arrives late (its removal failed, or a
    // second computer saved it) does not bring the attempt back as unfinished.
    Attempt late = a;
    late.state = Attempt::State::InProgress;
    late.finished = {};
    QCOMPARE(writeAttempt(m_folder, late).error, 0);
    listing = readAttempts(m_folder);
    QCOMPARE(listing.attempts.size(), std::size_t(1));
    QVERIFY(listing.attempts[0].attempt.state == Attempt::State::Finished);
}

void TestAttempt::finishingRemovesWhatKilledSavesOfItLeft()
{
    Attempt a = sample(Attempt::State::InProgress);
    const AttemptWrite kept = writeAttempt(m_folder, a);
    QCOMPARE(kept.error, 0);
    const QString inProgress = QFile::decodeName(inProgressFileName(a));
    Attempt other = a;
    other.id = u"pc-08-fedcba9876543210"_s;
    const QString othersInProgress = QFile::decodeName(inProgressFileName(other));
    const QString folder = QFile::decodeName(m_folder);
    const QStringList dead = {
        // A save of the attempt in progress killed before its rename.
        inProgress + u".0123456789abcdef"_s,
        // An earlier finish of it, killed: another finishing time.
        u"20261225T064400Z-"_s + a.id + u".json.00000000ffffffff"_s,
    };
    const QStringList others = {
        othersInProgress + u".0123456789abcdef"_s, // another attempt's, maybe alive
        inProgress + u".bak"_s, // not a name the store gives
        inProgress + u".0123456789abcde"_s,
        u"draft-"_s + a.id + u".json.0123456789abcdef"_s,
    };
    for (const QString &name : dead + others)
        QVERIFY(TestSupport::writeFile(folder + u'/' + name, "{\"torn"));
    // A save of it going on meanwhile on this computer, which holds its
    // temporary locked.
    TAtomicFile live;
    QCOMPARE(live.open((m_folder + '/' + inProgressFileName(a)).toStdString()), 0);
    QCOMPARE(live.ready(), 0);
    const QString liveName = QFileInfo(QString::fromStdString(live.temporaryPath())).fileName();
    QVERIFY(liveName.startsWith(inProgress + u'.'));

    a.state = Attempt::State::Finished;
    a.finished = a.started.addSecs(a.seconds);
    const AttemptWrite done = writeAttempt(m_folder, a);
    QCOMPARE(done.error, 0);
    QStringList expected = others;
    expected << QFileInfo(QFile::decodeName(done.path)).fileName() << liveName;
    expected.sort();
    QCOMPARE(entriesOf(folder), expected);
    // The others are not attempts, and reading them changes nothing.
    QCOMPARE(readAttempts(m_folder).attempts.size(), std::size_t(1));
    QCOMPARE(entriesOf(folder), expected);
}

void TestAttempt::placeThatIsNoFolderIsRefused_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("atTheFile"); // the node is at the attempt's own name, not the folder's
    QTest::addColumn<int>("error");
    QTest::newRow("a FIFO as the folder") << u"fifo"_s << false << ENOTDIR;
    QTest::newRow("a socket as the folder") << u"socket"_s << false << ENOTDIR;
    QTest::newRow("a link to a device as the folder") << u"device"_s << false << ENOTDIR;
    QTest::newRow("a file as the folder") << u"file"_s << false << ENOTDIR;
    QTest::newRow("a FIFO under the attempt's name") << u"fifo"_s << true << EINVAL;
    QTest::newRow("a folder under the attempt's name") << u"folder"_s << true << EISDIR;
}

void TestAttempt::placeThatIsNoFolderIsRefused()
{
    QFETCH(QString, what);
    QFETCH(bool, atTheFile);
    QFETCH(int, error);
    const Attempt a = sample(Attempt::State::InProgress);
    if (atTheFile)
        QVERIFY(QDir().mkdir(QFile::decodeName(m_folder)));
    const QByteArray node = atTheFile ? m_folder + '/' + inProgressFileName(a) : m_folder;
    if (what == u"fifo") {
        QCOMPARE(::mkfifo(node.constData(), 0666), 0);
    } else if (what == u"socket") {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        QVERIFY(std::size_t(node.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, node.constData(), std::size_t(node.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
    } else if (what == u"device") {
        QCOMPARE(::symlink("/dev/null", node.constData()), 0);
    } else if (what == u"file") {
        QVERIFY(TestSupport::writeFile(QFile::decodeName(node), "a teacher's notes"));
    } else {
        QCOMPARE(::mkdir(node.constData(), 0777), 0);
    }
    const QStringList before = snapshot(m_dir->path());

    // A FIFO would block an open for writing for good: the write returns.
    const AttemptWrite outcome = writeAttempt(m_folder, a);
    QCOMPARE(outcome.error, error);
    QCOMPARE(outcome.path, node);
    QCOMPARE(snapshot(m_dir->path()), before);
    if (atTheFile)
        QCOMPARE(entriesOf(QFile::decodeName(m_folder)),
                 QStringList {QFile::decodeName(inProgressFileName(a))});
}

void TestAttempt::anotherUsersLinkInASharedFolderIsRefused()
{
    REQUIRE_ROOT();
    // A sticky folder anyone may write, such as /tmp, with another user's
    // link under the results folder's name that points to a folder of the
    // caller's.
    const QByteArray shared = QFile::encodeName(m_dir->filePath(u"shared"_s));
    const QByteArray target = QFile::encodeName(m_dir->filePath(u"mine"_s));
    QCOMPARE(::mkdir(shared.constData(), 0777), 0);
    QCOMPARE(::chmod(shared.constData(), 01777), 0);
    QCOMPARE(::mkdir(target.constData(), 0700), 0);
    const QByteArray link = shared + "/test.results";
    QCOMPARE(::symlink(target.constData(), link.constData()), 0);
    QCOMPARE(::lchown(link.constData(), 4321, 4321), 0);

    const AttemptWrite outcome = writeAttempt(link, sample());
    QCOMPARE(outcome.error, EACCES);
    QCOMPARE(outcome.path, link);
    QCOMPARE(entriesOf(QFile::decodeName(target)), QStringList());

    // The caller's own link there is followed.
    QCOMPARE(::lchown(link.constData(), 0, 0), 0);
    QCOMPARE(writeAttempt(link, sample()).error, 0);
    QCOMPARE(entriesOf(QFile::decodeName(target)).size(), 1);
}

void TestAttempt::folderIsMadeWithTheUmasksModeAndAnOldOneKeepsItsOwn()
{
    {
        const Umask mask(027);
        QCOMPARE(writeAttempt(m_folder, sample()).error, 0);
    }
    struct stat made
    {
    };
    QCOMPARE(::stat(m_folder.constData(), &made), 0);
    QCOMPARE(made.st_mode & 07777, mode_t(0750));

    // A folder the teacher made, shared for writing only: its mode stays.
    const QByteArray old = QFile::encodeName(m_dir->filePath(u"old"_s));
    QCOMPARE(::mkdir(old.constData(), 0700), 0);
    QCOMPARE(::chmod(old.constData(), 01733), 0);
    QCOMPARE(writeAttempt(old, sample()).error, 0);
    struct stat kept
    {
    };
    QCOMPARE(::stat(old.constData(), &kept), 0);
    QCOMPARE(kept.st_mode & 07777, mode_t(01733));

    // Only the last level is made: a mistyped path makes no tree.
    const QByteArray deep = QFile::encodeName(m_dir->filePath(u"no/such/place"_s));
    QCOMPARE(writeAttempt(deep, sample()).error, ENOENT);
    QVERIFY(!QFile::exists(m_dir->filePath(u"no"_s)));
}

void TestAttempt::readingNamesWhatItCannotReadAndChangesNothing()
{
    const Attempt finished = sample();
    Attempt other = sample(Attempt::State::InProgress);
    other.id = u"pc-08-00000000000000ff"_s;
    QCOMPARE(writeAttempt(m_folder, finished).error, 0);
    QCOMPARE(writeAttempt(m_folder, other).error, 0);
    const QString folder = QFile::decodeName(m_folder);
    const QByteArray whole = finished.toJson();
    QVERIFY(TestSupport::writeFile(folder + u"/a-torn.json"_s, whole.left(whole.size() - 40)));
    QVERIFY(TestSupport::writeFile(folder + u"/b-foreign.json"_s, R"({"anki": true})"));
    QCOMPARE(::mkfifo((m_folder + "/c-fifo.json").constData(), 0666), 0);
    QCOMPARE(::mkdir((m_folder + "/d-folder.json").constData(), 0777), 0);
    QCOMPARE(::symlink((m_folder + '/' + attemptFileName(finished)).constData(),
                       (m_folder + "/e-link.json").constData()),
             0);
    QVERIFY(TestSupport::writeFile(folder + u"/notes.txt"_s, "not an attempt's name: not read"));
    // The store's temporary name of a file being written: not yet an attempt.
    QVERIFY(TestSupport::writeFile(folder + u"/x.json.0123456789abcdef"_s, whole.left(10)));
    const QStringList before = snapshot(folder);

    const AttemptListing listing = readAttempts(m_folder);
    QCOMPARE(listing.error, 0);
    QCOMPARE(listing.attempts.size(), std::size_t(2));
    // By name, which is by time: the one started before the other finished.
    QCOMPARE(listing.attempts[0].name, inProgressFileName(other));
    QVERIFY(listing.attempts[0].attempt == other);
    QCOMPARE(listing.attempts[1].name, attemptFileName(finished));
    QVERIFY(listing.attempts[1].attempt == finished);

    QStringList unread;
    for (const UnreadAttempt &u : listing.unread)
        unread << u"%1 %2 %3"_s.arg(QString::fromLatin1(u.name)).arg(u.error).arg(int(u.problem.kind));
    QCOMPARE(unread,
             (QStringList {u"a-torn.json 0 %1"_s.arg(int(Kind::NotJson)),
                           u"b-foreign.json 0 %1"_s.arg(int(Kind::NotAnAttempt)),
                           u"c-fifo.json 0 %1"_s.arg(int(Kind::NotAFile)),
                           u"d-folder.json 0 %1"_s.arg(int(Kind::NotAFile)),
                           u"e-link.json 0 %1"_s.arg(int(Kind::NotAFile))}));
    QCOMPARE(snapshot(folder), before);

    QCOMPARE(readAttempts(m_folder + "/none").error, ENOENT);
    QCOMPARE(readAttempts(m_folder + "/a-torn.json").error, ENOTDIR);
}

QTEST_GUILESS_MAIN(TestAttempt)
#include "tst_attempt.moc"
