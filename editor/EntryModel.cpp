#include "EntryModel.h"

#include "AtomicFile.h"
#include "StoreText.h"
#include "Windows1251.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFutureWatcher>
#include <QMetaMethod>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TPassResult
{
    std::vector<std::uint64_t> Questions;
    std::vector<std::uint64_t> Answers;
    bool Blanks = false;
    QByteArray Hash;
    bool Complete = false;
};

// What a pass needs of its source, taken on the main thread.
struct TPassInput
{
    int Descriptor = -1;
    std::int64_t Entries = 0;
    std::int64_t Size = 0;
    struct timespec Modified
    {
    };
    bool Blanks = false;
};

constexpr QCryptographicHash::Algorithm RecordsHash = QCryptographicHash::Sha1;

void setBit(std::vector<std::uint64_t> &bits, std::int64_t index)
{
    bits[std::size_t(index / 64)] |= std::uint64_t(1) << (index % 64);
}

bool bit(const std::vector<std::uint64_t> &bits, std::int64_t index)
{
    return (bits[std::size_t(index / 64)] >> (index % 64)) & 1;
}

std::int64_t countBits(const std::vector<std::uint64_t> &bits, std::int64_t first, std::int64_t count)
{
    std::int64_t total = 0;
    std::int64_t i = first;
    const std::int64_t end = first + count;
    for (; i < end && i % 64 != 0; ++i)
        total += bit(bits, i);
    for (; i + 64 <= end; i += 64)
        total += std::popcount(bits[std::size_t(i / 64)]);
    for (; i < end; ++i)
        total += bit(bits, i);
    return total;
}

bool sameTime(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Bytes of the code page with their lower-case counterpart, for a search
// that ignores case in both alphabets.
const std::array<char, 256> &foldTable()
{
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t {};
        for (int byte = 0; byte < 256; ++byte) {
            const QChar lower = QChar(Windows1251::ToUnicode[std::size_t(byte)]).toLower();
            const char folded = Windows1251::fromUnicode(lower.unicode());
            t[std::size_t(byte)] = folded == Windows1251::Unmappable && byte != '?' ? char(byte) : folded;
        }
        return t;
    }();
    return table;
}

std::string folded(std::string_view text)
{
    std::string result(text);
    for (char &c : result)
        c = foldTable()[std::uint8_t(c)];
    return result;
}

// One pass over a source's records, on its own descriptor (a duplicate,
// so that neither a reopen through /proc nor the reader's own position is
// needed): which are blank, and the hash of them all.
void runPass(QPromise<TPassResult> &promise, const TPassInput &input)
{
    const auto closing = qScopeGuard([&] { ::close(input.Descriptor); });
    TPassResult result;
    result.Blanks = input.Blanks;
    if (input.Blanks) {
        result.Questions.assign(std::size_t((input.Entries + 63) / 64), 0);
        result.Answers.assign(result.Questions.size(), 0);
    }
    QCryptographicHash hash(RecordsHash);
    std::vector<TTestEntry> block(std::size_t(8 * TEntryReader::BlockEntries));
    bool whole = true;
    for (std::int64_t first = 0; first < input.Entries;) {
        if (promise.isCanceled())
            return;
        const std::int64_t count = std::min(std::int64_t(block.size()), input.Entries - first);
        auto *bytes = reinterpret_cast<char *>(block.data());
        const std::int64_t got
            = readAt(input.Descriptor, bytes, std::size_t(count) * TestEntrySize, first * std::int64_t(TestEntrySize));
        const std::int64_t records = std::max<std::int64_t>(got, 0) / std::int64_t(TestEntrySize);
        whole = whole && records == count;
        hash.addData(QByteArrayView(bytes, qsizetype(records * std::int64_t(TestEntrySize))));
        for (std::int64_t i = 0; input.Blanks && i < count; ++i) {
            // A record no longer in the file reads as empty, as the table shows it.
            const TTestEntry entry = i < records ? block[std::size_t(i)] : TTestEntry {};
            if (isBlank(readText(entry.Question)))
                setBit(result.Questions, first + i);
            if (isBlank(readText(entry.Answer)))
                setBit(result.Answers, first + i);
        }
        first += count;
    }
    // The hash is of the file as opened only if it did not change meanwhile.
    struct stat status
    {
    };
    if (whole && ::fstat(input.Descriptor, &status) == 0 && status.st_size == input.Size
        && sameTime(status.st_mtim, input.Modified))
        result.Hash = hash.result();
    result.Complete = true;
    promise.addResult(std::move(result));
}

} // namespace

