#pragma once

#include "AtomicFile.h"

#include <QByteArray>

// Where an export goes. A regular file, new or old, is made whole under its
// name by the store's TAtomicFile: written beside it, synced, given the old
// file's owner, group and mode, renamed into place and the folder synced.
// Anything else that exists there (a FIFO, a device, a terminal) is written
// into as it is.
//
// While a temporary name is on disk, SIGINT, SIGTERM and SIGHUP remove it
// before the process ends with the signal's usual status.
class OutputTarget
{
public:
    OutputTarget() = default;
    // Discards an output that was not committed.
    ~OutputTarget();
    OutputTarget(const OutputTarget &) = delete;
    OutputTarget &operator=(const OutputTarget &) = delete;

    // Opens name for writing: 0 or the errno of the failure.
    [[nodiscard]] int open(const QByteArray &name);
    [[nodiscard]] int descriptor() const;
    // Makes the output whole and in place: 0 or the errno of the failure.
    [[nodiscard]] int commit();

private:
    void discard();

    TAtomicFile m_file;
    // A node that is written into as it is, else -1.
    int m_node = -1;
    bool m_replacing = false;
};
