#include "checker/findings.h"

#include "checker/cause_findings.h"
#include "checker/export_layout.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>

namespace checker {
namespace {

// Of each kind of warning the first few are shown, then a note says how many more.
constexpr std::size_t shownOfAKind = 5;
constexpr std::size_t wholeToken = 260;

constexpr std::array<std::string_view, talvorin::valuesPerNode> valueNames = {
    "g00",  "g10",  "g11",  "h11",  "g20",  "g21",  "h21",  "g22",  "h22",
    "eg00", "eg10", "eg11", "eh11", "eg20", "eg21", "eh21", "eg22", "eh22",
};

// "1 value", "2 values".
std::string counted(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool aboveAscii(char c) { return static_cast<unsigned char>(c) > 0x7F; }

std::string hexByte(char c) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
    return text;
}

// A value text between apostrophes, bytes that cannot be shown as \xNN.
std::string quoted(std::string_view text) {
    std::string shown = "'";
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
            shown += "\\x" + hexByte(c).substr(2);
        } else {
            shown += c;
        }
    }
    return shown + "'";
}

// A point or an exponent of its own: a letter E e D d, or a sign after the first byte.
bool hasPointOrExponent(std::string_view token) {
    for (std::size_t i = 0; i < token.size(); ++i) {
        const char c = token[i];
        if (c == '.' || c == 'e' || c == 'E' || c == 'd' || c == 'D') return true;
        if (i > 0 && (c == '+' || c == '-')) return true;
    }
    return false;
}

// The first few findings of one kind, then a note at the next one on how many more there are.
void addCapped(std::vector<Finding>& out, std::vector<Finding> found, std::string_view more) {
    for (std::size_t i = 0; i < found.size() && i < shownOfAKind; ++i) out.push_back(found[i]);
    if (found.size() <= shownOfAKind) return;
    out.back().notes.push_back({found[shownOfAKind].place,
                                std::to_string(found.size() - shownOfAKind) + " more " +
                                    std::string(more) + " from here on are not shown"});
}

// 0,5 or -0,399267118: a comma between two digits, read as two values.
void addDecimalCommas(const SourceText& source, const ReadRecord& record, std::vector<Finding>& out) {
    const std::string& bytes = source.bytes();
    std::vector<Finding> found;
    for (const Taken& taken : record.taken) {
        if (taken.outcome != Outcome::stored) continue;
        const std::string_view left = source.valueText(taken.place, wholeToken);
        const std::size_t comma = taken.place + left.size();
        if (left.empty() || comma + 1 >= bytes.size() || bytes[comma] != ',') continue;
        if (!isDigit(left.back()) || !isDigit(bytes[comma + 1])) continue;
        const std::string_view right = source.valueText(comma + 1, wholeToken);
        if (hasPointOrExponent(left) || hasPointOrExponent(right)) continue;
        found.push_back({comma, Kind::warning,
                         "a decimal comma? " + quoted(std::string(left) + "," + std::string(right)) +
                             " is read as two values, " + quoted(left) + " and " + quoted(right),
                         {}});
    }
    if (found.empty()) return;
    found.front().notes.push_back(
        {found.front().place, "the decimal separator is a point; a comma separates two values"});
    addCapped(out, std::move(found), "decimal commas");
}

void addNullValues(const ReadRecord& record, std::vector<Finding>& out) {
    std::vector<Finding> found;
    for (std::size_t i = 0; i < record.tableValues(); ++i) {
        if (record.taken[i].outcome != Outcome::null) continue;
        if (record.slash && record.taken[i].place == *record.slash) continue;  // the slash's own
        found.push_back({record.taken[i].place, Kind::warning,
                         "a null value: " + valueName(i) + " keeps 0.0", {}});
    }
    if (found.empty()) return;
    found.front().notes.push_back({found.front().place,
                                   "an empty cell, two commas side by side, is a null value: it "
                                   "takes the place of one value of the table"});
    addCapped(out, std::move(found), "null values");
}

