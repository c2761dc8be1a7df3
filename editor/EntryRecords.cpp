#include "EntryRecords.h"

#include "EntryModel.h"

#include <cstring>

EntryRecords::EntryRecords(const EntryModel &model, QObject *parent)
    : QIODevice(parent)
    , m_model(model)
{ }

qint64 EntryRecords::bytesAvailable() const
{
    const qint64 rows = std::max(0, m_model.rowCount() - m_row);
    return rows * qint64(TestEntrySize) - m_offset + QIODevice::bytesAvailable();
}

qint64 EntryRecords::readData(char *data, qint64 maxSize)
{
    qint64 done = 0;
    while (done < maxSize && m_row < m_model.rowCount()) {
        const TTestEntry entry = m_model.entry(m_row);
        const qint64 part = std::min(qint64(TestEntrySize) - m_offset, maxSize - done);
        std::memcpy(data + done, reinterpret_cast<const char *>(&entry) + m_offset, std::size_t(part));
        done += part;
        m_offset += part;
        if (m_offset == qint64(TestEntrySize)) {
            m_offset = 0;
            ++m_row;
        }
    }
    return done;
}

qint64 EntryRecords::writeData(const char *, qint64)
{
    return -1;
}
