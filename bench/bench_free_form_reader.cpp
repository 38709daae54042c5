// The free-form reader on a large coefficient file (10 million values, one
// node of 18 values per line), side by side with a bare loop over the same
// file: read(2) in 1024-byte blocks, split on blanks, commas and line ends,
// std::from_chars.  Prints both figures, their ratio and the peak memory.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/posix/posix_system.h"
#include "textio/free_form_reader.h"
#include "textio/run.h"
#include "textio/open_close.h"

namespace {

constexpr long valueCount = 10'000'000;
constexpr int valuesPerLine = 18;
const char* const fileName = "bench_coeff.inp";

std::uintmax_t fileSize = 0;
double readerSeconds = 0.0;
double bareSeconds = 0.0;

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

void freeFormReader(benchmark::State& state) {
    double checksum = 0.0;
    for (auto _ : state) {
        platform::PosixSystem system;
        textio::Runtime run(system);
        textio::openUnit(run, 7, fileName, std::char_traits<char>::length(fileName));
        textio::FreeFormReader reader(run);
        double node[valuesPerLine] = {};  // reused: memory stays flat in the file's size
        reader.beginRead(7);
        for (long i = 0; i < valueCount; ++i) {
            reader.readReal(node[i % valuesPerLine]);
            if (i % valuesPerLine == valuesPerLine - 1) checksum += sumOfNode(node);
        }
        reader.endRead();
        textio::closeUnit(run, 7, "", 0);
    }
    benchmark::DoNotOptimize(checksum);
    state.SetBytesProcessed(state.iterations() * static_cast<long>(fileSize));
    state.counters["ns/value"] = benchmark::Counter(
        static_cast<double>(state.iterations() * valueCount),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void bareLoop(benchmark::State& state) {
    double checksum = 0.0;
    for (auto _ : state) {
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
        if (count != valueCount) state.SkipWithError("the bare loop lost values");
    }
    benchmark::DoNotOptimize(checksum);
    state.SetBytesProcessed(state.iterations() * static_cast<long>(fileSize));
    state.counters["ns/value"] = benchmark::Counter(
        static_cast<double>(state.iterations() * valueCount),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Keeps each benchmark's real time for the summary: its median aggregate
// when it ran with repetitions, its single run otherwise.  A benchmark's runs
// are reported before its aggregates, so the median, when there is one, is
// the last figure kept.  The mean, the standard deviation and the
// coefficient of variation are passed over.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            const double seconds = r.GetAdjustedRealTime() / 1e9;  // reported in ns
            if (r.run_name.function_name == "freeFormReader") readerSeconds = seconds;
            if (r.run_name.function_name == "bareLoop") bareSeconds = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

BENCHMARK(freeFormReader)->Unit(benchmark::kNanosecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(bareLoop)->Unit(benchmark::kNanosecond)->UseRealTime()->MinTime(2.0);

int main(int argc, char** argv) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("talvorin-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    writeDataFile();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    if (readerSeconds > 0.0 && bareSeconds > 0.0) {
        std::printf("file: %.1f MB, %ld values\n", static_cast<double>(fileSize) / 1e6, valueCount);
        std::printf("reader: %.1f MB/s, %.1f ns/value\n",
                    static_cast<double>(fileSize) / 1e6 / readerSeconds,
                    readerSeconds * 1e9 / valueCount);
        std::printf("bare loop: %.1f MB/s, %.1f ns/value\n",
                    static_cast<double>(fileSize) / 1e6 / bareSeconds,
                    bareSeconds * 1e9 / valueCount);
        std::printf("ratio reader / bare loop: %.2f (goal: at most 1.50)\n",
                    readerSeconds / bareSeconds);
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory: %ld kB\n", usage.ru_maxrss);

    std::filesystem::current_path(dir.parent_path());
    std::filesystem::remove_all(dir);
    return 0;
}
