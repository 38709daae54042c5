// --fix and --every on the demo data.  In the process: the clean text made
// from the demo file (mendExport) and the curve at a step of 1 year (1901
// rows) beside the 381 nodes of --table.  Then the checker's executable
// itself, alternately: `--fix --force -o OUT` (read, mend, write a new
// file, read it back, rename it over OUT) against a plain check of the
// same file, and `--table --every 1` against `--table`; each pair's medians
// and the median of the pair-by-pair ratios.
//
//   bench_checker_fix [PAIRS] [benchmark flags]     (31 pairs unless given)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#if defined(__unix__)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "app/coefficients.h"
#include "bench/median.h"
#include "checker/curve_table.h"
#include "checker/export_layout.h"
#include "checker/table_text.h"
#include "platform/native_system.h"
#include "textio/run.h"

namespace {

const char* coefficientFile = BENCH_COEFFICIENT_FILE;

std::string demoBytes() {
    std::FILE* file = std::fopen(coefficientFile, "rb");
    if (file == nullptr) std::abort();
    std::string bytes;
    char block[65536];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) bytes.append(block, got);
    std::fclose(file);
    return bytes;
}

const talvorin::CoefficientTable& demoTable() {
    static const auto table = [] {
        platform::NativeSystem system;
        textio::Runtime run(system);
        auto read = std::make_unique<talvorin::CoefficientTable>();
        talvorin::loadCoefficientTable(run, 7, coefficientFile, *read);
        return read;
    }();
    return *table;
}

void mendTheDemo(benchmark::State& state) {
    const std::string bytes = demoBytes();
    for (auto _ : state) benchmark::DoNotOptimize(checker::mendExport(bytes).text.size());
}

void curveEveryYear(benchmark::State& state) {
    std::string failedAt;
    for (auto _ : state) benchmark::DoNotOptimize(checker::curveText(demoTable(), 1000, failedAt).size());
}

void nodesTable(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(checker::tableText(demoTable()).size());
}

// Seconds of one run of the checker with `arguments`, its output to the
// null device; a negative value where it could not be run or failed.
double checkerSeconds(const std::vector<std::string>& arguments) {
#if defined(__unix__) && defined(BENCH_CHECKER)
    std::vector<char*> argv{const_cast<char*>(BENCH_CHECKER)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(BENCH_CHECKER, argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
#else
    (void)arguments;
    return -1.0;
#endif
}

// Runs `a` and `b` alternately, the order turned round each pair.
void comparePairs(const char* what, const std::vector<std::string>& a, const std::vector<std::string>& b,
                  int pairs) {
    std::vector<double> as, bs, ratios;
    for (int k = 0; k < pairs; ++k) {
        double first = 0.0, second = 0.0;
        if (k % 2 == 0) {
            first = checkerSeconds(a);
            second = checkerSeconds(b);
        } else {
            second = checkerSeconds(b);
            first = checkerSeconds(a);
        }
        if (first < 0.0 || second < 0.0) {
            std::printf("%s: not measured here\n", what);
            return;
        }
        as.push_back(first);
        bs.push_back(second);
        ratios.push_back(first / second);
    }
    std::printf("%s, %d alternating pairs, medians: %.3f ms against %.3f ms; ratio, median of the pairs: %.2f\n",
                what, pairs, bench::median(as) * 1e3, bench::median(bs) * 1e3, bench::median(ratios));
}

}  // namespace

BENCHMARK(mendTheDemo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(curveEveryYear)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(nodesTable)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const int given = argc > 1 ? std::atoi(argv[1]) : 0;
    const int pairs = given > 0 ? given : 31;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    char directory[] = "/tmp/bench_checker_fix.XXXXXX";
#if defined(__unix__)
    if (::mkdtemp(directory) == nullptr) return 1;
#endif
    const std::string out = std::string(directory) + "/KVR_coeff_00.inp";
    comparePairs("--fix --force -o OUT against a check", {"--fix", "--force", "-o", out, coefficientFile},
                 {coefficientFile}, pairs);
    comparePairs("--table --every 1 against --table", {"--table", "--every", "1", coefficientFile},
                 {"--table", coefficientFile}, pairs);
    std::remove(out.c_str());
#if defined(__unix__)
    ::rmdir(directory);
#endif
}
