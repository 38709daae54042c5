// The model: the table of Gauss coefficients and their errors at 381 time
// nodes, and its linear interpolation to one epoch.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace textio {
class Runtime;
}  // namespace textio

namespace talvorin {

inline constexpr int nodeCount = 381;          // one node every 5 years, 0 to 1900 AD
inline constexpr int valuesPerNode = 18;       // 9 coefficients, then their 9 errors
inline constexpr double yearsPerNode = 5.0;

// The values of a node and of a set, in the order of the coefficient file.
enum Value {
    g00, g10, g11, h11, g20, g21, h21, g22, h22,
    eg00, eg10, eg11, eh11, eg20, eg21, eh21, eg22, eh22,
};

// Each value's name as the report's headings and the file's users write
// it, in the order of Value.
inline constexpr std::array<std::string_view, valuesPerNode> valueNames = {
    "g00",  "g10",  "g11",  "h11",  "g20",  "g21",  "h21",  "g22",  "h22",
    "eg00", "eg10", "eg11", "eh11", "eg20", "eg21", "eh21", "eg22", "eh22",
};

// The epoch of node n (1 to 381), in years AD.
constexpr double nodeEpoch(int n) { return yearsPerNode * (n - 1); }

using CoefficientSet = std::array<double, valuesPerNode>;

// Node n (1 to 381) is nodes[n - 1], the model at 5 (n - 1) AD.
struct CoefficientTable {
    std::array<CoefficientSet, nodeCount> nodes;
    const CoefficientSet& node(double n) const { return nodes[static_cast<std::size_t>(n) - 1]; }
};

// The epoch's place on the node axis and the node at or below it.
struct NodePlace {
    double nodePosition = 0.0;
    double baseNode = 0.0;
};

// Reads the 6858 values of the file on `unit`, node after node, by one
// free-form input statement; a value the file leaves out keeps its 0.
void loadCoefficientTable(textio::Runtime& run, int unit, const char* fileName,
                          CoefficientTable& table);

// The set for `epoch` (0 to 1900), interpolated linearly between the nodes
// that enclose it, each operation rounded to double on its own.
void interpolateCoefficients(const CoefficientTable& table, double epoch, NodePlace& place,
                             CoefficientSet& set);

}  // namespace talvorin
