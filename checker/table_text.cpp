#include "checker/table_text.h"

#include <cstdio>
#include <cstring>

#include "textio/number_text.h"

namespace checker {

std::string shortestText(double value) {
    char text[32];
    for (int digits = 1;; ++digits) {
        const int length = std::snprintf(text, sizeof text, "%.*g", digits, value);
        double back = 0.0;
        const auto status = textio::convertNumberText({text, static_cast<std::size_t>(length)}, back);
        // 17 significant digits always read back to the same double.
        if (digits == 17 || (status == textio::NumberTextStatus::ok &&
                             std::memcmp(&back, &value, sizeof value) == 0)) {
            return {text, static_cast<std::size_t>(length)};
        }
    }
}

std::string tableText(const talvorin::CoefficientTable& table) {
    std::string text = "Time,g00,g10,g11,h11,g20,g21,h21,g22,h22,"
                       "eg00,eg10,eg11,eh11,eg20,eg21,eh21,eg22,eh22\r\n";
    for (std::size_t n = 0; n < table.nodes.size(); ++n) {
        text += std::to_string(n * 5);  // the node's epoch, every 5 years from 0 AD
        for (double value : table.nodes[n]) text += "," + shortestText(value);
        text += "\r\n";
    }
    return text;
}

}  // namespace checker
