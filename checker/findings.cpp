/*
 * Turns the record of a watched read of the coefficient file into findings sorted by place, then
 * into text lines and an exit status. findingsOf runs one add function after another; each appends
 * to the same vector and leaves it alone when it has nothing to say. Their order matters: the
 * checks of the table's values run only while the vector is still empty, so the checks of the
 * reading itself come before them. A failure inside the table also rules out the checks that need
 * the whole table. findingsText and exitStatus work on the finished vector, and findingsText reads
 * the record again for its closing summary line.
 */
#include "checker/findings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "checker/table_text.h"
#include "textio/error_numbers.h"
#include "textio/number_text.h"

namespace checker {
namespace {

// The decimals that the report prints of each value: a file that carries
// fewer was rounded on its way.
constexpr int reportDecimals = 9;
// The nodes that a finding names one by one.
constexpr std::size_t nodesNamed = 8;

// The table's size as the findings say it: "6858", "381 nodes of 18 values".
std::string tableCountText() { return std::to_string(tableSize); }
std::string tableShape() {
    return std::to_string(talvorin::nodeCount) + " nodes of " + std::to_string(talvorin::valuesPerNode) +
           " values";
}

// "1 value", "2 values".
std::string counted(std::size_t count, std::string_view one, std::string_view many) {
    // Zero takes the plural, as in "0 warnings"; only exactly 1 takes the singular.
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// The cast matters where char is signed: byte 0xC3 would be negative there and never compare above
// 0x7F.
bool aboveAscii(char c) { return static_cast<unsigned char>(c) > 0x7F; }

std::string hexByte(char c) {
    char text[8];
    // The inner cast to unsigned char keeps a signed char from being sign-extended: byte 0xC3
    // prints as 0xC3, not 0xFFFFFFC3.
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
    return text;
}

// A value text between apostrophes, bytes that cannot be shown as \xNN.
std::string quoted(std::string_view text) {
    std::string shown = "'";
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
            // substr(2) drops the "0x" of hexByte, so byte 0xC3 is shown as \xC3. Tabs and line
            // ends go this way too, which keeps a finding on one line.
            shown += "\\x" + hexByte(c).substr(2);
        } else {
            shown += c;
        }
    }
    return shown + "'";
}

// The first few findings of one kind, then a note at the next one on how many more there are.
template <class T, class Make>
void addCapped(std::vector<Finding>& out, const Capped<T>& found, std::string_view more, Make make) {
    for (std::size_t i = 0; i < found.first.size() && i < shownOfAKind; ++i) out.push_back(make(found.first[i]));
    // Past this line found.first must hold at least shownOfAKind + 1 items, since the item at
    // index shownOfAKind gives the note its place. That item is the first one left out: with
    // shownOfAKind + 3 found, the note stands there and says 3 more.
    if (found.count <= shownOfAKind) return;
    out.back().notes.push_back({make(found.first[shownOfAKind]).place,
                                std::to_string(found.count - shownOfAKind) + " more " +
                                    std::string(more) + " from here on are not shown"});
}

// 0,5 or -0,399267118: a comma between two digits, read as two values.
void addDecimalCommas(const ReadRecord& record, std::vector<Finding>& out) {
    if (record.decimalCommas.count == 0) return;
    // An index, not a reference: the push_backs in addCapped may move the vector's storage. It
    // points at the first finding about to be added, which exists because the count is not 0.
    const std::size_t first = out.size();
    addCapped(out, record.decimalCommas, "decimal commas", [](const DecimalComma& comma) {
        return Finding{comma.comma, Kind::warning,
                       "a decimal comma? " + quoted(comma.left + "," + comma.right) +
                           " is read as two values, " + quoted(comma.left) + " and " + quoted(comma.right),
                       {}};
    });
    // The general explanation goes on the first finding alone and in front of its other notes, so
    // it is read before a note on how many more there are.
    out[first].notes.insert(out[first].notes.begin(),
                            {out[first].place, "the decimal separator is a point; a comma separates two values"});
}

// The null value that a slash itself ends is the slash's, not a cell's.
bool slashOwn(const ReadRecord& record, const Taken& taken) {
    // The test is by offset: a null value recorded at the very character of the slash was ended by
    // it. addNullValues skips such a value, while addSlash and summary count it with the values
    // after the slash, so it is reported once.
    return taken.outcome == Outcome::null && record.slash && taken.place.offset == record.slash->offset;
}

void addNullValues(const ReadRecord& record, std::vector<Finding>& out) {
    Capped<std::size_t> found;
    // The index i is also the value's position in the table, which is what valueName needs to name
    // it.
    for (std::size_t i = 0; i < record.tableValues(); ++i) {
        if (record.taken[i].outcome == Outcome::null && !slashOwn(record, record.taken[i])) found.add(i);
    }
    if (found.count == 0) return;
    const std::size_t first = out.size();
    addCapped(out, found, "null values", [&record](std::size_t i) {
        return Finding{record.taken[i].place, Kind::warning, "a null value: " + valueName(i) + " keeps 0.0", {}};
    });
    out[first].notes.insert(out[first].notes.begin(),
                            {out[first].place, "an empty cell, two commas side by side, is a null "
                                               "value: it takes the place of one value of the table"});
}

void addSlash(const ReadRecord& record, std::vector<Finding>& out) {
    if (!record.slash) return;
    // From the value that the slash itself ends, when its text is empty.
    const auto first = std::find_if(record.taken.begin(), record.taken.end(), [&record](const Taken& t) {
        return t.outcome == Outcome::afterSlash || slashOwn(record, t);
    });
    // No value was left over by the slash, so there is nothing to warn about.
    if (first == record.taken.end()) return;
    // The position in taken is the table index. With 100 values before the slash, index is 100 and
    // 6858 - 100 = 6758 values keep 0.0. The index must stay below tableSize, because the
    // subtraction is unsigned.
    const auto index = static_cast<std::size_t>(first - record.taken.begin());
    out.push_back({*record.slash, Kind::warning,
                   "a slash ends the reading: the " + std::to_string(tableSize - index) +
                       " values from " + valueName(index) + " on keep 0.0",
                   {}});
}

// Lines whose count of values differs from the rest of the file's, or is
// no whole number of nodes nor a part of one.
void addLineCounts(const ReadRecord& record, std::vector<Finding>& out) {
    std::map<std::size_t, std::size_t> counts;  // values a line: lines
    for (const LineValues& line : record.lines) ++counts[line.values];
    if (counts.empty()) return;
    // Lines that make whole nodes in a pattern of their own (5, 5, 5, 3
    // from a Fortran format of 5 values a line): each node ends where a
    // line ends.
    std::size_t read = 0, nodeEnd = talvorin::valuesPerNode;
    bool wholeNodes = true;
    for (const LineValues& line : record.lines) {
        read += line.values;
        // Once false it stays false: a later line that happens to end at a node's end does not
        // restore the pattern.
        wholeNodes = wholeNodes && read <= nodeEnd;
        if (read == nodeEnd) nodeEnd += talvorin::valuesPerNode;
    }
    if (wholeNodes) return;
    // The most frequent count. The map is in ascending order and max_element returns the first of
    // equals, so a tie goes to the smaller count: ten lines of 6 and ten of 18 make 6 the usual
    // one.
    const std::size_t usual =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; })->first;
    Capped<const LineValues*> found;
    std::optional<Place> firstUsual;
    for (const LineValues& line : record.lines) {
        if (line.values != usual) {
            // Pointers into record.lines are enough: the record is const here, and the pointers
            // are used up before the function returns.
            found.add(&line);
        } else if (!firstUsual) {
            firstUsual = line.first;
        }
    }
    const std::size_t node = talvorin::valuesPerNode;
    // Counts of 6 (18 % 6 is 0) and 36 (36 % 18 is 0) pass, while 5 fails both tests. The order of
    // the tests matters: a usual count of 0 makes the first one false, so node % usual never
    // divides by zero. firstUsual is set whenever this point is reached, since usual was taken
    // from one of these same lines.
    if (usual % node != 0 && node % usual != 0) {
        out.push_back({*firstUsual, Kind::warning,
                       "the lines hold " + std::to_string(usual) +
                           " values each, neither a whole number of nodes nor a part of one",
                       {{*firstUsual, "a node is " + std::to_string(node) + " values, " +
                                          std::string(talvorin::valueNames.front()) + " to " +
                                          std::string(talvorin::valueNames.back()) +
                                          "; its epoch follows from its place, and the file holds no epochs"}}});
    }
    addCapped(out, found, "lines of another count", [usual](const LineValues* line) {
        return Finding{line->first, Kind::warning,
                       "this line holds " + std::to_string(line->values) +
                           " values, where the file's lines hold " + std::to_string(usual),
                       {}};
    });
}

