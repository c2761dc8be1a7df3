#pragma once

// Runs a piece of a test in a forked child, for faults that the operating
// system has to make for real: resource limits, permissions (which root does
// not feel, so the child drops to an unprivileged user first), locks held by
// another process.

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

struct ChildResult
{
    bool exitedNormally = false;
    std::string output;
};

namespace ChildProcess {

inline constexpr uid_t NobodyId = 65534;

// The child writes what body() returns to a pipe, and the parent reads it.
inline ChildResult run(const std::function<std::string()> &body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // Nothing may unwind out of the child into the test framework.
        std::string text;
        try {
            text = body();
        } catch (...) {
            ::_exit(3);
        }
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
            if (n <= 0)
                ::_exit(2);
            done += std::size_t(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    ChildResult result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        result.output.append(buffer, std::size_t(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    result.exitedNormally = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

// Makes a root process "nobody", for good: false if it is still root.
inline bool dropRoot()
{
    if (::geteuid() == 0)
        (void)(::setgroups(0, nullptr) == 0 && ::setgid(NobodyId) == 0 && ::setuid(NobodyId) == 0);
    return ::geteuid() != 0;
}

// In a child that is not root (dropping to "nobody" if it is), in a fresh
// folder of its own under /tmp that it removes afterwards.
inline ChildResult runUnprivileged(const std::function<std::string()> &body)
{
    return run([&]() -> std::string {
        if (!dropRoot())
            return "could not drop root";
        char folder[] = "/tmp/testmaker-child-XXXXXX";
        if (!::mkdtemp(folder) || ::chdir(folder) != 0)
            return "no folder";
        const std::string text = body();
        // Undo what body() may have done to the child, so that it can clean up.
        rlimit descriptors {};
        ::getrlimit(RLIMIT_NOFILE, &descriptors);
        descriptors.rlim_cur = descriptors.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &descriptors);
        ::chdir("/");
        std::error_code ignored;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(folder, ignored))
            ::chmod(entry.path().c_str(), 0700);
        ::chmod(folder, 0700);
        std::filesystem::remove_all(folder, ignored);
        return text;
    });
}

} // namespace ChildProcess