void addSlash(const ReadRecord& record, std::vector<Finding>& out) {
    if (!record.slash) return;
    // From the value that the slash itself ends, when its text is empty.
    const std::size_t slash = *record.slash;
    const auto first = std::find_if(record.taken.begin(), record.taken.end(), [slash](const Taken& t) {
        return t.outcome == Outcome::afterSlash || (t.outcome == Outcome::null && t.place == slash);
    });
    if (first == record.taken.end() || first - record.taken.begin() >= static_cast<std::ptrdiff_t>(tableSize)) {
        return;
    }
    const auto index = static_cast<std::size_t>(first - record.taken.begin());
    out.push_back({*record.slash, Kind::warning,
                   "a slash ends the reading: the " + std::to_string(tableSize - index) +
                       " values from " + valueName(index) + " on keep 0.0",
                   {}});
}

// Lines whose count of values differs from the rest of the file's, or is
// no whole number of nodes nor a part of one.
void addLineCounts(const SourceText& source, const ReadRecord& record, std::vector<Finding>& out) {
    std::map<std::size_t, std::pair<std::size_t, std::size_t>> lines;  // line: count, first place
    for (const Taken& taken : record.taken) {
        if (taken.outcome == Outcome::afterSlash) continue;
        if (record.slash && taken.place == *record.slash) continue;  // the slash's own null value
        auto& line = lines.try_emplace(source.lineOf(taken.place), 0, taken.place).first->second;
        ++line.first;
    }
    std::map<std::size_t, std::size_t> counts;  // values a line: lines
    for (const auto& [number, line] : lines) ++counts[line.first];
    if (counts.empty()) return;
    // Lines that make whole nodes, in a pattern of their own (5, 5, 5, 3
    // from a Fortran format of 5 values a line): each node ends where a
    // line ends.
    std::size_t read = 0, nodeEnd = talvorin::valuesPerNode;
    bool wholeNodes = true;
    for (const auto& [number, line] : lines) {
        read += line.first;
        wholeNodes = wholeNodes && read <= nodeEnd;
        if (read == nodeEnd) nodeEnd += talvorin::valuesPerNode;
    }
    if (wholeNodes) return;
    const std::size_t usual =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; })->first;
    std::vector<Finding> found;
    std::optional<std::size_t> firstUsual;
    for (const auto& [number, line] : lines) {
        if (line.first == usual) {
            if (!firstUsual) firstUsual = line.second;
            continue;
        }
        found.push_back({line.second, Kind::warning,
                         "this line holds " + std::to_string(line.first) +
                             " values, where the file's lines hold " + std::to_string(usual),
                         {}});
    }
    const std::size_t node = talvorin::valuesPerNode;
    if (usual % node != 0 && node % usual != 0) {
        out.push_back({*firstUsual, Kind::warning,
                       "the lines hold " + std::to_string(usual) +
                           " values each, neither a whole number of nodes nor a part of one",
                       {{*firstUsual, "a node is 18 values, g00 to eh22; its epoch follows from "
                                      "its place, and the file holds no epochs"}}});
    }
    addCapped(out, std::move(found), "lines of another count");
}

void addValuesBeyond(const ReadRecord& record, std::vector<Finding>& out) {
    if (record.valuesBeyond() == 0) return;
    out.push_back({record.taken[tableSize].place, Kind::warning,
                   counted(record.valuesBeyond(), "value after the 6858th is", "values after the 6858th are") +
                       " never read: the table is 381 nodes of 18 values",
                   {{record.taken[tableSize - 1].place,
                     "the table's last value, " + valueName(tableSize - 1) + ", is this one"}}});
}