QByteArray hashOfRecords(int fd, std::int64_t size)
{
    QCryptographicHash hash(RecordsHash);
    std::vector<char> buffer(std::size_t(std::min<std::int64_t>(size, 1 << 20)));
    for (std::int64_t done = 0; done < size;) {
        const std::int64_t n
            = readAt(fd, buffer.data(), std::size_t(std::min<std::int64_t>(size - done, std::int64_t(buffer.size()))), done);
        if (n <= 0)
            return {};
        hash.addData(QByteArrayView(buffer.data(), qsizetype(n)));
        done += n;
    }
    return hash.result();
}

EntryModel::EntryModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

EntryModel::~EntryModel()
{
    for (auto &pass : m_passes)
        pass.second.cancel();
    for (auto &pass : m_passes)
        pass.second.waitForFinished();
}

namespace {

std::shared_ptr<TEntrySource> openSource(const QString &fileName, int &error)
{
    auto source = std::make_shared<TEntrySource>();
    source->Name = QFile::encodeName(fileName).toStdString();
    error = source->Reader.open(source->Name);
    if (error != 0)
        return nullptr;
    struct stat status
    {
    };
    if (::fstat(source->Reader.descriptor(), &status) == 0) {
        source->Size = status.st_size;
        source->Modified = status.st_mtim;
    }
    source->Entries = source->Reader.entryCount();
    return source;
}

} // namespace

int EntryModel::load(const QString &fileName)
{
    int error = 0;
    const auto source = openSource(fileName, error);
    if (!source)
        return error;
    beginResetModel();
    setSource(source, source->Reader.trailingBytes());
    m_pieces.clear();
    if (source->Entries > 0)
        m_pieces.push_back(TEntryPiece {source, 0, source->Entries, nullptr});
    rebuild();
    endResetModel();
    Q_EMIT countsChanged();
    return 0;
}

void EntryModel::clear()
{
    beginResetModel();
    setSource(nullptr, 0);
    m_pieces.clear();
    rebuild();
    endResetModel();
    Q_EMIT countsChanged();
}

void EntryModel::setSource(const std::shared_ptr<TEntrySource> &source, std::int64_t trailingBytes)
{
    // A pass left behind ends; its file, if rows come back to it, is passed
    // over again.
    for (auto &pass : m_passes)
        pass.second.cancel();
    m_passes.clear();
    m_counting = false;
    m_source = source;
    m_trailingBytes = trailingBytes;
}

void EntryModel::countInBackground()
{
    m_counting = true;
    countSourcesInUse();
}

std::vector<std::shared_ptr<TEntrySource>> EntryModel::sources() const
{
    std::vector<std::shared_ptr<TEntrySource>> result;
    for (const auto &piece : m_pieces) {
        if (piece.Source && std::find(result.begin(), result.end(), piece.Source) == result.end())
            result.push_back(piece.Source);
    }
    return result;
}

std::vector<std::pair<int, int>> EntryModel::rowsFrom(const TEntrySource *source) const
{
    std::vector<std::pair<int, int>> ranges;
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        if (m_pieces[i].Entry || m_pieces[i].Source.get() != source)
            continue;
        const int first = int(m_starts[i]);
        if (!ranges.empty() && ranges.back().first + ranges.back().second == first)
            ranges.back().second += int(m_pieces[i].Count);
        else
            ranges.emplace_back(first, int(m_pieces[i].Count));
    }
    return ranges;
}

void EntryModel::sourceReopened()
{
    if (m_rows > 0)
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows) - 1, ColumnCount - 1));
}

void EntryModel::countSourcesInUse()
{
    if (!m_counting)
        return;
    for (const auto &source : sources()) {
        const bool running = std::any_of(m_passes.begin(), m_passes.end(),
                                         [&](const auto &pass) { return pass.first == source; });
        if (!source->Passed && !running)
            startCounting(source);
    }
}

