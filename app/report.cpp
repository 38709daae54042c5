/*
 * Turns an epoch and a coefficient set into the records of the report. The format texts are joined
 * at compile time into one character array, and a Format value finds its text there through a
 * table of starting offsets. Formatted records go through writeEdited, which begins a record,
 * hands over the values in order and ends it; empty records take the free-form route instead. The
 * four public functions hold no state and do not check their order, so the caller must call them
 * in the order of the report, on a unit already open.
 */
#include "app/report.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "textio/io_api.h"

namespace talvorin {
namespace {

// The report's formats, in the order they are used.
enum Format {
    // Each enumerator is an index into formatTexts and into the offsets, so a new format takes the
    // same position in both lists, before formatCount.
    title1, title2, blankLine, timeLine, errorsNote, normalisedNote, columnHeading,
    rowWithoutH, rowWithH, reference1, reference2, reference3, reference4, reference5,
    formatCount,
};

constexpr std::array<std::string_view, formatCount> formatTexts = {
    "('      TALVORIN-7 Regional Archaeomagnetic Model')",
    "('         for Europe for the last 2000 years')",
    "(' ')",
    "('Time: ',1F7.1,'AD')",
    "('                            *Errors at 95% of confidence')",
    "('                **All coefficients are normalized to g00')",
    "('   k    m          gkm         hkm        egkm        ehkm')",
    "(2F5.0,1F12.9,2F24.9)",
    "(2F5.0,4F12.9)",
    "('Reference: KVR Working Group of the Talvorin Observatory,')",
    "('Geomagnetic Section, 2026. TALVORIN-7: a new')",
    "('regional archaeomagnetic model for Europe for the')",
    "('last 2000 years. Submitted to the Journal of')",
    "('Regional Geomagnetic Modelling.')",
};

// The formats are stored one behind another with no zero byte between them
// and a single one after the last: a format is given by where it begins and
// the length -1, and is read up to its own closing parenthesis.
constexpr std::size_t storedLength = [] {
    // Starts at 1 to leave room for the final zero byte.
    std::size_t length = 1;
    for (std::string_view text : formatTexts) length += text.size();
    return length;
}();

struct StoredFormats {
    std::array<char, storedLength> text{};
    std::array<std::size_t, formatCount> start{};
};

constexpr StoredFormats storedFormats = [] {
    StoredFormats stored;
    std::size_t at = 0;
    for (std::size_t k = 0; k < formatTexts.size(); ++k) {
        // The offset is noted before the text is copied: title1 begins at 0 and is 51 characters
        // long, so title2 begins at 51.
        stored.start[k] = at;
        for (char c : formatTexts[k]) stored.text[at++] = c;
    }
    stored.text[at] = '\0';
    return stored;
}();

const char* format(Format which) {
    return storedFormats.text.data() + storedFormats.start[static_cast<std::size_t>(which)];
}

template <std::size_t N>
void writeEdited(const ReportWriter& report, Format which, const std::array<double, N>& values) {
    textio::EditedOutput& record = textio::beginEditedOutput(report.run, report.unit, format(which), -1);
    for (double value : values) textio::outputReal(record, value);
    textio::end(record);
}

void writeLiteral(const ReportWriter& report, Format which) {
    // With no values the loop in writeEdited does nothing, and the record consists of the format's
    // quoted text alone.
    writeEdited(report, which, std::array<double, 0>{});
}

void writeEmptyRecord(const ReportWriter& report) {
    // Unlike blankLine, whose format holds a quoted blank, this passes no text at all, so the two
    // are not interchangeable.
    textio::writeFreeFormText(report.run, report.unit, nullptr, 0);
}

// A row of degree k and order 0: g and its error, which stands under "egkm".
void writeRowWithoutH(const ReportWriter& report, double k, double g, double eg) {
    // The four values use 2F5.0, F12.9 and the first F24.9, which ends at column 5 + 5 + 12 + 24 =
    // 46, just where the third F12.9 of rowWithH ends.
    writeEdited(report, rowWithoutH, std::array<double, 4>{k, 0.0, g, -eg});
}

void writeRowWithH(const ReportWriter& report, double k, double m, double g, double h, double eg,
                   double eh) {
    writeEdited(report, rowWithH, std::array<double, 6>{k, m, g, h, -eg, -eh});
}

}  // namespace

void writeReportTitle(const ReportWriter& report) {
    writeLiteral(report, title1);
    writeLiteral(report, title2);
    writeLiteral(report, blankLine);
}

void writeReportHeadings(const ReportWriter& report, double epoch) {
    writeEdited(report, timeLine, std::array<double, 1>{epoch});
    writeEmptyRecord(report);
    writeLiteral(report, errorsNote);
    writeEmptyRecord(report);
    writeLiteral(report, normalisedNote);
    writeEmptyRecord(report);
    writeLiteral(report, columnHeading);
}

// Every error goes into its column with its sign reversed.
void writeReportRows(const ReportWriter& report, const CoefficientSet& set) {
    // The six rows use each of the 18 values once: three rows with two values and three with four.
    writeRowWithoutH(report, 0.0, set[g00], set[eg00]);
    writeRowWithoutH(report, 1.0, set[g10], set[eg10]);
    writeRowWithH(report, 1.0, 1.0, set[g11], set[h11], set[eg11], set[eh11]);
    writeRowWithoutH(report, 2.0, set[g20], set[eg20]);
    writeRowWithH(report, 2.0, 1.0, set[g21], set[h21], set[eg21], set[eh21]);
    writeRowWithH(report, 2.0, 2.0, set[g22], set[h22], set[eg22], set[eh22]);
}

void writeReportReference(const ReportWriter& report) {
    writeLiteral(report, blankLine);
    writeLiteral(report, reference1);
    writeLiteral(report, reference2);
    writeLiteral(report, reference3);
    writeLiteral(report, reference4);
    writeLiteral(report, reference5);
}

}  // namespace talvorin