// Needs the whole table in record.taken, because the note points at its last value; findingsOf
// calls it only when the program does not fail within the table.
void addValuesBeyond(const ReadRecord& record, std::vector<Finding>& out) {
    if (record.valuesBeyond == 0) return;
    Finding finding{record.firstBeyond, Kind::warning,
                    std::string(record.lookedNoFurther ? "at least " : "") +
                        counted(record.valuesBeyond, "value after the " + tableCountText() + "th is",
                                "values after the " + tableCountText() + "th are") +
                        " never read: the table is " + tableShape(),
                    {{record.taken[tableSize - 1].place,
                      "the table's last value, " + valueName(tableSize - 1) + ", is this one"}}};
    // The search stopped at a bound, so the count is a lower limit: the text says "at least", and
    // this note shows where the search ended.
    if (record.lookedNoFurther) {
        finding.notes.push_back({*record.lookedNoFurther,
                                 "the checker looked no further than here, " +
                                     std::to_string(lookBeyondBound) + " bytes after the table"});
    }
    out.push_back(std::move(finding));
}

// The text that the steps to the next record pass over, and what follows the table.
void addUnreadText(const ReadRecord& record, std::vector<Finding>& out) {
    // Each of the two kinds has its own cap, so many lone carriage returns do not crowd out the
    // odd bytes.
    addCapped(out, record.lostRecords, "carriage returns alone", [](const Place& place) {
        return Finding{place, Kind::warning,
                       "a carriage return alone ends the record here: what follows it up to the "
                       "next line feed is never read",
                       {}};
    });
    addCapped(out, record.unreadOddBytes, "such bytes", [](const Sighting& seen) {
        return Finding{seen.place, Kind::warning, seen.text, {}};
    });
}

