#include "checker/export_layout.h"

#include <algorithm>
#include <optional>

#include "app/coefficients.h"
#include "textio/number_text.h"

namespace checker {
namespace {

constexpr std::size_t nodeCount = talvorin::nodeCount;
constexpr std::size_t valuesPerNode = talvorin::valuesPerNode;
constexpr std::size_t tableValues = nodeCount * valuesPerNode;
constexpr int yearsPerNode = static_cast<int>(talvorin::yearsPerNode);
constexpr std::string_view unicodeMinus = "\xE2\x88\x92";

constexpr std::string_view pointAdvice =
    "export with a point as the decimal separator and all 9 decimals: in Calc, a locale with a "
    "point (Tools > Options > Language Settings > Languages, or the language of the import); in "
    "Gnumeric, run it in such a locale (LC_ALL=C ssconvert); in pandas, to_csv(index=False, "
    "header=False); in R, write.table(x, row.names=FALSE, col.names=FALSE); in numpy, "
    "savetxt(fname, x, fmt='%.9f')";

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isQuote(char c) { return c == '"' || c == '\''; }

// ---- The text: UTF-16 decoded, a byte-order mark dropped. ----

struct Decoded {
    std::string text;
    bool utf16 = false;
    bool bigEndian = false;
    bool utf16Mark = false;
    bool utf8Mark = false;
};

void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

unsigned byteAt(std::string_view bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

// Text without a mark is taken for UTF-16 when most of its first code
// units hold a zero byte on the same side and none on the other: digits,
// signs and separators are all below 0x100.
std::optional<bool> utf16WithoutMark(std::string_view bytes) {
    const std::size_t units = std::min<std::size_t>(bytes.size() / 2, 256);
    if (units < 2) return std::nullopt;
    std::size_t lowZero = 0, highZero = 0;
    for (std::size_t i = 0; i < units; ++i) {
        lowZero += bytes[2 * i] == '\0';
        highZero += bytes[2 * i + 1] == '\0';
    }
    if (highZero * 10 >= units * 9 && lowZero == 0) return false;  // little-endian
    if (lowZero * 10 >= units * 9 && highZero == 0) return true;   // big-endian
    return std::nullopt;
}

Decoded decode(std::string_view bytes) {
    Decoded decoded;
    std::size_t from = 0;
    if (bytes.size() >= 2 && byteAt(bytes, 0) == 0xFF && byteAt(bytes, 1) == 0xFE) {
        decoded.utf16 = decoded.utf16Mark = true;
        from = 2;
    } else if (bytes.size() >= 2 && byteAt(bytes, 0) == 0xFE && byteAt(bytes, 1) == 0xFF) {
        decoded.utf16 = decoded.utf16Mark = decoded.bigEndian = true;
        from = 2;
    } else if (const std::optional<bool> big = utf16WithoutMark(bytes)) {
        decoded.utf16 = true;
        decoded.bigEndian = *big;
    }
    if (!decoded.utf16) {
        decoded.utf8Mark = bytes.substr(0, 3) == "\xEF\xBB\xBF";
        decoded.text = std::string(bytes.substr(decoded.utf8Mark ? 3 : 0));
        return decoded;
    }
    auto unit = [&](std::size_t i) -> std::uint32_t {
        const unsigned a = byteAt(bytes, i), b = byteAt(bytes, i + 1);
        return decoded.bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    decoded.text.reserve(bytes.size() / 2);
    for (std::size_t i = from; i + 1 < bytes.size(); i += 2) {
        std::uint32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        appendUtf8(decoded.text, c);
    }
    return decoded;
}

// ---- Lines and cells. ----

struct Line {
    std::size_t number;  // from 1
    std::string_view text;
    bool crLf = false;   // ended by CR LF
};

constexpr std::string_view tableHeader =
    "Time,g00,g10,g11,h11,g20,g21,h21,g22,h22,eg00,eg10,eg11,eh11,eg20,eg21,eh21,eg22,eh22";

enum class Separator { blanks, tabs, semicolons, commas };

struct Cell {
    std::string text;  // without its quotes
    std::size_t column = 1;
    bool quoted = false;
};

// The lines of the text, each ended by a line feed, a carriage return and a
// line feed, or a carriage return alone; where the first lone carriage
// return stands, if any.
std::vector<Line> linesOf(std::string_view text, std::optional<std::pair<std::size_t, std::size_t>>& loneCr) {
    std::vector<Line> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back({lines.size() + 1, text.substr(start, i - start)});
        if (i == text.size()) break;
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                lines.back().crLf = true;
                ++i;
            } else if (!loneCr) {
                loneCr = std::make_pair(lines.size(), i - start + 1);
            }
        }
        start = i + 1;
    }
    if (!lines.empty() && lines.back().text.empty()) lines.pop_back();  // after the last line end
    return lines;
}

char separatorChar(Separator separator) {
    switch (separator) {
    case Separator::tabs: return '\t';
    case Separator::semicolons: return ';';
    case Separator::commas: return ',';
    case Separator::blanks: break;
    }
    return ' ';
}

// A quoted cell from its opening quote at `i`: a doubled quote stands for
// one.  Leaves `i` after the closing quote.
std::string quotedText(std::string_view line, std::size_t& i) {
    const char quote = line[i++];
    std::string text;
    while (i < line.size()) {
        if (line[i] == quote) {
            if (i + 1 < line.size() && line[i + 1] == quote) {
                text += quote;
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        text += line[i++];
    }
    return text;
}

// The cells of a line: between blanks and tabs, or between one separator
// character with blanks around it; quotes bound a cell.
std::vector<Cell> cellsOf(std::string_view line, Separator separator) {
    std::vector<Cell> cells;
    const bool spaced = separator == Separator::blanks;
    const char between = spaced ? '\0' : separatorChar(separator);
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < line.size() && isBlank(line[i]) && line[i] != between) ++i;
    };
    for (;;) {
        skipBlanks();
        if (spaced && i == line.size()) break;
        Cell cell;
        cell.column = i + 1;
        if (i < line.size() && isQuote(line[i])) {
            cell.quoted = true;
            cell.text = quotedText(line, i);
        }
        // The rest up to the separator (text after a closing quote joins the cell).
        const std::size_t from = i;
        while (i < line.size() && (spaced ? !isBlank(line[i]) : line[i] != between)) ++i;
        std::string_view rest = line.substr(from, i - from);
        while (!spaced && !rest.empty() && isBlank(rest.back())) rest.remove_suffix(1);
        if (cell.quoted && !rest.empty()) cell.quoted = false;  // "1"2: no cell in quotes
        cell.text += rest;
        cells.push_back(std::move(cell));
        if (spaced) continue;
        if (i == line.size()) break;
        ++i;  // the separator
    }
    return cells;
}

// Where `c` first stands outside quotes in `line` (npos for nowhere).
std::size_t outsideQuotes(std::string_view line, char c) {
    char quote = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (quote != 0) {
            if (line[i] == quote) quote = 0;
        } else if (isQuote(line[i]) && (i == 0 || !isDigit(line[i - 1]))) {
            quote = line[i];
        } else if (line[i] == c) {
            return i;
        }
    }
    return std::string_view::npos;
}