void EntryModel::startCounting(const std::shared_ptr<TEntrySource> &source)
{
    TPassInput input;
    input.Descriptor = ::fcntl(source->Reader.descriptor(), F_DUPFD_CLOEXEC, 0);
    if (input.Descriptor < 0)
        return;
    input.Entries = source->Entries;
    input.Size = source->Size;
    input.Modified = source->Modified;
    input.Blanks = !source->BlanksKnown;
    auto future = QtConcurrent::run(runPass, input);
    auto *watcher = new QFutureWatcher<TPassResult>(this);
    connect(watcher, &QFutureWatcher<TPassResult>::finished, this, [this, watcher, source] {
        watcher->deleteLater();
        m_passes.erase(std::remove_if(m_passes.begin(), m_passes.end(),
                                      [&](const auto &pass) { return pass.first == source; }),
                       m_passes.end());
        if (watcher->future().isCanceled() || watcher->future().resultCount() == 0)
            return;
        TPassResult result = watcher->future().result();
        if (!result.Complete)
            return;
        if (result.Blanks) {
            source->BlankQuestions = std::move(result.Questions);
            source->BlankAnswers = std::move(result.Answers);
            source->BlanksKnown = true;
        }
        source->Hash = result.Hash;
        source->Passed = true;
        Q_EMIT countsChanged();
    });
    watcher->setFuture(future);
    m_passes.emplace_back(source, QFuture<void>(future));
}

EntryModel::Location EntryModel::locate(std::int64_t row) const
{
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), row);
    const std::size_t piece = std::size_t(after - m_starts.begin()) - 1;
    return {piece, row - m_starts[piece]};
}

std::size_t EntryModel::splitAt(std::int64_t row)
{
    if (row >= m_rows)
        return m_pieces.size();
    const Location at = locate(row);
    if (at.Offset == 0)
        return at.Piece;
    TEntryPiece &piece = m_pieces[at.Piece];
    TEntryPiece rest = piece;
    rest.First += at.Offset;
    rest.Count -= at.Offset;
    piece.Count = at.Offset;
    m_pieces.insert(m_pieces.begin() + std::ptrdiff_t(at.Piece) + 1, rest);
    reindex();
    return at.Piece + 1;
}

void EntryModel::rebuild()
{
    // Neighbouring runs of the same file join again, so that undoing a
    // delete gives back as few pieces as there were.
    TEntryPieces joined;
    joined.reserve(m_pieces.size());
    for (auto &piece : m_pieces) {
        if (!piece.Entry && piece.Count == 0)
            continue;
        if (!joined.empty() && !piece.Entry && !joined.back().Entry && joined.back().Source == piece.Source
            && joined.back().First + joined.back().Count == piece.First) {
            joined.back().Count += piece.Count;
            continue;
        }
        joined.push_back(std::move(piece));
    }
    m_pieces = std::move(joined);
    reindex();
}

void EntryModel::reindex()
{
    m_starts.resize(m_pieces.size());
    m_rows = 0;
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        m_starts[i] = m_rows;
        m_rows += m_pieces[i].rows();
    }
}

TEntryPieces EntryModel::takeRows(int row, int count)
{
    if (count <= 0 || row < 0 || row + count > m_rows)
        return {};
    beginRemoveRows({}, row, row + count - 1);
    const std::size_t first = splitAt(row);
    const std::size_t last = splitAt(std::int64_t(row) + count);
    TEntryPieces taken(m_pieces.begin() + std::ptrdiff_t(first), m_pieces.begin() + std::ptrdiff_t(last));
    m_pieces.erase(m_pieces.begin() + std::ptrdiff_t(first), m_pieces.begin() + std::ptrdiff_t(last));
    rebuild();
    endRemoveRows();
    Q_EMIT countsChanged();
    return taken;
}

void EntryModel::insertPieces(int row, const TEntryPieces &pieces)
{
    std::int64_t count = 0;
    for (const auto &piece : pieces)
        count += piece.rows();
    if (count == 0 || row < 0 || row > m_rows)
        return;
    beginInsertRows({}, row, int(row + count - 1));
    const std::size_t at = splitAt(row);
    m_pieces.insert(m_pieces.begin() + std::ptrdiff_t(at), pieces.begin(), pieces.end());
    rebuild();
    endInsertRows();
    countSourcesInUse();
    Q_EMIT countsChanged();
}

