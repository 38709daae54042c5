// The text of a fixed-point field beside the C library's "%*.*f", on the
// same random doubles, for the two field kinds of the report.  After the
// runs, one line per field gives both times and their ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "textio/fixed_field.h"

namespace {

// Random doubles of the magnitudes a report holds and around them: a random
// sign, 1 to 10 times a power of ten from 1e-6 to 1e6.
const std::vector<double>& randomValues() {
    static const std::vector<double> values = [] {
        std::mt19937_64 random(12345);
        std::uniform_real_distribution<double> mantissa(1.0, 10.0);
        std::uniform_int_distribution<int> exponent(-6, 6);
        std::vector<double> list(4096);
        for (double& value : list) {
            value = mantissa(random) * std::pow(10.0, exponent(random));
            if (random() & 1) value = -value;
        }
        return list;
    }();
    return values;
}

void renderFixedField(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int decimals = static_cast<int>(state.range(1));
    const std::vector<double>& values = randomValues();
    textio::FieldBuffer buffer{};
    std::size_t k = 0;
    for (auto _ : state) {
        textio::FieldText text = textio::renderFixedField(values[k], width, decimals, buffer);
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(buffer.data());
        k = (k + 1) % values.size();
    }
}

void snprintfFixed(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int decimals = static_cast<int>(state.range(1));
    const std::vector<double>& values = randomValues();
    char buffer[520];
    std::size_t k = 0;
    for (auto _ : state) {
        int length = std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, values[k]);
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(buffer);
        k = (k + 1) % values.size();
    }
}

BENCHMARK(renderFixedField)->Args({12, 9})->Args({24, 9});
BENCHMARK(snprintfFixed)->Args({12, 9})->Args({24, 9});

// Keeps the time of every run by name, to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                nanoseconds[run.benchmark_name()] = run.GetAdjustedCPUTime();
            }
        }
    }
    std::map<std::string, double> nanoseconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    struct Field {
        const char* arguments;
        const char* name;
    };
    for (Field field : {Field{"12/9", "F12.9"}, Field{"24/9", "F24.9"}}) {
        auto ours = reporter.nanoseconds.find(std::string("renderFixedField/") + field.arguments);
        auto theirs = reporter.nanoseconds.find(std::string("snprintfFixed/") + field.arguments);
        if (ours == reporter.nanoseconds.end() || theirs == reporter.nanoseconds.end()) continue;
        std::printf("%s: renderFixedField %.1f ns, snprintf %.1f ns, snprintf / renderFixedField = %.2f\n",
                    field.name, ours->second, theirs->second, theirs->second / ours->second);
    }
    benchmark::Shutdown();
    return 0;
}
