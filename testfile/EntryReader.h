#pragma once

#include "TestEntry.h"

#include <cstdint>
#include <string>
#include <vector>

// Reads the records of a test file on demand, a block at a time, with
// pread: never through a memory mapping, since a start empties the file in
// place and a reader of a mapping would then die of SIGBUS. Only one block
// is held, whatever the file's size.
class TEntryReader
{
public:
    TEntryReader() = default;
    ~TEntryReader();
    TEntryReader(const TEntryReader &) = delete;
    TEntryReader &operator=(const TEntryReader &) = delete;

    // Opens a regular file for reading: 0, or the errno of the failure
    // (EISDIR for a folder, EINVAL for anything else that is not a regular
    // file, which cannot be read at will).
    [[nodiscard]] int open(const std::string &name);
    void close();
    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }
    [[nodiscard]] int descriptor() const { return m_fd; }

    // The file's size as last seen, by open() or refresh().
    [[nodiscard]] std::int64_t fileSize() const { return m_size; }
    [[nodiscard]] std::int64_t entryCount() const { return m_size / std::int64_t(TestEntrySize); }
    // Bytes at the end that are not a whole record.
    [[nodiscard]] std::int64_t trailingBytes() const { return m_size % std::int64_t(TestEntrySize); }

    // Looks at the file's size again, after a change on disk, and forgets
    // the block read: 0 or errno.
    [[nodiscard]] int refresh();

    // Reads record index (from 0). False when it is not in the file, also
    // when the file has shrunk since its size was seen, or when reading
    // fails; lastError() then tells which (0: not in the file).
    [[nodiscard]] bool read(std::int64_t index, TTestEntry &entry);
    [[nodiscard]] int lastError() const { return m_error; }

    // Records a block holds.
    static constexpr std::int64_t BlockEntries = 128;

private:
    int m_fd = -1;
    std::int64_t m_size = 0;
    std::vector<TTestEntry> m_block;
    std::int64_t m_blockFirst = -1;
    int m_error = 0;
};