TEntryPieces EntryModel::replaceRow(int row, const TEntryPieces &pieces)
{
    if (row < 0 || row >= m_rows)
        return {};
    const std::size_t first = splitAt(row);
    const std::size_t last = splitAt(std::int64_t(row) + 1);
    TEntryPieces old(m_pieces.begin() + std::ptrdiff_t(first), m_pieces.begin() + std::ptrdiff_t(last));
    m_pieces.erase(m_pieces.begin() + std::ptrdiff_t(first), m_pieces.begin() + std::ptrdiff_t(last));
    m_pieces.insert(m_pieces.begin() + std::ptrdiff_t(first), pieces.begin(), pieces.end());
    rebuild();
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    countSourcesInUse();
    Q_EMIT countsChanged();
    return old;
}

TEntryPieces EntryModel::newEntry(const TTestEntry &entry)
{
    return {TEntryPiece {nullptr, 0, 1, std::make_shared<const TTestEntry>(entry)}};
}

int EntryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows);
}

int EntryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

TTestEntry EntryModel::entry(int row) const
{
    TTestEntry result {};
    if (row < 0 || row >= m_rows)
        return result;
    const Location at = locate(row);
    const TEntryPiece &piece = m_pieces[at.Piece];
    if (piece.Entry)
        return *piece.Entry;
    // A record that is no longer in the file (it shrank) reads as empty.
    if (!piece.Source->Reader.read(piece.First + at.Offset, result))
        result = TTestEntry {};
    return result;
}

std::string EntryModel::encode(const QString &text)
{
    std::string bytes = toCodePage(text);
    if (bytes.size() > ShortStringCapacity)
        bytes.resize(ShortStringCapacity);
    return bytes;
}

QString EntryModel::decode(std::string_view bytes)
{
    return fromCodePage(bytes);
}

QVariant EntryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= ColumnCount)
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
        return {};
    const TTestEntry record = entry(index.row());
    const QString text = decode(readText(index.column() == QuestionColumn ? record.Question : record.Answer));
    // The whole text, for a cell too narrow to show it.
    if (role == Qt::ToolTipRole && text.isEmpty())
        return {};
    return text;
}

QVariant EntryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // The entry's number: in the header, so that it moves with its row
        // and is no column of the data.
        if (role == Qt::DisplayRole)
            return section + 1;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case QuestionColumn:
        return tr("Question");
    case AnswerColumn:
        return tr("Correct answer");
    default:
        return {};
    }
}

Qt::ItemFlags EntryModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (index.isValid())
        result |= Qt::ItemIsEditable;
    return result;
}

bool EntryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= m_rows)
        return false;
    const TTestEntry before = entry(index.row());
    const std::string text = encode(value.toString());
    const bool question = index.column() == QuestionColumn;
    if (readText(question ? before.Question : before.Answer) == text)
        return true;
    // A changed entry is written afresh: nothing of an older text behind
    // either length.
    TTestEntry after {};
    storeText(after.Question, question ? std::string_view(text) : readText(before.Question));
    storeText(after.Answer, question ? readText(before.Answer) : std::string_view(text));
    if (isSignalConnected(QMetaMethod::fromSignal(&EntryModel::editRequested)))
        Q_EMIT editRequested(index.row(), after, question);
    else
        (void)replaceRow(index.row(), newEntry(after));
    return true;
}

int EntryModel::writeTo(int fd) const
{
    // New and changed entries go out in batches, not one write each.
    std::vector<char> pending;
    pending.reserve(256 * TestEntrySize);
    const auto flush = [&] {
        if (!pending.empty() && !writeAll(fd, pending.data(), pending.size()))
            return errno;
        pending.clear();
        return 0;
    };
    for (const auto &piece : m_pieces) {
        if (piece.Entry) {
            const auto *bytes = reinterpret_cast<const char *>(piece.Entry.get());
            pending.insert(pending.end(), bytes, bytes + TestEntrySize);
            if (pending.size() >= 256 * TestEntrySize) {
                if (const int error = flush())
                    return error;
            }
            continue;
        }
        if (const int error = flush())
            return error;
        if (const int error
            = copyBytes(piece.Source->Reader.descriptor(), piece.First * std::int64_t(TestEntrySize),
                        piece.Count * std::int64_t(TestEntrySize), fd))
            return error;
    }
    return flush();
}