std::vector<Note> causeNotes(const ReadRecord& record, const ReadFailure& failure) {
    const std::string_view text = failure.text;
    std::vector<Note> notes;
    auto note = [&](std::string said) { notes.push_back({failure.place, std::move(said)}); };
    const auto high = std::find_if(text.begin(), text.end(), aboveAscii);
    // Tested before the bytes above ASCII: the mark's own bytes EF BB BF are above 0x7F and would
    // otherwise get the note on degree signs and accents. Only one note of this chain is given.
    if (failure.place.offset == 0 && record.startsWithByteOrderMark) {
        note("the file begins with a byte-order mark (bytes EF BB BF), read as part of the "
             "first value: save the file as plain text without one");
    } else if (high != text.end()) {
        note("byte " + hexByte(*high) + " is no ASCII character (such as a degree sign or a "
             "letter with an accent): the file must hold nothing but the numbers");
    } else if (failure.errorNumber == textio::error::notANumber &&
               std::any_of(text.begin(), text.end(), isLetter)) {
        // Compares the failing text's line with that of the last value taken. A different line, or
        // no value at all, means the text opens its line and may be a header; the same line means
        // it follows numbers.
        const bool firstOnLine = record.taken.empty() || record.taken.back().place.line != failure.place.line;
        note(firstOnLine ? "this line looks like a header: the file must hold nothing but the numbers"
                         : "text after the numbers of a line is read as the next value: the file "
                           "must hold nothing but the numbers");
    }
    // Stands outside the chain above, so a text such as "abc;1" can get both the note on letters
    // and this one.
    if (text.find(';') != std::string_view::npos) {
        note("a semicolon does not separate values: put blanks or commas between the values, and "
             "a point as the decimal separator");
    }
    switch (failure.errorNumber) {
    case textio::error::quotedValueForReal:
        note("a cell in quotes or parentheses is no number: save the sheet without quotes around the numbers");
        break;
    case textio::error::numberTooLarge:
        note("a value beyond about 1.8e308 does not fit a real value");
        break;
    case textio::error::endOfData:
        note("the file holds " + std::to_string(record.variables()) +
             " values; the table needs " + tableCountText() + ", " + tableShape());
        // Explains a shortage that is otherwise puzzling: values that stand after a lone carriage
        // return are in the file but were passed over, so they are missing from the count above.
        if (record.firstLoneCarriageReturn) {
            notes.push_back({*record.firstLoneCarriageReturn,
                             "the lines end in a carriage return alone: the program ends a record "
                             "there and passes over everything up to a line feed"});
        }
        break;
    default: break;
    }
    return notes;
}

