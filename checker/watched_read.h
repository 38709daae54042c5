// The coefficient file read as the program reads it, by the layer's own
// reader, watched: what the reader meets for each variable is kept as
// data, with its place as the reader tells it, and after the table's
// 6858th value the same reader goes on, for a bounded stretch, to count
// the values that the program never reads.  What is kept is what the
// findings need, never the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/coefficients.h"
#include "checker/source_text.h"
#include "textio/free_form_reader.h"

namespace checker {

inline constexpr std::size_t tableSize =
    static_cast<std::size_t>(talvorin::nodeCount) * talvorin::valuesPerNode;
// How far past the table's last value the checker reads to look at what
// follows, in bytes.
inline constexpr std::uint64_t lookBeyondBound = std::uint64_t{1} << 20;
// Of each kind of finding the first few are shown, then a note says how many more.
inline constexpr std::size_t shownOfAKind = 5;

enum class Outcome : std::uint8_t {
    stored,      // a number
    null,        // a null value: the variable keeps 0.0
    afterSlash,  // a slash has ended the statement: the variable keeps 0.0
};

// One variable of the table: what it got, and where its value text begins
// (for a repeat form, where its count begins).
struct Taken {
    Place place;
    Outcome outcome;
};

// The failure that ended the reading, where it happened.
struct ReadFailure {
    int errorNumber = 0;
    std::string phrase;
    Place place;
    std::string text;          // the value text, as far as the reader took it
    std::size_t variable = 0;  // the index of the variable being read
};

// The first few of one kind, one more than are shown, and how many in all.
template <class T>
struct Capped {
    std::vector<T> first;
    std::size_t count = 0;
    void add(T seen) {
        if (first.size() <= shownOfAKind) first.push_back(std::move(seen));
        ++count;
    }
};

struct Sighting {
    Place place;
    std::string text;
};

// 0,5: a value ended by a comma and the next one right after it, two
// integers that a decimal comma would make.
struct DecimalComma {
    Place comma;
    std::string left;
    std::string right;
};

// The values of one line.
struct LineValues {
    std::uint64_t line;
    std::size_t values;
    Place first;
};

// Everything the reader told that the findings need, in the order it told it.
struct ReadRecord {
    std::vector<Taken> taken;  // the table's variables, at most 6858
    std::size_t valuesBeyond = 0;
    Place firstBeyond;         // the first value after the table's
    bool slashEnded = false;   // a slash has ended the statement
    std::optional<Place> slash;
    std::optional<ReadFailure> failure;
    Capped<DecimalComma> decimalCommas;
    std::vector<LineValues> lines;      // each line that holds values, in order
    Capped<Place> lostRecords;          // a record ended by a carriage return alone, text after it
    Capped<Sighting> unreadOddBytes;    // odd bytes in text that the program never reads
    bool startsWithByteOrderMark = false;
    std::optional<Place> firstLoneCarriageReturn;
    // The most decimals that a table value's text carries, and the first
    // value that carries them.
    std::optional<int> mostDecimals;
    Place mostDecimalsAt;
    Place end;                          // where the reading ended
    std::optional<Place> lookedNoFurther;  // the bound after the table was met here

    std::size_t tableValues() const { return taken.size(); }
    std::size_t variables() const { return taken.size() + valuesBeyond; }
};

// The decimals that a number text carries: the digits after its point; a
// value in scientific form counts by the number it writes before its
// exponent, so that -3.992671e-01 (C's %.6e) has 6, like 12.345678.  A
// repeat form r*v counts by v.
int decimalsOf(std::string_view text);

// Keeps what the reader tells, with places from the source text, which
// holds the bytes the unit has read up to the reader's place and a little
// beyond.
class ReadWatcher final : public textio::ReadObserver {
public:
    ReadWatcher(ReadRecord& record, SourceText& source) : record_(record), source_(source) {}

    void valueBegins(std::uint64_t place) override;
    void valueEnds(std::uint64_t place) override { end_ = place; }
    void repeatForm(std::uint64_t, std::int32_t) override {}
    void stored() override { take(Outcome::stored); }
    void nullValue() override { take(Outcome::null); }
    void slash(std::uint64_t place) override {
        if (!record_.slash) record_.slash = source_.at(place);
    }
    void passedAfterSlash() override { take(Outcome::afterSlash); }
    void recordPassed(std::uint64_t from, std::uint64_t to) override;

    // Notes `failure` as the end of the reading, the unit at `offset`.
    void noteFailure(const textio::RunTimeError& failure, std::uint64_t offset);
    // The reading has ended: what follows the table is looked at.
    void finish(const std::optional<std::uint64_t>& lookedTo);

private:
    void take(Outcome outcome);
    void countOnLine(const Place& place, Outcome outcome);
    void noteDecimalComma(Outcome outcome);
    void passText(std::uint64_t from, std::uint64_t to);
    void noteOddBytes(std::uint64_t from, std::uint64_t to, bool carriageReturns);
    void lookAtUnreadText(std::uint64_t to);

    ReadRecord& record_;
    SourceText& source_;
    std::uint64_t begin_ = 0;  // of the value text told last
    Place beginPlace_;
    std::optional<std::uint64_t> end_;
    bool begunSinceTake_ = false;
    // A stored integer ended by a comma: the left of a decimal comma, when
    // the next value follows the comma at once.
    std::optional<DecimalComma> pendingComma_;
    std::uint64_t pendingRight_ = 0;
    std::optional<std::uint64_t> tableEnd_;  // where the text after the table begins
    std::uint64_t unreadLookedAt_ = 0;       // what follows the table is looked at up to here
};

// Reads the 6858 values of the file on `unit` into `table` node after
// node, as the program does, then goes on reading beyond them as `reading`
// lets it.  Returns when a slash has ended the statement; otherwise the
// reading ends in a failure raised through `terminator` (at the latest the
// end of the data).
class ReadingSystem;
void readCoefficientFile(textio::Terminator& terminator, textio::Unit& unit, ReadingSystem& reading,
                         ReadWatcher& watcher, ReadRecord& record, talvorin::CoefficientTable& table);

}  // namespace checker
