#include "EntryModel.h"

#include "AtomicFile.h"
#include "EntryCommands.h"
#include "SaveTest.h"
#include "Windows1251.h"

#include <QFutureWatcher>
#include <QUndoStack>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

struct TBlankBits
{
    std::shared_ptr<TEntrySource> Source;
    std::vector<std::uint64_t> Questions;
    std::vector<std::uint64_t> Answers;
    bool Complete = false;
};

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

void readBlanks(QPromise<TBlankBits> &promise, const std::shared_ptr<TEntrySource> &source)
{
    TBlankBits bits;
    bits.Source = source;
    // The source's own file, even when its name now names another.
    TEntryReader reader;
    if (reader.open("/proc/self/fd/" + std::to_string(source->Reader.descriptor())) != 0) {
        promise.addResult(std::move(bits));
        return;
    }
    const std::int64_t entries = source->Entries;
    bits.Questions.assign(std::size_t((entries + 63) / 64), 0);
    bits.Answers.assign(bits.Questions.size(), 0);
    TTestEntry entry;
    for (std::int64_t i = 0; i < entries; ++i) {
        if (i % TEntryReader::BlockEntries == 0 && promise.isCanceled())
            return;
        // A record no longer in the file reads as empty, as the table shows it.
        if (!reader.read(i, entry))
            entry = TTestEntry {};
        if (isBlank(readText(entry.Question)))
            setBit(bits.Questions, i);
        if (isBlank(readText(entry.Answer)))
            setBit(bits.Answers, i);
    }
    bits.Complete = true;
    promise.addResult(std::move(bits));
}

} // namespace

EntryModel::EntryModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

EntryModel::~EntryModel()
{
    m_counting.cancel();
    m_counting.waitForFinished();
}

int EntryModel::load(const QString &fileName)
{
    auto source = std::make_shared<TEntrySource>();
    const int error = source->Reader.open(fileName.toStdString());
    if (error != 0)
        return error;
    source->Entries = source->Reader.entryCount();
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
    m_counting.cancel();
    m_counted = nullptr;
    m_source = source;
    m_trailingBytes = trailingBytes;
    m_device = 0;
    m_inode = 0;
    m_size = -1;
    struct stat status
    {
    };
    if (source && ::fstat(source->Reader.descriptor(), &status) == 0) {
        m_device = status.st_dev;
        m_inode = status.st_ino;
        m_size = status.st_size;
        m_modified = status.st_mtim;
    }
}

bool EntryModel::sameFileAsLoaded(const QString &fileName) const
{
    struct stat status
    {
    };
    if (!m_source || ::stat(fileName.toLocal8Bit().constData(), &status) != 0)
        return false;
    return status.st_dev == m_device && status.st_ino == m_inode && status.st_size == m_size
        && status.st_mtim.tv_sec == m_modified.tv_sec && status.st_mtim.tv_nsec == m_modified.tv_nsec;
}

void EntryModel::countInBackground()
{
    if (m_source && !m_source->BlanksKnown && m_counted != m_source)
        startCounting(m_source);
}

void EntryModel::startCounting(const std::shared_ptr<TEntrySource> &source)
{
    m_counting.cancel();
    m_counted = source;
    auto future = QtConcurrent::run(readBlanks, source);
    auto *watcher = new QFutureWatcher<TBlankBits>(this);
    connect(watcher, &QFutureWatcher<TBlankBits>::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (watcher->future().isCanceled() || watcher->future().resultCount() == 0)
            return;
        TBlankBits bits = watcher->future().result();
        if (!bits.Complete)
            return;
        bits.Source->BlankQuestions = std::move(bits.Questions);
        bits.Source->BlankAnswers = std::move(bits.Answers);
        bits.Source->BlanksKnown = true;
        Q_EMIT countsChanged();
    });
    watcher->setFuture(future);
    m_counting = QFuture<void>(future);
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
    std::string bytes = Windows1251::fromUtf16(
        std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size())));
    if (bytes.size() > ShortStringCapacity)
        bytes.resize(ShortStringCapacity);
    return bytes;
}

QString EntryModel::decode(std::string_view bytes)
{
    return QString::fromStdU16String(Windows1251::toUtf16(bytes));
}

QVariant EntryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    if (index.column() == NumberColumn) {
        if (role == Qt::DisplayRole)
            return index.row() + 1;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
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
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NumberColumn:
        return tr("No.");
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
    if (index.isValid() && index.column() != NumberColumn)
        result |= Qt::ItemIsEditable;
    return result;
}

bool EntryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() == NumberColumn || index.row() >= m_rows)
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
    if (m_undoStack)
        m_undoStack->push(new EditCommand(this, index.row(), after, question));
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
    auto source = std::make_shared<TEntrySource>();
    const int error = source->Reader.open(fileName.toStdString());
    if (error != 0)
        return error;
    source->Entries = std::min<std::int64_t>(source->Reader.entryCount(), m_rows);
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
    setSource(source, 0);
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
    if (!known)
        countInBackground();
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
    const std::string needle = folded(encode(text));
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