bool programFails(const ReadRecord& record) {
    // The variable counts from 0, so 6857 is the table's last value. A failure at 6858 or later
    // lies in text after the table, which the program does not read, and is no error.
    return record.failure && record.failure->variable < tableSize;
}

void addFailure(const ReadRecord& record, std::vector<Finding>& out) {
    if (!programFails(record)) return;
    const ReadFailure& failure = *record.failure;
    std::string text = "F" + std::to_string(failure.errorNumber) + " " + failure.phrase;
    // Cut to 40 bytes before quoting, so that an escape such as \xC3 is never split; the shown
    // text can therefore be longer than 40 characters. An empty text, as at the end of the data,
    // adds nothing.
    if (!failure.text.empty()) text += ": " + quoted(std::string_view(failure.text).substr(0, 40));
    out.push_back({failure.place, Kind::error, text, causeNotes(record, failure)});
}

// The report says that all coefficients are normalized to g00: g00 is 1 at every node.
void addUnnormalizedNodes(const ReadRecord& record, const talvorin::CoefficientTable& table,
                          std::vector<Finding>& out) {
    std::vector<std::size_t> nodes;
    for (std::size_t n = 0; n < table.nodes.size(); ++n) {
        // An exact comparison is right here, because 1 has an exact double and any text of it
        // converts to just that.
        if (table.nodes[n][talvorin::g00] != 1.0) nodes.push_back(n);
    }
    if (nodes.empty()) return;
    const std::string name(talvorin::valueNames[talvorin::g00]);
    std::string text = name + " is not 1 at " + counted(nodes.size(), "node", "nodes") + ": ";
    // Names at most nodesNamed nodes: with 10 of them, 8 are listed with their epochs and values,
    // and the text ends in "and 2 more".
    for (std::size_t i = 0; i < nodes.size() && i < nodesNamed; ++i) {
        text += (i == 0 ? "" : ", ") + epochText(nodes[i]) + " (" +
                shortestText(table.nodes[nodes[i]][talvorin::g00]) + ")";
    }
    if (nodes.size() > nodesNamed) text += ", and " + std::to_string(nodes.size() - nodesNamed) + " more";
    // The index of a node's first value in taken is the node times the values per node: node 3
    // starts at 3 * 18 = 54. The finding stands at the first node listed.
    const Place at = record.taken[nodes.front() * talvorin::valuesPerNode].place;
    out.push_back({at, Kind::warning, text,
                   {{at, "the report says that all coefficients are normalized to " + name +
                             ", which is then 1 at every node"}}});
}

// `value` printed with `digits` significant digits and read back by the layer's conversion.
double withDigits(double value, int digits) {
    char text[64];
    // The e format prints one digit before the point, so the precision is one less than the
    // significant digits: 7 digits need %.6e.
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
    double back = 0.0;
    return textio::convertNumberText(text, back) == textio::NumberTextStatus::ok ? back : value + 1.0;
}

// The value is what the shortest text of a 32-bit float reads as.
bool readsAsSingle(double value) {
    const auto single = static_cast<float>(value);
    if (!std::isfinite(single)) return false;
    // Looks for the fewest digits that still read back as the same float; 9 are enough for any
    // 32-bit float.
    for (int digits = 1; digits <= 9; ++digits) {
        const double back = withDigits(static_cast<double>(single), digits);
        // The first match decides. For 0.1 one digit gives the float back, and its text reads as
        // 0.1, so the answer is true. For 0.123456789 the float's shortest text is 0.12345679,
        // which is another double, so the answer is false.
        if (static_cast<float>(back) == single) return back == value;
    }
    return false;
}

