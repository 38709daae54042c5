/*
 * Writes the coefficient table as comma-separated text whose values are meant to read back bit for
 * bit. tableText puts the header first, then one row a node, and each row gets its values from
 * shortestText. That tries growing digit counts and checks each candidate through the number
 * conversion before it is chosen.
 */
#include "checker/table_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "textio/number_text.h"

namespace checker {

namespace {

// The bytes are compared, since == would take -0 for 0 and lose the sign.
bool readsBack(const std::string& text, double value) {
    double back = 0.0;
    return textio::convertNumberText(text, back) == textio::NumberTextStatus::ok &&
           std::memcmp(&back, &value, sizeof value) == 0;
}

// printf's %g with its exponent cut to the digits it needs: 1.5e+03 is 1.5e3.
std::string withShortExponent(std::string text) {
    const std::size_t e = text.find('e');
    if (e == std::string::npos) return text;
    std::size_t digits = e + 1;
    const bool negative = text[digits] == '-';
    if (text[digits] == '+' || negative) ++digits;
    while (digits + 1 < text.size() && text[digits] == '0') ++digits;
    // The minus is put back because the digits begin after the sign: 1e-07 gives 1e-7. The last
    // digit always stays, so 1e+00 gives 1e0.
    return text.substr(0, e + 1) + (negative ? "-" : "") + text.substr(digits);
}

std::string printed(const char* format, int precision, double value) {
    char text[400];
    const int length = std::snprintf(text, sizeof text, format, precision, value);
    return {text, static_cast<std::size_t>(length)};
}

}  // namespace

std::string shortestText(double value) {
    // The fewest significant digits that read back, in whichever of the
    // plain and the exponent form is shorter (17 digits always read back).
    for (int digits = 1; digits <= 17; ++digits) {
        const std::string exponentForm = withShortExponent(printed("%.*e", digits - 1, value));
        if (!readsBack(exponentForm, value)) continue;
        const int exponent = value == 0.0 ? 0 : std::stoi(exponentForm.substr(exponentForm.find('e') + 1));
        // For 0.25, two digits give 2.5e-1, so decimals is 2 - 1 + 1 = 2 and the plain 0.25 wins;
        // for 100000, 1e5 is shorter than the plain form and is returned.
        const int decimals = std::max(0, digits - 1 - exponent);
        if (exponent < 25 && decimals < 25) {
            const std::string plain = printed("%.*f", decimals, value);
            if (plain.size() <= exponentForm.size() && readsBack(plain, value)) return plain;
        }
        return exponentForm;
    }
    return withShortExponent(printed("%.*e", 16, value));
}

std::string tableHeader() {
    std::string text = "Time";
    for (std::string_view name : talvorin::valueNames) {
        text += ',';
        text += name;
    }
    return text + "\r\n";
}

std::string tableRow(std::string_view epochText, const talvorin::CoefficientSet& set) {
    std::string text(epochText);
    for (double value : set) {
        text += ',';
        text += shortestText(value);
    }
    return text + "\r\n";
}

std::string tableText(const talvorin::CoefficientTable& table) {
    std::string text = tableHeader();
    for (std::size_t n = 0; n < table.nodes.size(); ++n) {
        // Nodes are numbered from 1 for nodeEpoch, hence n + 1; the integer cast keeps decimals
        // out of the epoch's text.
        text += tableRow(std::to_string(static_cast<long long>(talvorin::nodeEpoch(static_cast<int>(n) + 1))),
                         table.nodes[n]);
    }
    return text;
}

}  // namespace checker
