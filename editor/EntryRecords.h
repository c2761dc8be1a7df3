#pragma once

#include <QIODevice>

class EntryModel;

// The table's entries as the test file's 512-byte records, one after the
// other, read from the model as they are asked for: what the exporter
// reads from a file, without the test being in memory or saved first.
class EntryRecords : public QIODevice
{
    Q_OBJECT

public:
    explicit EntryRecords(const EntryModel &model, QObject *parent = nullptr);

    [[nodiscard]] bool isSequential() const override { return true; }
    [[nodiscard]] qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    const EntryModel &m_model;
    int m_row = 0;
    // How much of the current row's record has been read.
    qint64 m_offset = 0;
};
