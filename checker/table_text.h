// The table as the program holds it after the read, for a spreadsheet: a
// header line naming the columns as the report does, then one line a node,
// its epoch and its 18 values separated by commas, CR LF after each line.
#pragma once

#include <string>

#include "app/coefficients.h"

namespace checker {

// The shortest text that reads back through the layer's own conversion to
// the same double, its sign included.
std::string shortestText(double value);

std::string tableText(const talvorin::CoefficientTable& table);

}  // namespace checker
