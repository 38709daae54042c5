#include "app/coefficients.h"

#include <cstring>

#include "textio/io_api.h"

namespace talvorin {

void loadCoefficientTable(textio::Runtime& run, int unit, const char* fileName,
                          CoefficientTable& table) {
    textio::openUnit(run, unit, fileName, std::strlen(fileName));
    textio::FreeFormReader& reader = textio::beginFreeFormInput(run, unit);
    for (CoefficientSet& node : table.nodes) {
        for (double& value : node) textio::inputReal(reader, value);
    }
    textio::end(reader);
    textio::closeUnit(run, unit, "", 0);
}

namespace {

// The node at or below the position.  A whole position p from 2 to 380 is
// passed by both p - 1 and p; the last one that passes, p, wins.
double baseNodeFor(double nodePosition) {
    if (nodePosition == 1.0) return 1.0;
    if (nodePosition == static_cast<double>(nodeCount)) return static_cast<double>(nodeCount);
    double baseNode = 0.0;
    for (int n = 1; n <= nodeCount; ++n) {
        const double node = n;
        if (node <= nodePosition && node + 1.0 >= nodePosition) baseNode = node;
    }
    return baseNode;
}

}  // namespace

void interpolateCoefficients(const CoefficientTable& table, double epoch, NodePlace& place,
                             CoefficientSet& set) {
    const double quotient = epoch / yearsPerNode;
    place.nodePosition = textio::checkedSum(quotient, 1.0);
    place.baseNode = baseNodeFor(place.nodePosition);
    const double b = place.baseNode;
    const CoefficientSet& base = table.node(b);
    if (b == static_cast<double>(nodeCount)) {
        set = base;  // the last node: there is nothing beyond it to interpolate towards
        return;
    }
    const CoefficientSet& next = table.node(b + 1.0);
    const double fraction = place.nodePosition - b;
    for (int v = 0; v < valuesPerNode; ++v) {
        const auto i = static_cast<std::size_t>(v);
        const double difference = textio::checkedDifference(next[i], base[i]);
        const double step = textio::checkedProduct(fraction, difference);
        set[i] = textio::checkedSum(step, base[i]);
    }
}

}  // namespace talvorin