// Bytes that are no sign of harm in text the program never reads, but of a
// file that is not what it seems: a byte-order mark, a byte above 0x7F, a
// carriage return alone.
void addOddBytes(const SourceText& source, std::size_t from, std::size_t to,
                 bool carriageReturns, std::vector<Finding>& found) {
    const std::string& bytes = source.bytes();
    for (std::size_t i = from; i < to && i < bytes.size(); ++i) {
        if (bytes.compare(i, 3, "\xEF\xBB\xBF") == 0) {
            found.push_back({i, Kind::warning, "a byte-order mark in text that the program never reads", {}});
            i += 2;
        } else if (aboveAscii(bytes[i])) {
            found.push_back({i, Kind::warning,
                             "a byte above 0x7F (" + hexByte(bytes[i]) +
                                 ") in text that the program never reads",
                             {}});
        } else if (carriageReturns && source.loneCarriageReturn(i)) {
            found.push_back({i, Kind::warning, "a carriage return alone in text that the program never reads", {}});
        }
    }
}

// The text that the steps to the next record pass over, and what follows the table.
void addUnreadText(const SourceText& source, const ReadRecord& record, std::vector<Finding>& out) {
    const std::string& bytes = source.bytes();
    std::size_t tableEnd = source.size();
    if (record.taken.size() >= tableSize) {
        const std::size_t last = record.taken[tableSize - 1].place;
        for (const PassedRecord& passed : record.records) {
            if (passed.to > last) {
                tableEnd = passed.to;
                break;
            }
        }
    }
    std::vector<Finding> lostLines;
    std::vector<Finding> odd;
    for (const PassedRecord& passed : record.records) {
        if (passed.from >= tableEnd) break;
        std::size_t end = std::min(passed.to, source.size());
        if (end > passed.from && bytes[end - 1] == '\n') --end;
        if (end > passed.from && bytes[end - 1] == '\r') --end;
        std::size_t from = passed.from;
        const bool lost = source.loneCarriageReturn(from);
        if (lost) {
            const bool text = std::any_of(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                          bytes.begin() + static_cast<std::ptrdiff_t>(end),
                                          [](char c) { return c != ' ' && c != '\t' && c != '\r'; });
            if (text) {
                lostLines.push_back({from, Kind::warning,
                                     "a carriage return alone ends the record here: what follows it "
                                     "up to the next line feed is never read",
                                     {}});
            }
            ++from;
        }
        addOddBytes(source, from, end, !lost, odd);  // a lost stretch is named once
    }
    addOddBytes(source, tableEnd, source.size(), true, odd);
    addCapped(out, std::move(lostLines), "carriage returns alone");
    addCapped(out, std::move(odd), "such bytes");
}

std::vector<Note> causeNotes(const SourceText& source, const ReadRecord& record,
                             const ReadFailure& failure) {
    const std::string& bytes = source.bytes();
    const std::string_view text = source.valueText(failure.place, wholeToken);
    std::vector<Note> notes;
    auto note = [&](std::string said) { notes.push_back({failure.place, std::move(said)}); };
    const auto high = std::find_if(text.begin(), text.end(), aboveAscii);
    if (failure.place == 0 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        note("the file begins with a byte-order mark (bytes EF BB BF), read as part of the "
             "first value: save the file as plain text without one");
    } else if (high != text.end()) {
        note("byte " + hexByte(*high) + " is no ASCII character (such as a degree sign or a "
             "letter with an accent): the file must hold nothing but the numbers");
    } else if (failure.errorNumber == textio::error::notANumber &&
               std::any_of(text.begin(), text.end(), isLetter)) {
        const bool firstOnLine = record.taken.empty() || source.lineOf(record.taken.back().place) !=
                                                             source.lineOf(failure.place);
        note(firstOnLine ? "this line looks like a header: the file must hold nothing but the numbers"
                         : "text after the numbers of a line is read as the next value: the file "
                           "must hold nothing but the numbers");
    }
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
    case textio::error::endOfData: {
        note("the file holds " + std::to_string(record.taken.size()) +
             " values; the table needs 6858, 381 nodes of 18 values");
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (!source.loneCarriageReturn(i)) continue;
            notes.push_back({i, "the lines end in a carriage return alone: the program ends a record "
                                "there and passes over everything up to a line feed"});
            break;
        }
        break;
    }
    default: break;
    }
    return notes;
}

