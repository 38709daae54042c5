#include "checker/table_precision.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "textio/number_text.h"

namespace checker {
namespace {

// The decimals the report prints: a value judged that needs fewer is rounded.
constexpr int reportDecimals = 9;
// The least magnitude judged.
constexpr double judgedFrom = 0.01;

bool sameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The value written with `digits` significant digits, read back through the
// layer's own conversion.
double withDigits(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
    double back = 0.0;
    return textio::convertNumberText(text, back) == textio::NumberTextStatus::ok ? back : value + 1.0;
}

// The fewest significant digits that give `value` back, up to `most`
// (more than `most` when none does).
int digitsNeeded(double value, int most) {
    for (int digits = 1; digits <= most; ++digits) {
        if (sameDouble(withDigits(value, digits), value)) return digits;
    }
    return most + 1;
}

// The value is the text of a float, as single precision writes it: the
// float nearest to it, written with at most 9 significant digits (its
// shortest text, or printf's %.9g), reads as this double.
bool writtenFromFloat(double value) {
    if (value == 0.0) return true;
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX || std::fabs(value) < FLT_MIN) return false;
    const auto single = static_cast<double>(static_cast<float>(value));
    for (int digits = 1; digits <= 9; ++digits) {
        if (sameDouble(withDigits(single, digits), value)) return true;
    }
    return false;
}

}  // namespace

std::optional<TableRounding> roundingOf(const talvorin::CoefficientTable& table) {
    bool floats = true;
    int most = 0;
    std::size_t judged = 0;
    for (const talvorin::CoefficientSet& node : table.nodes) {
        for (double value : node) {
            if (!(std::fabs(value) >= judgedFrom) || std::isinf(value) || value == std::trunc(value)) continue;
            // Decided: a value with all 9 decimals that is no float's.
            if (!floats && most >= reportDecimals && judged >= talvorin::valuesPerNode) return std::nullopt;
            ++judged;
            floats = floats && writtenFromFloat(value);
            if (most < reportDecimals) {
                // Decimals from significant digits: 0.399267118 has 9 of each, 0.0439907 has 7 decimals of 6 digits.
                const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
                const int digits = digitsNeeded(value, reportDecimals - magnitude - 1);
                most = std::max(most, digits - 1 - magnitude);
            }
        }
    }
    if (judged < talvorin::valuesPerNode) return std::nullopt;
    if (most < reportDecimals) return TableRounding{false, most};
    if (floats) return TableRounding{true, 0};
    return std::nullopt;
}

}  // namespace checker
