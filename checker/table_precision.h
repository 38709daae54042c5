// How the table's values were rounded on their way to the file, judged
// from the doubles the program holds, where the count of decimals in the
// file cannot tell: C's %.6e keeps 7 significant digits, so a value of
// 0.001 still shows 9 decimals while -0.399267118 shows 7; single
// precision writes a float's shortest text, up to 9 digits.  Only values
// of 0.01 and more (whole numbers left out) are judged: of the small ones
// their decimals say nothing of the file's precision.
#pragma once

#include <optional>

#include "app/coefficients.h"

namespace checker {

struct TableRounding {
    bool singlePrecision = false;  // every value judged is a float's, as single precision writes it
    int decimals = 0;              // else the most decimals any value judged needs
};

// The rounding that the values judged show, or none: one of them needs 9
// decimals or more, and one is no float's.  None too where fewer than a
// node's worth are judged.
std::optional<TableRounding> roundingOf(const talvorin::CoefficientTable& table);

}  // namespace checker
