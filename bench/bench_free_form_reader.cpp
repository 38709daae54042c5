// The free-form reader on a large coefficient file (10 million values, one
// node of 18 values per line), side by side with a bare loop over the same
// file: read(2) in 1024-byte blocks, split on blanks, commas and line ends,
// std::from_chars.  Prints the Google Benchmark figures of each, then runs
// whole passes of the two alternately and prints the median of their
// pair-by-pair ratio, and the peak memory.
//
//   bench_free_form_reader [PAIRS] [benchmark flags]     (15 pairs unless given)
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/median.h"
#include "platform/native_system.h"
#include "textio/io_api.h"
#include "textio/run.h"

namespace {

constexpr long valueCount = 10'000'000;
constexpr int valuesPerLine = 18;
const char* const fileName = "bench_coeff.inp";

std::uintmax_t fileSize = 0;

// Values in the layout of a coefficient file: signed, eight significant
// digits, an exponent, blank-separated, CR LF line ends.
void writeDataFile() {
    std::ofstream out(fileName, std::ios::binary);
    std::mt19937_64 random(7);
    char text[40];
    for (long i = 0; i < valueCount; ++i) {
        const double value = (static_cast<double>(random() % 200000000) - 1e8) * 1e-9 *
                             static_cast<double>(1 + random() % 1000);
        const int length = std::snprintf(text, sizeof text, " %.7E", value);
        out.write(text, length);
        if ((i + 1) % valuesPerLine == 0) out.write("\r\n", 2);
    }
    out.write("\r\n", 2);
    out.close();
    fileSize = std::filesystem::file_size(fileName);
}

double sumOfNode(const double (&node)[valuesPerLine]) {
    double sum = 0.0;
    for (double v : node) sum += v;
    return sum;
}

// One statement over the whole file, as the program reads its table, with
// the variables of one node reused so that memory stays flat.
double readWithReader() {
    double checksum = 0.0;
    platform::NativeSystem system;
    textio::Runtime run(system);
    textio::openUnit(run, 7, fileName, std::char_traits<char>::length(fileName));
    double node[valuesPerLine] = {};
    textio::FreeFormReader& reader = textio::beginFreeFormInput(run, 7);
    for (long i = 0; i < valueCount; ++i) {
        textio::inputReal(reader, node[i % valuesPerLine]);
        if (i % valuesPerLine == valuesPerLine - 1) checksum += sumOfNode(node);
    }
    textio::end(reader);
    textio::closeUnit(run, 7, "", 0);
    return checksum;
}

// The least a reader of this file must do.  NaN when values were lost.
double readWithBareLoop() {
    double checksum = 0.0;
    const int fd = ::open(fileName, O_RDONLY);
    char block[1024];
    char token[64];
    std::size_t tokenLength = 0;
    double node[valuesPerLine] = {};
    long count = 0;
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got <= 0) break;
        // The end of a block is no separator: a token may go on in the next.
        for (ssize_t k = 0; k < got; ++k) {
            const char c = block[k];
            if (c != ' ' && c != ',' && c != '\r' && c != '\n') {
                if (tokenLength < sizeof token) token[tokenLength++] = c;
                continue;
            }
            if (tokenLength == 0) continue;
            std::from_chars(token, token + tokenLength, node[count % valuesPerLine]);
            if (count % valuesPerLine == valuesPerLine - 1) checksum += sumOfNode(node);
            ++count;
            tokenLength = 0;
        }
    }
    ::close(fd);
    return count == valueCount ? checksum : std::nan("");
}

void setCounters(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * static_cast<long>(fileSize));
    state.counters["ns/value"] = benchmark::Counter(
        static_cast<double>(state.iterations() * valueCount),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void freeFormReader(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(readWithReader());
    setCounters(state);
}

void bareLoop(benchmark::State& state) {
    for (auto _ : state) {
        const double checksum = readWithBareLoop();
        if (std::isnan(checksum)) state.SkipWithError("the bare loop lost values");
        benchmark::DoNotOptimize(checksum);
    }
    setCounters(state);
}

double secondsOf(double (*pass)(), double& checksum) {
    const auto start = std::chrono::steady_clock::now();
    checksum = pass();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The two passes alternately, the reader first in even pairs and second in
// odd ones.  Both must give the same checksum: the reader's values are the
// nearest doubles, as the library's are.
int comparePairs(int pairs) {
    std::vector<double> ratios;
    std::vector<double> readerTimes;
    std::vector<double> bareTimes;
    for (int k = 0; k < pairs; ++k) {
        double readerSum = 0.0;
        double bareSum = 0.0;
        double reader = 0.0;
        double bare = 0.0;
        if (k % 2 == 0) {
            reader = secondsOf(readWithReader, readerSum);
            bare = secondsOf(readWithBareLoop, bareSum);
        } else {
            bare = secondsOf(readWithBareLoop, bareSum);
            reader = secondsOf(readWithReader, readerSum);
        }
        if (!(readerSum == bareSum)) {
            std::printf("the reader and the bare loop disagree: checksums %.17g and %.17g\n",
                        readerSum, bareSum);
            return 1;
        }
        ratios.push_back(reader / bare);
        readerTimes.push_back(reader);
        bareTimes.push_back(bare);
    }
    std::printf("file: %.1f MB, %ld values\n", static_cast<double>(fileSize) / 1e6, valueCount);
    std::printf("%d alternating pairs, medians: reader %.1f ns/value, bare loop %.1f ns/value\n",
                pairs, bench::median(readerTimes) * 1e9 / valueCount,
                bench::median(bareTimes) * 1e9 / valueCount);
    std::printf("ratio reader / bare loop, median of the pairs: %.3f (goal: at most 1.25)\n",
                bench::median(ratios));
    return 0;
}

}  // namespace

BENCHMARK(freeFormReader)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(bareLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

int main(int argc, char** argv) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("talvorin-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    writeDataFile();

    benchmark::Initialize(&argc, argv);
    const int given = argc > 1 ? std::atoi(argv[1]) : 0;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const int status = comparePairs(given > 0 ? given : 15);

    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory: %ld kB\n", usage.ru_maxrss);

    std::filesystem::current_path(dir.parent_path());
    std::filesystem::remove_all(dir);
    return status;
}
