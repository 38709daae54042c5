// A whole curve in the --table layout: the set that the program computes at
// each epoch 0, YEARS, 2 YEARS, ... and at 1900 AD last, one row an epoch.
// The step is held in thousandths of a year, so that every epoch is worked
// out exactly in decimal before it is converted as a typed epoch is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/coefficients.h"

namespace checker {

// The epochs run from 0 to 1900 AD, in thousandths of a year.
inline constexpr std::int64_t thousandthsPerYear = 1000;
inline constexpr std::int64_t lastEpochThousandths = 1900 * thousandthsPerYear;

// The step that YEARS gives, in thousandths of a year, or what is wrong
// with it: a decimal number above 0 and at most 1900, with at most 3 decimals.
struct CurveStep {
    std::int64_t thousandths = 0;
    std::string problem;  // empty for a step that can be used
};
CurveStep curveStepOf(std::string_view years);

// The epoch's shortest decimal text: 1234500 thousandths is "1234.5".
std::string epochTextOf(std::int64_t thousandths);

// The epochs of the curve are 0, step, 2 step, ... below 1900, then 1900:
// this is the one after `epoch`, which is never held in a list (at the
// finest step there are 1.9 million).
std::int64_t nextEpoch(std::int64_t epoch, std::int64_t step);

// One row of the curve: the epoch's text, and the set the program computes
// for the epoch that the text converts to.  False, with nothing in `set`,
// where an interpolated value would not be finite: the program would stop
// there with its arithmetic failure.
bool curveRow(const talvorin::CoefficientTable& table, const std::string& epochText,
              talvorin::CoefficientSet& set);

// The text of the first epoch at which the program would stop, or empty
// where it computes the whole curve.
std::string failingEpoch(const talvorin::CoefficientTable& table, std::int64_t step);

// The header line and one line an epoch, as tableText writes the nodes,
// handed to `write` in parts of about `partSize` bytes as they are made, so
// that a curve of any step is never held whole; the rows stop before an
// epoch at which the program would stop.  False where `write` refused a
// part: nothing more is made.
bool writeCurve(const talvorin::CoefficientTable& table, std::int64_t step, std::size_t partSize,
                const std::function<bool(std::string_view)>& write);

// The whole curve as one text; `failedAt` is the text of the first epoch at
// which the program would stop, when there is one (the rows before it are
// the text's).
std::string curveText(const talvorin::CoefficientTable& table, std::int64_t step,
                      std::string& failedAt);

}  // namespace checker
