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

// What a reader met, told as it goes, for a tool that shows where a file's
// values come from.  A place is the offset of a byte in a file unit's data.
// Each variable of the statement ends in exactly one of stored, nullValue
// and passedAfterSlash.
class ReadObserver {
public:
    // The text of the next value begins at `place` (its first byte that is
    // not a blank before it): a number, a separator that makes a null value,
    // a repeat count, a quote or a parenthesis.
    virtual void valueBegins(std::uint64_t place) = 0;
    // The value text that began last ends before `place`: the offset just
    // past its last byte (a closing quote or parenthesis included), where
    // the byte that ends it lies.  Told once the reader has met that byte,
    // before a record end that ends the value is passed.  An empty text (a
    // null value) ends where it begins.  Not told for a value whose text
    // made the statement fail before its end.
    virtual void valueEnds(std::uint64_t place) = 0;
    // The asterisk at `place` makes the value text so far a repeat count.
    virtual void repeatForm(std::uint64_t place, std::int32_t count) = 0;
    // The variable was given the value converted from the current value text.
    virtual void stored() = 0;
    // The variable keeps its value: the value text is empty.
    virtual void nullValue() = 0;
    // The slash at `place` ends the statement after this value.
    virtual void slash(std::uint64_t place) = 0;
    // The variable keeps its value: a slash has ended the statement.
    virtual void passedAfterSlash() = 0;
    // The step to the next record passed over the bytes from `from` up to
    // `to`, the line feed that ends the record included.
    virtual void recordPassed(std::uint64_t from, std::uint64_t to) = 0;

protected:
    ~ReadObserver() = default;
};

// The program's reader tells no one: every call is empty and inline, and
// so vanishes with its arguments.
struct NoObserver {
    void valueBegins(std::uint64_t) {}
    void valueEnds(std::uint64_t) {}
    void repeatForm(std::uint64_t, std::int32_t) {}
    void stored() {}
    void nullValue() {}
    void slash(std::uint64_t) {}
    void passedAfterSlash() {}
    void recordPassed(std::uint64_t, std::uint64_t) {}
};

// One input statement, alive while it runs; its state is its own.
// `Observer` is NoObserver, or ReadObserver& for a reader that is watched.
template <class Observer>
class BasicFreeFormReader {
public:
    // Begins a statement on `unit` (the console input unit or a connected
    // file unit).  Takes no character yet.
    BasicFreeFormReader(UnitMap& units, int unit, Observer observer = Observer{});
    // Begins a statement on a unit that is no part of a unit map; every
    // failure goes to `terminator`.
    BasicFreeFormReader(Terminator& terminator, Unit& unit, Observer observer);

    // Takes the value for the next variable of the list; on the console this
    // is where a line is waited for.
    void inputReal(double& variable);
    // Ends the statement: the rest of the current record is passed over,
    // unless the last value was ended by the end of its record.
    void end();

private:
    enum class ValueMode { plain, quoted, parenthesised };

    void convertValue(double& variable);
    bool takeNumberInPlace(double& variable);
    void takeValue();
    void noteValueBegins(char c);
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
    Observer observer_;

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

// The program's reader, and the one a checking tool watches; both are
// compiled once, in free_form_reader.cpp.  The program's is a class of its
// own, the statement handle that the face declares.
extern template class BasicFreeFormReader<NoObserver>;
extern template class BasicFreeFormReader<ReadObserver&>;
class FreeFormReader : public BasicFreeFormReader<NoObserver> {
public:
    using BasicFreeFormReader<NoObserver>::BasicFreeFormReader;
};
using WatchedFreeFormReader = BasicFreeFormReader<ReadObserver&>;

}  // namespace textio
