#pragma once

// What the tests of every target share, on Qt Core alone: files, a file size
// limit, and the skip of a test whose tool or privilege is missing.

#include <QByteArray>
#include <QString>

#include <csignal>
#include <source_location>
#include <sys/resource.h>

namespace TestSupport {

// A file's bytes, or "<unreadable>".
[[nodiscard]] QByteArray fileContents(const QString &name = QStringLiteral("test"));

// Lowers the file size limit for this process, with SIGXFSZ ignored as the
// program ignores it; both come back when the guard ends, also when an
// assertion returns early.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    [[nodiscard]] bool isSet() const { return m_set; }
    // Lifts the limit again before the guard ends.
    void lift();

private:
    rlimit m_previous {};
    void (*m_previousHandler)(int) = SIG_DFL;
    bool m_set = false;
};

// Whether the test can go on. When the program named (looked up in PATH),
// root, or FUSE is missing, the test is marked skipped with what is missing;
// with CI=true in the environment it fails instead, so that CI can never
// pass by skipping. Use the macros below, which also leave the test;
// require() is the general form, for a need of a test's own.
[[nodiscard]] bool require(bool present, const QString &missing,
                           std::source_location where = std::source_location::current());
[[nodiscard]] bool requireTool(const char *program,
                               std::source_location where = std::source_location::current());
[[nodiscard]] bool requireRoot(std::source_location where = std::source_location::current());
[[nodiscard]] bool requireFuse(std::source_location where = std::source_location::current());

} // namespace TestSupport

#define REQUIRE_TOOL(program)                                                                                \
    do {                                                                                                     \
        if (!TestSupport::requireTool(program))                                                              \
            return;                                                                                          \
    } while (false)
#define REQUIRE_ROOT()                                                                                       \
    do {                                                                                                     \
        if (!TestSupport::requireRoot())                                                                     \
            return;                                                                                          \
    } while (false)
#define REQUIRE_FUSE()                                                                                       \
    do {                                                                                                     \
        if (!TestSupport::requireFuse())                                                                     \
            return;                                                                                          \
    } while (false)
