// The exact conversion of number texts alone (convertNumberTextExactly, the
// fast path passed over) beside the C++ library's std::from_chars, on the
// same texts, each set in turn: 17-digit texts of random doubles, random
// 24-digit texts over the range, and the hardest: the halfway point between
// a random double and the next, to 24 digits.  Prints the Google Benchmark
// figures of each, then runs whole passes of the two alternately over each
// set and prints the median of their pair-by-pair ratio.
//
//   bench_number_text [PAIRS] [benchmark flags]     (31 pairs unless given)
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/median.h"
#include "textio/number_text.h"

namespace {

constexpr int textCount = 4096;

using Texts = std::vector<std::string>;

double randomDouble(std::mt19937_64& random) {
    for (;;) {
        const double value = std::bit_cast<double>(random() & 0x7FFFFFFFFFFFFFFF);
        if (std::isfinite(value) && value != 0.0) return value;
    }
}

std::string printed(const char* format, auto value) {
    char text[64];
    const int length = std::snprintf(text, sizeof text, format, value);
    return {text, static_cast<std::size_t>(length)};
}

Texts roundTripTexts() {
    std::mt19937_64 random(17);
    Texts texts;
    for (int k = 0; k < textCount; ++k) texts.push_back(printed("%.16e", randomDouble(random)));
    return texts;
}

Texts longTexts() {
    std::mt19937_64 random(24);
    Texts texts;
    for (int k = 0; k < textCount; ++k) {
        std::string text(1, static_cast<char>('1' + random() % 9));
        for (int d = 1; d < 24; ++d) text += static_cast<char>('0' + random() % 10);
        texts.push_back(text + "e" + std::to_string(static_cast<int>(random() % 600) - 320));
    }
    return texts;
}

// A double and the next differ in their 53rd bit: the mean of the two is
// exact in the 64 bits of long double's significand, and printed to 24
// digits it stays within 10^-23 of the halfway point.
Texts halfwayTexts() {
    std::mt19937_64 random(2);
    Texts texts;
    while (texts.size() < textCount) {
        const double value = randomDouble(random);
        if (value < 1e-300 || value > 1e300) continue;  // normal doubles, the next one finite
        const long double halfway =
            (static_cast<long double>(value) + std::nextafter(value, INFINITY)) / 2;
        texts.push_back(printed("%.23Le", halfway));
    }
    return texts;
}

const Texts& textSet(int set) {
    static const Texts sets[] = {roundTripTexts(), longTexts(), halfwayTexts()};
    return sets[set];
}

const char* const setNames[] = {"17-digit texts", "24-digit texts", "halfway texts"};

double passExactly(const Texts& texts) {
    double sum = 0.0;
    for (const std::string& text : texts) {
        double value = 0.0;
        textio::convertNumberTextExactly(text, value);
        sum += value;
    }
    return sum;
}

double passLibrary(const Texts& texts) {
    double sum = 0.0;
    for (const std::string& text : texts) {
        double value = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        sum += value;
    }
    return sum;
}

void setCounters(benchmark::State& state) {
    state.counters["ns/text"] = benchmark::Counter(
        static_cast<double>(state.iterations() * textCount),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void exactConversion(benchmark::State& state) {
    const Texts& texts = textSet(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(passExactly(texts));
    state.SetLabel(setNames[state.range(0)]);
    setCounters(state);
}

void libraryConversion(benchmark::State& state) {
    const Texts& texts = textSet(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(passLibrary(texts));
    state.SetLabel(setNames[state.range(0)]);
    setCounters(state);
}

double secondsOf(double (*pass)(const Texts&), const Texts& texts, double& sum) {
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < 20; ++k) sum = pass(texts);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The two passes over one set alternately, the exact conversion first in
// even pairs and second in odd ones; both must give the same sum, every
// value being the nearest double.
int comparePairs(int set, int pairs) {
    const Texts& texts = textSet(set);
    std::vector<double> ratios;
    std::vector<double> exactTimes;
    std::vector<double> libraryTimes;
    for (int k = 0; k < pairs; ++k) {
        double exactSum = 0.0;
        double librarySum = 0.0;
        double exact = 0.0;
        double library = 0.0;
        if (k % 2 == 0) {
            exact = secondsOf(passExactly, texts, exactSum);
            library = secondsOf(passLibrary, texts, librarySum);
        } else {
            library = secondsOf(passLibrary, texts, librarySum);
            exact = secondsOf(passExactly, texts, exactSum);
        }
        if (std::bit_cast<std::uint64_t>(exactSum) != std::bit_cast<std::uint64_t>(librarySum)) {
            std::printf("%s: the conversions disagree: sums %.17g and %.17g\n", setNames[set],
                        exactSum, librarySum);
            return 1;
        }
        ratios.push_back(exact / library);
        exactTimes.push_back(exact);
        libraryTimes.push_back(library);
    }
    const double perText = 1e9 / (20.0 * textCount);
    std::printf("%s, %d alternating pairs, medians: exact %.1f ns/text, from_chars %.1f ns/text, "
                "ratio exact / from_chars, median of the pairs: %.3f\n",
                setNames[set], pairs, bench::median(exactTimes) * perText,
                bench::median(libraryTimes) * perText, bench::median(ratios));
    return 0;
}

}  // namespace

BENCHMARK(exactConversion)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(libraryConversion)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const int given = argc > 1 ? std::atoi(argv[1]) : 0;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    int status = 0;
    for (int set = 0; set < 3; ++set) status |= comparePairs(set, given > 0 ? given : 31);
    return status;
}