void addFailure(const SourceText& source, const ReadRecord& record, std::vector<Finding>& out) {
    if (!record.failure || record.failure->variable >= tableSize) return;
    const ReadFailure& failure = *record.failure;
    std::string text = "F" + std::to_string(failure.errorNumber) + " " + failure.phrase;
    const std::string_view value = source.valueText(failure.place);
    if (!value.empty()) text += ": " + quoted(value);
    out.push_back({failure.place, Kind::error, text, causeNotes(source, record, failure)});
}

bool programFails(const ReadRecord& record) {
    return record.failure && record.failure->variable < tableSize;
}

std::string placeText(std::string_view fileName, const SourceText& source, std::size_t place,
                      const std::optional<LineColumn>& shownAt) {
    const LineColumn at = shownAt ? *shownAt : source.at(place);
    return std::string(fileName) + ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
}

std::string summary(const std::vector<Finding>& findings, const ReadRecord& record) {
    if (programFails(record)) {
        const std::size_t stops = record.failure->variable;
        std::size_t errors = 0;
        for (const Finding& finding : findings) errors += finding.kind == Kind::error;
        return "the program stops at value " + std::to_string(stops + 1) + " of 6858, " +
               valueName(stops) + "; " + counted(errors, "error", "errors");
    }
    std::size_t numbers = 0, nulls = 0, afterSlash = 0;
    for (std::size_t i = 0; i < record.tableValues(); ++i) {
        const Outcome outcome = record.taken[i].outcome;
        numbers += outcome == Outcome::stored;
        nulls += outcome == Outcome::null;
        afterSlash += outcome == Outcome::afterSlash;
    }
    std::string text = "6858 values read: " + counted(numbers, "number", "numbers") + ", " +
                       counted(nulls, "null value", "null values");
    if (afterSlash > 0) text += ", " + std::to_string(afterSlash) + " kept after a slash";
    if (record.valuesBeyond() > 0) {
        text += "; " + counted(record.valuesBeyond(), "value", "values") + " after them never read";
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
    return "";
}

}  // namespace

std::string valueName(std::size_t index) {
    const std::size_t node = index / talvorin::valuesPerNode;
    return std::string(valueNames[index % talvorin::valuesPerNode]) + " at " +
           std::to_string(node * 5) + " AD";
}

std::vector<Finding> findingsOf(const SourceText& source, const ReadRecord& record,
                                std::string_view fileName) {
    const MendResult layout = mendExport(source.bytes());
    if (causesExplain(layout)) {
        // A slash is the program's own syntax, which no export's layout explains.
        std::vector<Finding> findings = causeFindings(layout, source, record, fileName);
        addSlash(record, findings);
        return findings;
    }
    std::vector<Finding> findings;
    addFailure(source, record, findings);
    addDecimalCommas(source, record, findings);
    addNullValues(record, findings);
    addSlash(record, findings);
    if (!programFails(record)) {
        addLineCounts(source, record, findings);
        addValuesBeyond(record, findings);
    }
    addUnreadText(source, record, findings);
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.place < b.place; });
    return findings;
}

std::string findingsText(std::string_view fileName, const SourceText& source,
                         const std::vector<Finding>& findings, const ReadRecord& record) {
    std::string text;
    for (const Finding& finding : findings) {
        text += placeText(fileName, source, finding.place, finding.shownAt) + ": " +
                std::string(kindName(finding.kind)) + ": " + finding.text + "\n";
        for (const Note& note : finding.notes) {
            text += placeText(fileName, source, note.place, note.shownAt) + ": note: " + note.text + "\n";
        }
    }
    return text + std::string(fileName) + ": " + summary(findings, record) + "\n";
}

int exitStatus(const std::vector<Finding>& findings) {
    int status = 0;
    for (const Finding& finding : findings) {
        if (finding.kind == Kind::error) return 2;
        if (finding.kind == Kind::warning) status = 1;
    }
    return status;
}

}  // namespace checker