// Single precision on the way: every number is the shortest text of a
// 32-bit float, and some need more digits than a short text has (so that
// a file of short texts, 0.5 or 1.001e-6, is no sign of it).  The first
// such value, or none.
std::optional<std::size_t> singlePrecision(const ReadRecord& record, const talvorin::CoefficientTable& table) {
    std::optional<std::size_t> first;
    for (std::size_t i = 0; i < record.tableValues(); ++i) {
        // Null values and those after a slash hold the table's 0.0 and not a number of the file,
        // so they say nothing about its precision.
        if (record.taken[i].outcome != Outcome::stored) continue;
        const double value = table.nodes[i / talvorin::valuesPerNode][i % talvorin::valuesPerNode];
        // One value that is no float's shortest text disproves single precision for the whole
        // file.
        if (!readsAsSingle(value)) return std::nullopt;
        // Keeps the first value that 7 digits cannot hold, such as 0.12345679. 0.5 survives the
        // rounding and proves nothing; a file of such values alone returns none.
        if (!first && withDigits(value, 7) != value) first = i;
    }
    return first;
}

// The file's precision, judged over the whole file: the most decimals that
// any value carries; and single precision, whose shortest texts may carry
// 9 decimals while each value keeps only about 7 significant digits.
void addRoundedValues(const ReadRecord& record, const talvorin::CoefficientTable& table,
                      std::vector<Finding>& out) {
    // Without a count of decimals there is nothing to judge.
    if (!record.mostDecimals) return;
    std::string text;
    Place at = record.mostDecimalsAt;
    // The maximum is what counts: single values may have lost trailing zeros, but one value with 9
    // decimals shows that the file was not cut to fewer.
    if (*record.mostDecimals < reportDecimals) {
        text = "no value carries more than " +
               counted(static_cast<std::size_t>(*record.mostDecimals), "decimal", "decimals") +
               ", where the report prints " + std::to_string(reportDecimals) +
               ": the values were rounded on their way to the file";
    } else if (const std::optional<std::size_t> single = singlePrecision(record, table)) {
        at = record.taken[*single].place;
        text = "each value is the shortest text of a single-precision number, about 7 significant "
               "digits, where the report prints " + std::to_string(reportDecimals) +
               " decimals: the values were rounded on their way to the file";
    } else {
        return;
    }
    out.push_back({at, Kind::warning, text,
                   {{at, "a sheet saved with the values \"as shown\", C's %.6e, Fortran's F12.5 and single "
                         "precision round so: write the values with all " +
                             std::to_string(reportDecimals) + " decimals"}}});
}

std::string placeText(std::string_view fileName, const Place& place) {
    return std::string(fileName) + ":" + std::to_string(place.line) + ":" + std::to_string(place.column);
}

std::string summary(const std::vector<Finding>& findings, const ReadRecord& record) {
    if (programFails(record)) {
        // The value's index from 0, used as it is for the name and plus one for the reader: index
        // 18 is value 19, the first value of the second node.
        const std::size_t stops = record.failure->variable;
        std::size_t errors = 0;
        // The comparison adds 1 or 0.
        for (const Finding& finding : findings) errors += finding.kind == Kind::error;
        return "the program stops at value " + std::to_string(stops + 1) + " of " + tableCountText() + ", " +
               valueName(stops) + "; " + counted(errors, "error", "errors");
    }
    std::size_t numbers = 0, nulls = 0, afterSlash = 0;
    for (const Taken& taken : record.taken) {
        // The null value that a slash itself ends is kept after the slash, as the finding says.
        const bool slashs = slashOwn(record, taken);
        // Each value goes into at most one of the three counts. The null that the slash ends is
        // moved from nulls to afterSlash, so the totals agree with the finding that addSlash
        // makes.
        numbers += taken.outcome == Outcome::stored;
        nulls += taken.outcome == Outcome::null && !slashs;
        afterSlash += taken.outcome == Outcome::afterSlash || slashs;
    }
    std::string text = tableCountText() + " values read: " + counted(numbers, "number", "numbers") + ", " +
                       counted(nulls, "null value", "null values");
    if (afterSlash > 0) text += ", " + std::to_string(afterSlash) + " kept after a slash";
    if (record.valuesBeyond > 0) {
        text += std::string("; ") + (record.lookedNoFurther ? "at least " : "") +
                counted(record.valuesBeyond, "value", "values") + " after them never read";
    }
    std::size_t warnings = 0;
    for (const Finding& finding : findings) warnings += finding.kind == Kind::warning;
    return text + "; " + counted(warnings, "warning", "warnings");
}

