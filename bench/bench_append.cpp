// The store's append against a raw write() and fdatasync() of 512 bytes to
// the same kind of file, run side by side, with the ratio of their median
// times. The files are made in TMPDIR (the system's temporary folder if it
// is not set), so that the same run can be made on a disk and on tmpfs.

#include "TestFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

// Files are emptied now and then, outside the timing, so that a long run
// does not fill the disk.
constexpr std::int64_t RecordsPerFile = 8192;

void BM_StoreAppend(benchmark::State &state)
{
    TTestFile file;
    startTestFile(file);
    TTestEntry entry {};
    storeText(entry.Question, "question");
    storeText(entry.Answer, "answer");
    std::int64_t written = 0;
    for (auto _ : state) {
        appendEntry(file, entry);
        if (++written % RecordsPerFile == 0) {
            state.PauseTiming();
            startTestFile(file);
            state.ResumeTiming();
        }
    }
    closeTestFile(file);
}

// Opened and emptied the same way as the store does it, so that both leave
// the file system the same work when a file is emptied.
int openRaw()
{
    const int fd = ::open("raw", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0 && (::flock(fd, LOCK_SH | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void BM_RawWrite(benchmark::State &state)
{
    int fd = openRaw();
    char record[TestEntrySize] = {};
    std::int64_t written = 0;
    for (auto _ : state) {
        if (fd < 0 || ::write(fd, record, sizeof record) != static_cast<ssize_t>(sizeof record)
            || ::fdatasync(fd) != 0) {
            state.SkipWithError("cannot write raw");
            break;
        }
        if (++written % RecordsPerFile == 0) {
            state.PauseTiming();
            ::close(fd);
            fd = openRaw();
            state.ResumeTiming();
        }
    }
    if (fd >= 0)
        ::close(fd);
}

BENCHMARK(BM_StoreAppend)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(BM_RawWrite)->Repetitions(5)->ReportAggregatesOnly(false);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration)
                m_times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }

    [[nodiscard]] double median(const std::string &name)
    {
        std::vector<double> &times = m_times[name];
        if (times.empty())
            return 0;
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> m_times;
};

} // namespace

int main(int argc, char **argv)
{
    // Work in a fresh folder beside the others of its kind (the default
    // temporary folder), so both write the same kind of file.
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("testmaker-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double store = reporter.median("BM_StoreAppend");
    const double raw = reporter.median("BM_RawWrite");
    std::printf("\nin %s, median per record: store append %.1f µs, raw write+fdatasync %.1f µs, ratio %.3f\n",
                folder.parent_path().c_str(), store / 1e3, raw / 1e3, raw > 0 ? store / raw : 0.0);

    std::filesystem::current_path(folder.parent_path());
    std::filesystem::remove_all(folder);
    return 0;
}
