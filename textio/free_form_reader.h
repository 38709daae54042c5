// The free-form reader: one input statement that fills a list of real
// variables from the records of a unit.  Values are separated by blanks,
// tabs, commas and record ends; a variable can be skipped with a null value,
// one value can serve several variables through a repeat form r*v, and a
// slash ends the statement early.  A variable that gets no value keeps what
// it held.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "textio/terminator.h"
#include "textio/unit.h"
#include "textio/unit_map.h"

namespace textio {

inline constexpr std::size_t valueTextSize = longestText + 1;  // the longest value and a terminator

// One input statement, alive while it runs; its state is its own.
class FreeFormReader {
public:
    // Begins a statement on `unit` (the console input unit or a connected
    // file unit).  Takes no character yet.
    FreeFormReader(UnitMap& units, int unit);

    // Takes the value for the next variable of the list; on the console this
    // is where a line is waited for.
    void inputReal(double& variable);
    // Ends the statement: the rest of the current record is passed over,
    // unless the last value was ended by the end of its record.
    void end();

private:
    enum class ValueMode { plain, quoted, parenthesised };

    bool takeNumberInPlace(double& variable);
    void takeValue();
    bool crossRecordEnd();
    bool takeQuotedByte(char c);
    bool takeUnquotedByte(char c, bool recordEnd);
    void takeRepeatCount();
    bool takeComma();
    void appendToValue(char c);
    void nextRecord();
    [[noreturn]] void fail(int errorNumber);

    Terminator& terminator_;
    Unit* unit_;

    std::array<char, valueTextSize> valueText{};
    std::size_t valueLength = 0;
    ValueMode valueMode = ValueMode::plain;
    char quoteChar = '\'';
    char lastSeparator = ',';  // a blank stands for a blank, a tab and a record end
    std::int32_t repeatLeft = 0;
    bool endedAtRecordEnd = false;
    // An asterisk has been met for this value.  Kept here rather than read off
    // repeatLeft so that 1* behaves like every other count: 1* followed by a
    // separator is one null value, in every position, as 2* gives two.
    bool countRead = false;
};

}  // namespace textio