// ---- Number texts. ----

// A number as the layer's conversion takes it (too large included: that is
// still a number, and the conversion names it).
bool isNumber(std::string_view text) {
    double value = 0.0;
    return !text.empty() && textio::convertNumberText(text, value) != textio::NumberTextStatus::notANumber;
}

bool digitsOnly(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

// [+-]digits,digits with an optional exponent: 0,5 -0,399267118 1,00E+00.
bool isCommaNumber(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos) {
        return false;
    }
    if (text.find('.') != std::string_view::npos) return false;
    std::string point(text);
    point[comma] = '.';
    // A digit on both sides: "1," and ",5" are a comma between cells.
    const bool digitsBeside = comma > 0 && isDigit(text[comma - 1]) && comma + 1 < text.size() &&
                              isDigit(text[comma + 1]);
    return digitsBeside && isNumber(point);
}

// A whole number, as an index or an epoch is written: 5, "5", 5.0.
std::optional<long> wholeNumber(std::string_view text) {
    std::string_view digits = text;
    const std::size_t point = digits.find_first_of(".,");
    if (point != std::string_view::npos) {
        const std::string_view fraction = digits.substr(point + 1);
        if (!std::all_of(fraction.begin(), fraction.end(), [](char c) { return c == '0'; })) {
            return std::nullopt;
        }
        digits = digits.substr(0, point);
    }
    if (!digitsOnly(digits) || digits.size() > 6) return std::nullopt;
    long value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

// ---- The analysis. ----

struct Row {
    std::size_t line;
    std::vector<Cell> cells;
};

class Analysis {
public:
    Analysis(std::string_view bytes, bool whole) : bytes_(bytes), whole_(whole) {}
    MendResult run();

private:
    void add(CauseKind kind, std::size_t line, std::size_t column, std::string text,
             std::string advice, std::string fixed = {}) {
        if (std::any_of(result_.causes.begin(), result_.causes.end(),
                        [kind](const LayoutCause& c) { return c.kind == kind; })) {
            return;  // each cause once, at its first place
        }
        if (line == 1) column += columnShift_;
        result_.causes.push_back({kind, line, column, std::move(text), std::move(advice),
                                  fixed.empty() ? std::string() : "fixed: " + fixed});
    }
    bool refused() const { return result_.refusal() != nullptr; }

    bool findWorkbook();
    std::vector<Line> textLines(Decoded& decoded);
    void findRows(const std::vector<Line>& lines);
    void findSemicolons(const std::vector<Line>& lines);
    void countValues();
    void findEncoding(const Decoded& decoded);
    Separator findSeparator(const std::vector<Line>& lines) const;
    void findMinus(const std::vector<Line>& lines);
    bool headerRow(const Line& line, const std::vector<Cell>& cells, std::size_t dataCells,
                   const std::vector<Cell>* below);
    void dropEmptyColumns();
    void dropFirstColumns();
    bool ambiguousCommas();
    void findDecimalCommas();
    void takeValues();

    std::string_view bytes_;
    bool whole_;
    MendResult result_;
    Separator separator_ = Separator::blanks;
    std::size_t columnShift_ = 0;  // a byte-order mark's bytes on line 1
    std::vector<Row> rows_;
    bool decimalComma_ = false;
    std::vector<std::string> values_;
};

void Analysis::findEncoding(const Decoded& decoded) {
    if (decoded.utf16) {
        const std::string order = decoded.bigEndian ? "big-endian" : "little-endian";
        const std::string mark = decoded.utf16Mark ? "with" : "without";
        add(CauseKind::utf16, 1, 1,
            "the file is UTF-16 text (" + order + ", " + mark +
                " a byte-order mark), as \"Unicode text\" is saved: the program reads bytes, and "
                "every other byte is a zero",
            "save it as plain text, ASCII or UTF-8 (in Calc: Text CSV with the character set "
            "\"Unicode (UTF-8)\" or \"Western Europe\")",
            "decoded from UTF-16 (" + order + ")");
    }
    if (decoded.utf8Mark) {
        add(CauseKind::byteOrderMark, 1, 1,
            "the file begins with a byte-order mark (bytes EF BB BF), which the program reads as "
            "part of the first value",
            "save it as UTF-8 without a byte-order mark, or as ASCII", "the byte-order mark dropped");
        columnShift_ = 3;
    }
}

// The separator that most lines hold outside quotes: tabs, then
// semicolons, then commas, unless commas stand only inside numbers that
// blanks separate (a decimal comma); otherwise blanks.
Separator Analysis::findSeparator(const std::vector<Line>& lines) const {
    std::size_t filled = 0, tabs = 0, semicolons = 0, commas = 0;
    for (const Line& line : lines) {
        if (std::all_of(line.text.begin(), line.text.end(), isBlank) || line.text[0] == '#') continue;
        ++filled;
        tabs += outsideQuotes(line.text, '\t') != std::string_view::npos;
        semicolons += outsideQuotes(line.text, ';') != std::string_view::npos;
        commas += outsideQuotes(line.text, ',') != std::string_view::npos;
    }
    if (tabs * 2 > filled) return Separator::tabs;
    if (semicolons * 2 > filled) return Separator::semicolons;
    if (commas * 2 <= filled) return Separator::blanks;
    // Blanks between numbers with a decimal comma: every cell between blanks
    // of a line of numbers is a number, with a comma or without one.
    std::size_t numberLines = 0;
    for (const Line& line : lines) {
        const std::vector<Cell> cells = cellsOf(line.text, Separator::blanks);
        const bool numbers = !cells.empty() && std::all_of(cells.begin(), cells.end(), [](const Cell& c) {
            return isCommaNumber(c.text) || isNumber(c.text);
        });
        const bool comma = std::any_of(cells.begin(), cells.end(),
                                       [](const Cell& c) { return isCommaNumber(c.text); });
        if (numbers && comma) ++numberLines;
        if (!numbers && !cells.empty() && std::any_of(cells.begin(), cells.end(), [](const Cell& c) {
                return c.text.find(',') != std::string::npos && !isCommaNumber(c.text);
            })) {
            return Separator::commas;  // "1.5,2" or "1,5,3": a comma between cells
        }
    }
    return numberLines > 0 ? Separator::blanks : Separator::commas;
}

void Analysis::findMinus(const std::vector<Line>& lines) {
    for (const Line& line : lines) {
        const std::size_t at = line.text.find(unicodeMinus);
        if (at == std::string_view::npos) continue;
        add(CauseKind::unicodeMinus, line.number, at + 1,
            "a minus sign U+2212 ('\xE2\x88\x92'), where a number needs the hyphen-minus '-': the "
            "program reads it as three bytes of text",
            "format the cells as plain numbers, or save as ASCII, so that the minus is '-'",
            "each minus sign U+2212 made '-'");
        return;
    }
}

// 0, 1, 2, ... or 1, 2, 3, ...: at least ten whole numbers, each one more
// than the one before.
bool countsUp(const std::vector<const Cell*>& filled) {
    if (filled.size() < 10) return false;
    const std::optional<long> first = wholeNumber(filled.front()->text);
    if (!first || *first > 1) return false;
    for (std::size_t i = 0; i < filled.size(); ++i) {
        const std::optional<long> n = wholeNumber(filled[i]->text);
        if (!n || *n != *first + static_cast<long>(i)) return false;
    }
    return true;
}

std::vector<const Cell*> filledCells(const std::vector<Cell>& cells) {
    std::vector<const Cell*> filled;
    for (const Cell& cell : cells) {
        if (!cell.text.empty()) filled.push_back(&cell);
    }
    return filled;
}

// A row above the table's first numbers: names (quoted or not), R's V1,
// V2, ..., column numbers 0 to 17 (pandas) above a row that does not count
// up, the checker's own --table header, or a title of one text.  False for
// a row of the table.
bool Analysis::headerRow(const Line& line, const std::vector<Cell>& cells, std::size_t dataCells,
                         const std::vector<Cell>* below) {
    const std::vector<const Cell*> filled = filledCells(cells);
    if (filled.empty()) return false;
    const auto number = [](const Cell* c) { return isNumber(c->text) || isCommaNumber(c->text); };
    const std::size_t numbers = static_cast<std::size_t>(std::count_if(filled.begin(), filled.end(), number));
    if (numbers == filled.size()) {
        // Column numbers, as many as the table's columns, above a row that
        // does not count up too.
        if (!countsUp(filled) || filled.size() + 1 < dataCells) return false;
        if (below != nullptr && countsUp(filledCells(*below))) return false;
        add(CauseKind::headerRow, line.number, 1,
            "a header row of column numbers (" + filled.front()->text + ", " + filled[1]->text +
                ", ..., " + filled.back()->text +
                "), as pandas writes by default: the program reads them as the first node's "
                "values, and every node after it is read 5 years late",
            "leave the header out: in pandas, to_csv(index=False, header=False)",
            "the header row dropped");
        return true;
    }
    // A title: one text, or a text first with a few numbers beside it.
    if (number(filled.front())) return false;
    const bool few = filled.size() * 2 < std::max<std::size_t>(dataCells, 2);
    if (filled.size() == 1 || (few && numbers > 0)) {
        add(CauseKind::titleRow, line.number, filled.front()->column,
            "a title row ('" + filled.front()->text + "') above the table: the program takes it "
            "for a value and stops",
            "delete the title row before saving, or save the table's cells alone",
            "the title row dropped");
        return true;
    }
    if (numbers > 0) return false;  // a row of the table, with text among its values
    // The checker's own --table header, as it writes it: commas, CR LF.
    const bool table = line.number == 1 && line.text == tableHeader && line.crLf;
    const bool rNames = filled.size() >= 2 && std::all_of(filled.begin(), filled.end(), [](const Cell* c) {
                            return c->text.size() >= 2 && c->text[0] == 'V' && digitsOnly(c->text.substr(1));
                        });
    const bool quotedNames = std::any_of(filled.begin(), filled.end(), [](const Cell* c) { return c->quoted; });
    std::string what = "a header row";
    std::string advice = "leave the header out when saving: in Calc, delete the row; in pandas, "
                         "to_csv(index=False, header=False); in R, write.table(x, row.names=FALSE, "
                         "col.names=FALSE)";
    if (table) {
        what = "the header row of coeff_talvorin-7-check --table";
        advice = "give the file to coeff_talvorin-7-check --fix, which reads a --table back";
    } else if (rNames) {
        what = "R's header row of column names (" + filled.front()->text + ", " + filled[1]->text + ", ...)";
        advice = "in R, write.table(x, row.names=FALSE, col.names=FALSE)";
    } else if (quotedNames) {
        what = "a header row of names in quotes";
    }
    add(CauseKind::headerRow, line.number, cells.front().column,
        what + " ('" + filled.front()->text + "'): the program takes the first name for a value and stops",
        advice, "the header row dropped");
    return true;
}

// Columns empty in every row, after the values: a sheet's empty columns or
// a separator at each line's end.
void Analysis::dropEmptyColumns() {
    if (separator_ == Separator::blanks || rows_.empty()) return;
    const std::size_t width = rows_.front().cells.size();
    if (!std::all_of(rows_.begin(), rows_.end(), [width](const Row& r) { return r.cells.size() == width; })) {
        return;
    }
    std::size_t kept = width;
    while (kept > 0 && std::all_of(rows_.begin(), rows_.end(),
                                   [kept](const Row& r) { return r.cells[kept - 1].text.empty(); })) {
        --kept;
    }
    if (kept == width || kept == 0) return;
    for (Row& row : rows_) row.cells.resize(kept);
    // One empty cell at a line's end is the program's own reading too: the
    // comma before it ends the last value, and the line end is a blank.
    if (separator_ != Separator::commas || width - kept < 2) return;
    add(CauseKind::emptyColumns, rows_.front().line, rows_.front().cells[kept].column,
        "empty columns after the values, in every row: the program reads each empty cell as a null "
        "value, which takes the place of a value of the table",
        "select only the table's cells before saving, or delete the empty columns",
        "the empty columns at the end of each row dropped");
}

// A first column that counts the rows (0 to 380, 1 to 381) or gives each
// node's epoch (0, 5, ..., 1900): dropped only where it is exactly that, in
// the nodes' order.
void Analysis::dropFirstColumns() {
    for (int pass = 0; pass < 2 && !refused(); ++pass) {
        if (whole_ ? rows_.size() != nodeCount : rows_.size() < 2 || rows_.size() > nodeCount) return;
        const std::size_t width = rows_.front().cells.size();
        if (width <= valuesPerNode ||
            !std::all_of(rows_.begin(), rows_.end(), [width](const Row& r) { return r.cells.size() == width; })) {
            return;
        }
        std::vector<long> first;
        for (const Row& row : rows_) {
            const std::optional<long> n = wholeNumber(row.cells.front().text);
            if (!n) return;  // a column of values
            first.push_back(*n);
        }
        // Which of the three it is, by its first two rows; then every row
        // checked.  The three counted down (1900, 1895, ...) are the nodes
        // in the reverse order.
        const long start = first[0], step = first[1] - first[0];
        const bool known = (start == 0 && (step == 1 || step == yearsPerNode)) || (start == 1 && step == 1);
        const long last = static_cast<long>(nodeCount) - 1;
        const bool reversed = whole_ && ((start == last && step == -1) || (start == last + 1 && step == -1) ||
                                         (start == last * yearsPerNode && step == -yearsPerNode));
        if (reversed) {
            const Row& row = rows_.front();
            add(CauseKind::columnOutOfOrder, row.line, row.cells.front().column,
                "the rows in the reverse of the nodes' order (a first column " + row.cells.front().text + ", " +
                    rows_[1].cells.front().text + ", ...): the table runs from 0 AD to 1900 AD",
                "sort the rows from 0 AD to 1900 AD before saving, and leave that column out");
            return;
        }
        std::size_t wrong = known ? nodeCount : 0;
        for (std::size_t i = 0; known && i < rows_.size(); ++i) {
            if (first[i] != start + step * static_cast<long>(i)) {
                wrong = i;
                break;
            }
        }
        // A column that begins as an index or the epochs do and then leaves
        // the nodes' order; one that begins otherwise holds values.
        if (!known) return;
        if (wrong != nodeCount) {
            const Row& row = rows_[wrong];
            add(CauseKind::columnOutOfOrder, row.line, row.cells.front().column,
                "a first column of whole numbers (" + row.cells.front().text +
                    " here) that is neither an index (0 to 380, 1 to 381) nor the nodes' epochs "
                    "(0, 5, ..., 1900) in the nodes' order: which rows are which nodes cannot be known",
                "save the 381 nodes in order from 0 AD to 1900 AD, 18 values a row, without that column");
            return;
        }
        const Row& row = rows_.front();
        if (step == yearsPerNode) {
            add(CauseKind::epochColumn, row.line, row.cells.front().column,
                "an epoch column (0, 5, ..., 1900): the file holds no epochs, a node's epoch follows "
                "from its place; read as values, they make each row 19 values and shift every value "
                "after them",
                "delete the epoch column before saving (in pandas, to_csv(index=False, header=False) "
                "on the 18 value columns)",
                "the epoch column dropped, its epochs those of the nodes in order");
        } else {
            add(CauseKind::indexColumn, row.line, row.cells.front().column,
                std::string(start == 0 ? "an index column (0 to 380), as pandas writes by default"
                                       : "a column of row names (1 to 381), as R writes by default") +
                    ": read as values, they make each row 19 values and shift every value after them",
                start == 0 ? "in pandas, to_csv(index=False, header=False)"
                           : "in R, write.table(x, row.names=FALSE, col.names=FALSE)",
                "the index column dropped, its numbers those of the nodes in order");
        }
        for (Row& r : rows_) r.cells.erase(r.cells.begin());
    }
}

// Commas that both separate the values and mark their decimals, no number
// in quotes: 1,000000000,-0,399267118 is two values or four.  Known by its
// cells: whole numbers only, no point anywhere, and more of them a row
// than a node with an index and an epoch, or a fraction's digits that
// begin with a zero (0025 of 0,0025).
bool Analysis::ambiguousCommas() {
    if (separator_ != Separator::commas || rows_.empty()) return false;
    bool wide = false, leadingZero = false;
    for (const Row& row : rows_) {
        wide = wide || row.cells.size() > valuesPerNode + 2;
        for (const Cell& cell : row.cells) {
            std::string_view digits = cell.text;
            if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
            const std::size_t exponent = digits.find_first_of("eEdD");
            if (exponent != std::string_view::npos) {
                if (!isNumber("1" + std::string(digits.substr(exponent)))) return false;
                digits = digits.substr(0, exponent);
            }
            if (cell.quoted || !digitsOnly(digits)) return false;
            leadingZero = leadingZero || (digits.size() >= 2 && digits[0] == '0');
        }
    }
    if (!wide && !leadingZero) return false;
    const Row& row = rows_.front();
    std::string shown;
    for (std::size_t i = 0; i < row.cells.size() && i < 4; ++i) shown += (i ? "," : "") + row.cells[i].text;
    add(CauseKind::ambiguousCommas, row.line, row.cells.size() > 1 ? row.cells[1].column - 1 : 1,
        "commas both between the values and as the decimal separator ('" + shown +
            "'): the program reads each value as two, and which commas are decimal cannot be known",
        std::string(pointAdvice) + "; or a semicolon between the values");
    return true;
}

void Analysis::findDecimalCommas() {
    for (const Row& row : rows_) {
        for (const Cell& cell : row.cells) {
            if (!isCommaNumber(cell.text)) continue;
            decimalComma_ = true;
            const std::size_t column = cell.column + (cell.quoted ? 1 : 0) + cell.text.find(',');
            std::string text = "a decimal comma ('" + cell.text + "')";
            if (separator_ == Separator::commas) {
                text += ", each number in quotes between commas: the program takes a quoted cell "
                        "for text and stops; saved without the quotes, each value would be read "
                        "as two";
            } else {
                const std::size_t comma = cell.text.find(',');
                text += std::string(separator_ == Separator::semicolons ? ", where the program would read "
                                                                        : ": the program reads it as ") +
                        "two values, '" + cell.text.substr(0, comma) + "' and '" + cell.text.substr(comma + 1) + "'";
                std::size_t read = 0;
                for (const Cell& c : row.cells) read += isCommaNumber(c.text) ? 2u : 1u;
                if (separator_ != Separator::semicolons) {
                    text += ", so this line is read as " + std::to_string(read) + " values";
                }
            }
            add(CauseKind::decimalComma, row.line, column, std::move(text), std::string(pointAdvice),
                "each decimal comma made a point");
            return;
        }
    }
}

// Each cell's text as a number text: its quotes gone, a decimal comma made
// a point, U+2212 made '-'; the first cell that cannot be one refuses.
void Analysis::takeValues() {
    for (const Row& row : rows_) {
        for (const Cell& cell : row.cells) {
            std::string text = cell.text;
            if (decimalComma_ && isCommaNumber(text)) text[text.find(',')] = '.';
            if (text.empty()) {
                add(CauseKind::emptyCell, row.line, cell.column,
                    "an empty cell: the program reads it as a null value, which keeps 0.0 and takes "
                    "the place of one value of the table; what it should hold cannot be known",
                    "fill the cell in the sheet, or delete the row or column it belongs to");
                return;
            }
            double value = 0.0;
            if (textio::convertNumberText(text, value) == textio::NumberTextStatus::tooLarge) {
                add(CauseKind::notANumber, row.line, cell.column,
                    "a value beyond the range of a real value ('" + text + "', beyond about 1.8e308)",
                    "save the values as the model gives them");
                return;
            }
            if (!isNumber(text)) {
                // Two number texts side by side, the second's sign between them.
                for (std::size_t i = 1; i + 1 < text.size(); ++i) {
                    if ((text[i] != '-' && text[i] != '+') || !isDigit(text[i - 1])) continue;
                    const std::string left = text.substr(0, i), right = text.substr(i);
                    const bool fixedField = left.find('.') != std::string::npos &&
                                            (isDigit(right[1]) || right[1] == '.') &&
                                            right.find('.') != std::string::npos;
                    if (isNumber(left) && fixedField) {
                        std::size_t next = 2;
                        while (next < right.size() && !((right[next] == '-' || right[next] == '+') &&
                                                        isDigit(right[next - 1]))) {
                            ++next;
                        }
                        add(CauseKind::runTogether, row.line, cell.column + i,
                            "fields run together ('" + left + right.substr(0, next) + "' is '" + left +
                                "' and '" + right.substr(0, next) +
                                "' with nothing between them), as a Fortran format such as F12.9 "
                                "writes a negative value that fills its field",
                            "leave a blank between the fields: in Fortran, a format such as "
                            "(18(1X,F12.9)) or (18ES17.9), or list-directed output");
                        return;
                    }
                }
                add(CauseKind::notANumber, row.line, cell.column,
                    "a cell that is no number ('" + text + "') among the table's values",
                    "save the 6858 numbers alone, with nothing but blanks, tabs, commas or "
                    "semicolons between them");
                return;
            }
            if (cell.quoted && !decimalComma_) {
                add(CauseKind::quotedNumbers, row.line, cell.column,
                    "numbers in quotes ('\"" + cell.text + "\"'): the program takes a quoted cell "
                    "for text and stops",
                    "save without quotes around the numbers (in Calc, untick \"Quote all text "
                    "cells\" and format the cells as numbers; in R, write.table(x, quote=FALSE))",
                    "the quotes around the numbers dropped");
            }
            values_.push_back(std::move(text));
        }
    }
}

// A workbook is no text: nothing else is said of it.
bool Analysis::findWorkbook() {
    const bool zip = bytes_.substr(0, 4) == std::string_view("PK\x03\x04", 4);
    const bool compound = bytes_.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (!zip && !compound) return false;
    add(CauseKind::workbook, 1, 1,
        std::string(zip ? "a workbook (an .xlsx or .ods file, which is a ZIP archive)"
                        : "a workbook (an .xls file of the old binary format)") +
            ", not text: the program reads its bytes as text and stops",
        "save the sheet as text with a point as the decimal separator: in Calc, File > Save As, "
        "\"Text CSV\"; with Gnumeric, LC_ALL=C ssconvert sheet.xlsx export.csv");
    return true;
}

// The decoded text's lines, the Unicode minus made '-', a line cut by the
// end of a sample left out; and the separator they hold.
std::vector<Line> Analysis::textLines(Decoded& decoded) {
    findEncoding(decoded);
    std::optional<std::pair<std::size_t, std::size_t>> loneCr;
    if (decoded.text.find(unicodeMinus) != std::string::npos) {
        findMinus(linesOf(decoded.text, loneCr));
        std::string& text = decoded.text;
        for (std::size_t at = 0; (at = text.find(unicodeMinus, at)) != std::string::npos;) text.replace(at, 3, "-");
    }
    std::vector<Line> lines = linesOf(decoded.text, loneCr);
    if (!whole_ && !lines.empty()) lines.pop_back();  // perhaps cut
    if (loneCr) {
        add(CauseKind::carriageReturns, loneCr->first, loneCr->second,
            "the lines end in a carriage return alone (as old Mac programs save them): the program "
            "ends a record there and passes over everything up to a line feed",
            "save with LF or CR LF line ends (Windows or Unix line ends)",
            "the lines end in CR LF");
    }
    separator_ = findSeparator(lines);
    return lines;
}

// The rows, from the first that holds the table's numbers; the rows
// above it (and '#' rows anywhere) are headers, titles and comments.
void Analysis::findRows(const std::vector<Line>& lines) {
    std::vector<std::pair<const Line*, std::vector<Cell>>> filled;
    for (const Line& line : lines) {
        if (std::all_of(line.text.begin(), line.text.end(), isBlank)) continue;
        filled.emplace_back(&line, cellsOf(line.text, separator_));
    }
    std::size_t dataCells = 0;
    for (const auto& [line, cells] : filled) dataCells = std::max(dataCells, cells.size());
    bool inTable = false;
    for (std::size_t i = 0; i < filled.size(); ++i) {
        const Line* line = filled[i].first;
        std::vector<Cell>& cells = filled[i].second;
        const std::size_t hash = line->text.find_first_not_of(" \t");
        if (line->text[hash] == '#') {
            add(CauseKind::commentRow, line->number, hash + 1,
                "a '#' comment row ('" + std::string(line->text.substr(hash, 20)) +
                    "...'), as numpy's savetxt writes a header row: the program takes it for a value and stops",
                "in numpy, savetxt(fname, x, fmt='%.9f') without a header", "the '#' rows dropped");
            continue;
        }
        const std::vector<Cell>* below = i + 1 < filled.size() ? &filled[i + 1].second : nullptr;
        if (!inTable && headerRow(*line, cells, dataCells, below)) continue;
        inTable = true;
        rows_.push_back({line->number, std::move(cells)});
    }
}

// Where the first semicolon between the table's values stands.
void Analysis::findSemicolons(const std::vector<Line>& lines) {
    if (separator_ != Separator::semicolons) return;
    for (const Row& row : rows_) {
        const std::size_t at = outsideQuotes(lines[row.line - 1].text, ';');
        if (at == std::string_view::npos) continue;
        add(CauseKind::semicolons, row.line, at + 1,
            "semicolons between the values: the program takes a semicolon as part of a value and stops",
            "save with a comma, a tab or a blank as the field delimiter (with a point as the "
            "decimal separator)",
            "the values separated by blanks");
        return;
    }
}

// A whole export holds the table's values, no more and no fewer: the place
// named is the first value beyond them, or the last row.
void Analysis::countValues() {
    if (refused() || values_.size() == tableValues) return;
    std::size_t line = rows_.empty() ? 1 : rows_.back().line, column = 1;
    if (values_.size() > tableValues) {
        std::size_t index = 0;
        for (const Row& row : rows_) {
            if (index + row.cells.size() > tableValues) {
                line = row.line;
                column = row.cells[tableValues - index].column;
                break;
            }
            index += row.cells.size();
        }
    }
    add(CauseKind::valueCount, line, column,
        "the export holds " + std::to_string(values_.size()) +
            " values, where the table is 6858, 381 nodes of 18 values (g00 to eh22)",
        "save the whole table, 381 rows of 18 values from 0 AD to 1900 AD, and nothing else");
}

MendResult Analysis::run() {
    if (findWorkbook()) return std::move(result_);
    Decoded decoded = decode(bytes_);
    const std::vector<Line> lines = textLines(decoded);
    findRows(lines);
    findSemicolons(lines);
    if (!ambiguousCommas()) {
        dropEmptyColumns();
        findDecimalCommas();
        dropFirstColumns();
        if (!refused()) takeValues();
    }
    if (whole_) {
        countValues();
    } else {
        // A sample cut short says nothing of the count.
        result_.causes.erase(std::remove_if(result_.causes.begin(), result_.causes.end(),
                                            [](const LayoutCause& c) { return c.kind == CauseKind::valueCount; }),
                             result_.causes.end());
    }
    std::stable_sort(result_.causes.begin(), result_.causes.end(), [](const LayoutCause& a, const LayoutCause& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    if (refused() || !whole_) return std::move(result_);
    for (std::size_t i = 0; i < values_.size(); ++i) {
        result_.text += values_[i];
        result_.text += (i + 1) % valuesPerNode == 0 ? "\r\n" : " ";
    }
    return std::move(result_);
}

}  // namespace

bool refuses(CauseKind kind) {
    switch (kind) {
    case CauseKind::workbook:
    case CauseKind::runTogether:
    case CauseKind::emptyCell:
    case CauseKind::valueCount:
    case CauseKind::ambiguousCommas:
    case CauseKind::notANumber:
    case CauseKind::columnOutOfOrder: return true;
    default: return false;
    }
}

const LayoutCause* MendResult::refusal() const {
    for (const LayoutCause& cause : causes) {
        if (refuses(cause.kind)) return &cause;
    }
    return nullptr;
}

MendResult mendExport(std::string_view bytes) { return Analysis(bytes, true).run(); }

MendResult layoutOf(std::string_view bytes, bool whole) { return Analysis(bytes, whole).run(); }

}  // namespace checker