int EntryModel::adoptSaved(const QString &fileName)
{
    int error = 0;
    const auto source = openSource(fileName, error);
    if (!source)
        return error;
    source->Entries = std::min<std::int64_t>(source->Entries, m_rows);
    // The saved file is the table's rows: what is known of their blanks
    // carries over without reading the file again.
    bool known = true;
    for (const auto &piece : m_pieces)
        known = known && (piece.Entry || piece.Source->BlanksKnown);
    if (known) {
        source->BlankQuestions.assign(std::size_t((m_rows + 63) / 64), 0);
        source->BlankAnswers.assign(source->BlankQuestions.size(), 0);
        for (std::size_t i = 0; i < m_pieces.size(); ++i) {
            const TEntryPiece &piece = m_pieces[i];
            for (std::int64_t k = 0; k < piece.rows(); ++k) {
                const std::int64_t row = m_starts[i] + k;
                const bool q = piece.Entry ? isBlank(readText(piece.Entry->Question))
                                           : bit(piece.Source->BlankQuestions, piece.First + k);
                const bool a = piece.Entry ? isBlank(readText(piece.Entry->Answer))
                                           : bit(piece.Source->BlankAnswers, piece.First + k);
                if (q)
                    setBit(source->BlankQuestions, row);
                if (a)
                    setBit(source->BlankAnswers, row);
            }
        }
        source->BlanksKnown = true;
    }
    // Passes of the files that undo can bring back go on, and the saved
    // file gets its own: the table was painted before anything was saved.
    auto passes = std::move(m_passes);
    m_passes.clear();
    setSource(source, 0);
    m_passes = std::move(passes);
    m_counting = true;
    m_pieces.clear();
    if (source->Entries > 0)
        m_pieces.push_back(TEntryPiece {source, 0, source->Entries, nullptr});
    const std::int64_t rowsBefore = m_rows;
    rebuild();
    if (m_rows != rowsBefore) {
        // Only when the saved file is not what was written: shown as it is.
        beginResetModel();
        endResetModel();
    }
    // The new file's hash, and its blanks where they were not known.
    countSourcesInUse();
    Q_EMIT countsChanged();
    return 0;
}

bool EntryModel::counts(Counts &result) const
{
    result = Counts {m_rows, 0, 0};
    for (const auto &piece : m_pieces) {
        if (piece.Entry) {
            result.BlankQuestions += isBlank(readText(piece.Entry->Question));
            result.BlankAnswers += isBlank(readText(piece.Entry->Answer));
            continue;
        }
        if (!piece.Source->BlanksKnown)
            return false;
        result.BlankQuestions += countBits(piece.Source->BlankQuestions, piece.First, piece.Count);
        result.BlankAnswers += countBits(piece.Source->BlankAnswers, piece.First, piece.Count);
    }
    return true;
}

int EntryModel::find(const QString &text, int from, bool backwards) const
{
    // A character the code page lacks is in no field: encoded it would be
    // '?' and find every question mark. U+FFFD is how the table shows 0x98.
    std::string needle;
    for (const char32_t character : text.toUcs4()) {
        const char byte = character == Windows1251::Undefined ? '\x98' : Windows1251::fromUnicode(character);
        if (byte == Windows1251::Unmappable && character != U'?')
            return -1;
        needle += byte;
    }
    needle = folded(needle);
    if (needle.empty() || m_rows == 0)
        return -1;
    const auto contains
        = [&needle](std::string_view field) { return folded(field).find(needle) != std::string::npos; };
    for (std::int64_t step = 1; step <= m_rows; ++step) {
        const std::int64_t row = ((backwards ? from - step : from + step) % m_rows + m_rows) % m_rows;
        const TTestEntry record = entry(int(row));
        if (contains(readText(record.Question)) || contains(readText(record.Answer)))
            return int(row);
    }
    return -1;
}
