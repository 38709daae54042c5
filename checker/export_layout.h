// The layout of an export: how a spreadsheet, a data library or a Fortran
// program wrote the coefficient table, found once from the file's bytes.
// Each way in which the export departs from a clean coefficient file (a
// decimal comma, semicolons, a header row, an epoch column, UTF-16, ...) is
// a cause with its place, said in the exporting tool's terms with what to
// do there.  The same analysis gives the findings their causes and gives
// --fix its clean text: the cells in their order, each with its own digits
// (a decimal comma made a point), 381 lines of 18 values separated by
// blanks.  Where the meaning of the export cannot be known without a guess
// (a workbook, fields run together, an empty cell, a count of values other
// than 6858, commas that both separate and mark decimals), the analysis
// refuses, and says why and what to do.
//
// Pure: bytes in, a result out; nothing of the platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace checker {

enum class CauseKind : std::uint8_t {
    // What --fix mends.
    utf16,            // UTF-16 text, little- or big-endian, with or without its mark
    byteOrderMark,    // UTF-8's mark, EF BB BF, before the first value
    carriageReturns,  // lines that end in a carriage return alone
    unicodeMinus,     // U+2212 where a number needs '-'
    decimalComma,     // a comma as the decimal separator: 0,5 or 1,00E+00
    semicolons,       // semicolons between the values
    quotedNumbers,    // numbers in quotes, with a point as decimal separator
    headerRow,        // a row of names, quoted names, column numbers or R's V1, V2, ...
    titleRow,         // a row of one text above the table
    commentRow,       // a row that begins with '#', as numpy writes a header
    indexColumn,      // a first column 0 to 380 or 1 to 381 (an index, R's row names)
    epochColumn,      // a first column 0, 5, ..., 1900
    emptyColumns,     // columns empty in every row, after the values
    // What --fix refuses.
    workbook,          // a ZIP (.xlsx, .ods), not text
    runTogether,       // two values with nothing between them: 1.000000000-0.399267118
    emptyCell,         // a cell with no value in it
    valueCount,        // a count of values other than 6858
    ambiguousCommas,   // commas both between the values and as decimal separator: 1,5,3
    notANumber,        // a cell that is no number, below the table's first row
    columnOutOfOrder,  // a first column of whole numbers that is no index or epoch in the nodes' order
};

// A place in the export as an editor shows it: lines end in a line feed, a
// carriage return and a line feed, or a carriage return alone; columns
// count bytes from 1 as the checker's other findings do (UTF-16: its characters).
struct LayoutCause {
    CauseKind kind;
    std::size_t line = 1;
    std::size_t column = 1;
    std::string text;    // what the export holds, and what the program makes of it
    std::string advice;  // what to do in the exporting tool
    std::string fixed;   // what --fix does about it ("fixed: ..."); empty where it refuses
};

struct MendResult {
    // Every cause found, in the order of their places; a refusal among them.
    std::vector<LayoutCause> causes;
    // The clean coefficient file, when nothing refused: 381 lines of 18
    // values separated by blanks, each line ended by CR LF, as the demo
    // data are.  Empty when refused.
    std::string text;

    // The cause that stops --fix, or null when the export is mended.
    const LayoutCause* refusal() const;
    bool mended() const { return refusal() == nullptr; }
    // True where the export is a clean coefficient file already.
    bool clean() const { return causes.empty(); }
};

// Whether --fix refuses an export for a cause of this kind.
bool refuses(CauseKind kind);

// The analysis of an export's bytes, whole.  Never throws for any bytes.
MendResult mendExport(std::string_view bytes);

// The causes of an export of which `bytes` may be only the beginning
// (`whole` false): then its last line, perhaps cut, is left out, the count
// of values is not judged and no text is made.
MendResult layoutOf(std::string_view bytes, bool whole);

}  // namespace checker
