// The checker on the 6858-value coefficient file (the demo file), side by
// side with the program's own read of it: the checker reads it through the
// watched reader, then on to the end of the data, and makes its findings.
// Prints the Google Benchmark figures of each, then runs the two
// alternately and prints the median time of a check (goal: well under
// 10 ms) and the median of their pair-by-pair ratio.
//
//   bench_checker [PAIRS] [benchmark flags]     (51 pairs unless given)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/coefficients.h"
#include "bench/median.h"
#include "checker/findings.h"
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

// One check, as the checker makes it: the file whole in memory, the
// watched read, the findings.  Returns the count of findings.
std::size_t check() {
    platform::NativeSystem system;
    BenchTerminator terminator(system);
    platform::FileHandle handle;
    if (system.openExisting(coefficientFile, platform::Access::readOnly, handle) != platform::Failure::none) {
        std::abort();
    }
    std::string bytes;
    char block[65536];
    for (std::size_t count = 1; count != 0;) {
        if (system.readAt(handle, bytes.size(), block, sizeof block, count) != platform::Failure::none) std::abort();
        bytes.append(block, count);
    }
    const checker::SourceText source(std::move(bytes));
    auto unit = std::make_unique<textio::Unit>();
    unit->connectFile("KVR_coeff_00.inp", handle, false, nullptr);
    checker::ReadRecord record;
    auto table = std::make_unique<talvorin::CoefficientTable>();
    try {
        checker::readCoefficientFile(terminator, *unit, record, *table);
    } catch (const ReadingEnded&) {
    }
    system.close(handle);
    return checker::findingsOf(source, record).size() + record.taken.size();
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
}
