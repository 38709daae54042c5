// The table as the program holds it after the read, for a spreadsheet: a
// header line naming the columns as the report does, then one line a node,
// its epoch and its 18 values separated by commas, CR LF after each line.
#pragma once

#include <string>
#include <string_view>

#include "app/coefficients.h"

namespace checker {

// The shortest text that reads back through the layer's own conversion to
// the same double, its sign included.
std::string shortestText(double value);

// The header line, naming the columns as the report does, and one row: an
// epoch's text and its 18 values, each line ended by CR LF.
std::string tableHeader();
std::string tableRow(std::string_view epochText, const talvorin::CoefficientSet& set);

std::string tableText(const talvorin::CoefficientTable& table);

}  // namespace checker
