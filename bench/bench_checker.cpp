// The checker on the 6858-value coefficient file (the demo file), side by
// side with the program's own read of it: the checker reads it once,
// through the watched reader, then on to the end of the data, and makes
// its findings.  Prints the Google Benchmark figures of each, then runs the
// two alternately and prints the median time of a check (goal: well under
// 10 ms) and the median of their pair-by-pair ratio.  Last, the checker's
// own executable on the table after 1 MiB and after 512 MiB of empty lines
// through a pipe, alternately: its peak memory, and their ratio (goal: 1).
//
//   bench_checker [PAIRS] [benchmark flags]     (51 pairs unless given)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if defined(__unix__)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "app/coefficients.h"
#include "bench/median.h"
#include "checker/findings.h"
#include "checker/reading_system.h"
#include "checker/source_text.h"
#include "checker/watched_read.h"
#include "platform/native_system.h"
#include "textio/io_api.h"
#include "textio/run.h"

namespace {

const char* coefficientFile = BENCH_COEFFICIENT_FILE;

// The end of the data, where the checker's reading always ends, unwinds to the check.
struct ReadingEnded {};

class BenchTerminator final : public textio::Terminator {
public:
    using Terminator::Terminator;

private:
    void onFailure(const textio::RunTimeError&) override { throw ReadingEnded{}; }
};

// One check, as the checker makes it: the one watched read, its bytes
// shown to the source text as the unit reads them, the findings.  Returns
// the count of findings and values.
std::size_t check() {
    platform::NativeSystem system;
    checker::SourceText source;
    checker::ReadingSystem reading(system, source);
    BenchTerminator terminator(reading);
    platform::FileHandle handle;
    if (reading.openExisting(coefficientFile, platform::Access::readOnly, handle) != platform::Failure::none) {
        std::abort();
    }
    reading.watch(handle);
    auto unit = std::make_unique<textio::Unit>();
    unit->connectFile("KVR_coeff_00.inp", handle, false, nullptr);
    checker::ReadRecord record;
    checker::ReadWatcher watcher(record, source);
    auto table = std::make_unique<talvorin::CoefficientTable>();
    try {
        checker::readCoefficientFile(terminator, *unit, reading, watcher, record, *table);
    } catch (const ReadingEnded&) {
    }
    watcher.finish(std::nullopt);
    reading.close(handle);
    return checker::findingsOf(record, *table).size() + record.taken.size();
}

// The most memory the checker held (its peak resident set, in KiB) on the
// demo table after `blankLines` MiB of empty lines, fed through a pipe to
// its standard input: the program reads every one of them, so the checker
// does too.  -1 where it could not be run.
long peakKibibytes(std::size_t blankMebibytes) {
#if defined(__unix__) && defined(BENCH_CHECKER)
    std::FILE* table = std::fopen(coefficientFile, "rb");
    if (table == nullptr) return -1;
    std::string demo;
    char block[65536];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, table)) > 0;) demo.append(block, got);
    std::fclose(table);
    int in[2];
    if (::pipe(in) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(in[0], 0);
        ::close(in[0]);
        ::close(in[1]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(BENCH_CHECKER, BENCH_CHECKER, "-", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    const std::string lines(std::size_t{1} << 20, '\n');
    for (std::size_t k = 0; k < blankMebibytes; ++k) {
        if (::write(in[1], lines.data(), lines.size()) < 0) break;
    }
    for (std::size_t at = 0; at < demo.size();) {
        const ssize_t done = ::write(in[1], demo.data() + at, demo.size() - at);
        if (done <= 0) break;
        at += static_cast<std::size_t>(done);
    }
    ::close(in[1]);
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return usage.ru_maxrss;
#else
    (void)blankMebibytes;
    return -1;
#endif
}

// The checker's memory on a small file and on a large one, run alternately:
// the median of the pairs' ratios is 1 where its memory does not grow with
// the file.
void compareMemory(int pairs) {
    constexpr std::size_t small = 1;
    constexpr std::size_t large = 512;
    std::vector<double> smalls;
    std::vector<double> larges;
    std::vector<double> ratios;
    for (int k = 0; k < pairs; ++k) {
        long a = 0;
        long b = 0;
        if (k % 2 == 0) {
            a = peakKibibytes(small);
            b = peakKibibytes(large);
        } else {
            b = peakKibibytes(large);
            a = peakKibibytes(small);
        }
        if (a <= 0 || b <= 0) {
            std::printf("the checker's memory: not measured here\n");
            return;
        }
        smalls.push_back(static_cast<double>(a));
        larges.push_back(static_cast<double>(b));
        ratios.push_back(static_cast<double>(b) / static_cast<double>(a));
    }
    std::printf("%d alternating pairs, the checker's peak memory, medians: %zu MiB of empty lines "
                "before the table %.0f KiB, %zu MiB %.0f KiB\n",
                pairs, small, bench::median(smalls), large, bench::median(larges));
    std::printf("ratio %zu MiB / %zu MiB, median of the pairs: %.2f (goal: 1, memory that does not "
                "grow with the file)\n",
                large, small, bench::median(ratios));
}

// The program's own read of the same file.
double programRead() {
    platform::NativeSystem system;
    textio::Runtime run(system);
    auto table = std::make_unique<talvorin::CoefficientTable>();
    talvorin::loadCoefficientTable(run, 7, coefficientFile, *table);
    return table->nodes[380][17];
}

void checkerCheck(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(check());
}

void programReads(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(programRead());
}

template <class Pass>
double secondsOf(Pass pass) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(pass());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void comparePairs(int pairs) {
    std::vector<double> checks;
    std::vector<double> reads;
    std::vector<double> ratios;
    for (int k = 0; k < pairs; ++k) {
        double checked = 0.0;
        double read = 0.0;
        if (k % 2 == 0) {
            checked = secondsOf(check);
            read = secondsOf(programRead);
        } else {
            read = secondsOf(programRead);
            checked = secondsOf(check);
        }
        checks.push_back(checked);
        reads.push_back(read);
        ratios.push_back(checked / read);
    }
    std::printf("%d alternating pairs, medians: check %.3f ms (goal: well under 10 ms), "
                "the program's read %.3f ms\n",
                pairs, bench::median(checks) * 1e3, bench::median(reads) * 1e3);
    std::printf("ratio check / the program's read, median of the pairs: %.2f\n", bench::median(ratios));
}

}  // namespace

BENCHMARK(checkerCheck)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(programReads)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const int given = argc > 1 ? std::atoi(argv[1]) : 0;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    comparePairs(given > 0 ? given : 51);
    compareMemory(5);
}