constexpr std::string_view kindName(Kind kind) {
    switch (kind) {
    case Kind::error: return "error";
    case Kind::warning: return "warning";
    case Kind::note: return "note";
    }
    // Reached only by a Kind outside the enumerators; it gives the function a result on every
    // path.
    return "";
}

}  // namespace

std::string epochText(std::size_t node) {
    // nodeEpoch numbers the nodes from 1, while the indexes here start at 0. The cast below then
    // drops any fraction of the epoch.
    const double epoch = talvorin::nodeEpoch(static_cast<int>(node) + 1);
    return std::to_string(static_cast<long long>(epoch)) + " AD";
}

std::string valueName(std::size_t index) {
    // The table is counted node by node: index 20 is 20 % 18 = 2, the third value, at node 20 / 18
    // = 1, the second one.
    return std::string(talvorin::valueNames[index % talvorin::valuesPerNode]) + " at " +
           epochText(index / talvorin::valuesPerNode);
}

std::vector<Finding> findingsOf(const ReadRecord& record, const talvorin::CoefficientTable& table) {
    std::vector<Finding> findings;
    addFailure(record, findings);
    addDecimalCommas(record, findings);
    addNullValues(record, findings);
    addSlash(record, findings);
    // The checks inside need every value of the table: addValuesBeyond reads the last entry of
    // taken, and addUnnormalizedNodes may ask for any node's first value.
    if (!programFails(record)) {
        addLineCounts(record, findings);
        addValuesBeyond(record, findings);
        // The model's own checks judge the values of a file read as it was
        // laid out: where the reading went wrong, they would only repeat it.
        if (findings.empty()) {
            addUnnormalizedNodes(record, table, findings);
            addRoundedValues(record, table, findings);
        }
    }
    // Added after the test for an empty list, so text that was passed over does not hold back the
    // checks of the values. It runs after a failure too, since a lone carriage return may be the
    // cause.
    addUnreadText(record, findings);
    // Findings were added by kind and are put in file order here. The stable sort keeps those at
    // the same offset in the order they were added, so a failure stays ahead of a warning at its
    // place.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.place.offset < b.place.offset; });
    return findings;
}

std::string findingsText(std::string_view fileName, const std::vector<Finding>& findings,
                         const ReadRecord& record) {
    std::string text;
    for (const Finding& finding : findings) {
        text += placeText(fileName, finding.place) + ": " + std::string(kindName(finding.kind)) + ": " +
                finding.text + "\n";
        // A note has a place of its own, which may be on another line than its finding, and it
        // follows its finding directly whatever its offset.
        for (const Note& note : finding.notes) text += placeText(fileName, note.place) + ": note: " + note.text + "\n";
    }
    // The summary must stay one single line with a line feed at its end: Fix::place cuts it off by
    // searching for the line feed before the last one.
    return text + std::string(fileName) + ": " + summary(findings, record) + "\n";
}

int exitStatus(const std::vector<Finding>& findings) {
    int status = 0;
    for (const Finding& finding : findings) {
        // An error decides at once, even after warnings; a finding of kind note leaves the status
        // as it is. Fix::readBack relies on this: it gives up on 2 and places the file on 0 or 1.
        if (finding.kind == Kind::error) return 2;
        if (finding.kind == Kind::warning) status = 1;
    }
    return status;
}

}  // namespace checker
