/*
 * Turns a typed step into whole thousandths of a year, then walks the epochs from 0 to 1900 and
 * interpolates a coefficient set at each. One walk only looks for the first epoch whose values are
 * not all finite; another makes the rows and hands them on in parts. Both advance through the same
 * stepping function and compute through the same row function, so they stop at the same epoch.
 */
#include "checker/curve_table.h"

#include <algorithm>
#include <cmath>

#include "checker/table_text.h"
#include "textio/number_text.h"

namespace checker {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

CurveStep curveStepOf(std::string_view years) {
    // (Built by appending: GCC 12's -Wrestrict misjudges a literal + a string
    // when optimising.)
    std::string shown(1, '\'');
    shown.append(years);
    shown += '\'';
    std::string_view text = years;
    // A minus makes a number below 0 (or 0 itself): read on, to say which.
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || negative)) text.remove_prefix(1);
    std::int64_t thousandths = 0;
    int digits = 0;
    // Also marks whether a point was seen, so a second point falls through to the digit test and
    // is refused.
    int decimals = -1;  // none until the point
    for (char c : text) {
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (!isDigit(c)) {
            return {0, "the step " + shown + " is no number of years; write it as 5, 2.5 or 0.1"};
        }
        if (decimals >= 0 && ++decimals > 3) {
            return {0, "the step " + shown + " has more than 3 decimals"};
        }
        ++digits;
        // Past 1900 years the digits need not be followed further.
        if (thousandths <= lastEpochThousandths) thousandths = thousandths * 10 + (c - '0');
    }
    // Catches an empty text, a lone sign and a lone point; ".5" and "5." both pass.
    if (digits == 0) {
        return {0, "the step " + shown + " is no number of years; write it as 5, 2.5 or 0.1"};
    }
    // Pads to three decimals: "2.5" has gathered 25 with one decimal, so two rounds make it 2500.
    // A value already past the limit stays as it is, which is enough to refuse it and cannot
    // overflow.
    for (int d = decimals < 0 ? 0 : decimals; d < 3; ++d) {
        if (thousandths <= lastEpochThousandths) thousandths *= 10;
    }
    if (thousandths == 0 || negative) return {0, "the step " + shown + " is not above 0 years"};
    if (thousandths > lastEpochThousandths) return {0, "the step " + shown + " is over 1900 years"};
    return {thousandths, {}};
}

std::string epochTextOf(std::int64_t thousandths) {
    std::string text = std::to_string(thousandths / thousandthsPerYear);
    std::int64_t fraction = thousandths % thousandthsPerYear;
    if (fraction == 0) return text;
    // Adding 1000 keeps the leading zeros: 50 becomes "1050", then "050", and ends as "05".
    std::string decimals = std::to_string(fraction + thousandthsPerYear).substr(1);  // 3 digits
    while (decimals.back() == '0') decimals.pop_back();
    return text + "." + decimals;
}

// A step of 700 years gives 0, 700, 1400, 1900. The step must be above 0, and 1900 returns itself,
// so callers test for the last epoch before stepping.
std::int64_t nextEpoch(std::int64_t epoch, std::int64_t step) {
    return std::min(epoch + step, lastEpochThousandths);
}

bool curveRow(const talvorin::CoefficientTable& table, const std::string& epochText,
              talvorin::CoefficientSet& set) {
    // The epoch as the program takes it from a typed line.
    double epoch = 0.0;
    textio::convertNumberText(epochText, epoch);
    talvorin::NodePlace place;
    talvorin::interpolateCoefficients(table, epoch, place, set);
    // The checker arms no traps: where the program's arithmetic would stop
    // the run, the values tell it.
    for (double value : set) {
        if (!std::isfinite(value)) return false;
    }
    return true;
}

std::string failingEpoch(const talvorin::CoefficientTable& table, std::int64_t step) {
    talvorin::CoefficientSet set{};
    for (std::int64_t epoch = 0;; epoch = nextEpoch(epoch, step)) {
        std::string epochText = epochTextOf(epoch);
        if (!curveRow(table, epochText, set)) return epochText;
        if (epoch == lastEpochThousandths) return {};
    }
}

bool writeCurve(const talvorin::CoefficientTable& table, std::int64_t step, std::size_t partSize,
                const std::function<bool(std::string_view)>& write) {
    std::string part = tableHeader();
    talvorin::CoefficientSet set{};
    for (std::int64_t epoch = 0;; epoch = nextEpoch(epoch, step)) {
        const std::string epochText = epochTextOf(epoch);
        // Leaves the loop rather than returning, so the rows already gathered are still written
        // below.
        if (!curveRow(table, epochText, set)) break;
        part += tableRow(epochText, set);
        if (part.size() >= partSize) {
            if (!write(part)) return false;
            part.clear();
        }
        if (epoch == lastEpochThousandths) break;
    }
    // Skips an empty last write when the final row has just filled a part.
    return part.empty() || write(part);
}

std::string curveText(const talvorin::CoefficientTable& table, std::int64_t step,
                      std::string& failedAt) {
    // Computes the curve once before the rows are made, and empties the text when no epoch fails.
    failedAt = failingEpoch(table, step);
    std::string text;
    writeCurve(table, step, 1 << 16, [&text](std::string_view part) {
        text += part;
        return true;
    });
    return text;
}

}  // namespace checker
