#include "OutputTarget.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::array<int, 3> EndingSignals = {SIGINT, SIGTERM, SIGHUP};

// The file whose temporary name a signal removes. Its name only changes
// while the signals are blocked, so the handler never sees it half changed.
std::atomic<const TAtomicFile *> pending {nullptr};
std::array<struct sigaction, EndingSignals.size()> previousActions {};
std::array<bool, EndingSignals.size()> handled {};

extern "C" void removeTemporaryAndEnd(int signal)
{
    if (const TAtomicFile *file = pending.load()) {
        const char *path = file->temporaryPath();
        if (*path != '\0')
            ::unlink(path);
    }
    // The default action once the handler returns: the usual status, as if
    // no handler had been there.
    struct sigaction action
    {
    };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
}

// Blocks the ending signals for its lifetime.
class EndingSignalsBlocked
{
public:
    EndingSignalsBlocked()
    {
        sigset_t set;
        sigemptyset(&set);
        for (const int signal : EndingSignals)
            sigaddset(&set, signal);
        ::pthread_sigmask(SIG_BLOCK, &set, &m_previous);
    }
    ~EndingSignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    EndingSignalsBlocked(const EndingSignalsBlocked &) = delete;
    EndingSignalsBlocked &operator=(const EndingSignalsBlocked &) = delete;

private:
    sigset_t m_previous;
};

void watchSignals(const TAtomicFile *file)
{
    pending.store(file);
    for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
        struct sigaction action
        {
        };
        action.sa_handler = removeTemporaryAndEnd;
        sigemptyset(&action.sa_mask);
        for (const int signal : EndingSignals)
            sigaddset(&action.sa_mask, signal);
        handled[i] = ::sigaction(EndingSignals[i], nullptr, &previousActions[i]) == 0
            // A signal that was ignored (nohup, a background job) stays so.
            && previousActions[i].sa_handler != SIG_IGN
            && ::sigaction(EndingSignals[i], &action, nullptr) == 0;
    }
}

void unwatchSignals()
{
    for (std::size_t i = 0; i < EndingSignals.size(); ++i)
        if (std::exchange(handled[i], false))
            ::sigaction(EndingSignals[i], &previousActions[i], nullptr);
    pending.store(nullptr);
}

} // namespace

OutputTarget::~OutputTarget()
{
    discard();
}

int OutputTarget::open(const QByteArray &name)
{
    discard();
    struct stat status
    {
    };
    if (::stat(name.constData(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
        m_node = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
        return m_node >= 0 ? 0 : errno;
    }
    const EndingSignalsBlocked blocked;
    const int error = m_file.open(name.toStdString());
    if (error == 0) {
        m_replacing = true;
        watchSignals(&m_file);
    }
    return error;
}

int OutputTarget::descriptor() const
{
    return m_replacing ? m_file.descriptor() : m_node;
}

int OutputTarget::commit()
{
    if (!m_replacing) {
        const int fd = std::exchange(m_node, -1);
        return fd < 0 || ::close(fd) == 0 ? 0 : errno;
    }
    const EndingSignalsBlocked blocked;
    const int error = m_file.commit();
    unwatchSignals();
    m_replacing = false;
    return error;
}

void OutputTarget::discard()
{
    if (m_node >= 0)
        ::close(std::exchange(m_node, -1));
    if (m_replacing) {
        const EndingSignalsBlocked blocked;
        m_file.discard();
        unwatchSignals();
        m_replacing = false;
    }
}
