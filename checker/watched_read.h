// The coefficient file read as the program reads it, by the layer's own
// reader, watched: what the reader meets for each variable is kept as
// data, and after the table's 6858th value the same reader goes on to the
// end of the file, to count the values that the program never reads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/coefficients.h"
#include "textio/free_form_reader.h"

namespace checker {

inline constexpr std::size_t tableSize = talvorin::nodeCount * talvorin::valuesPerNode;

enum class Outcome : std::uint8_t {
    stored,      // a number
    null,        // a null value: the variable keeps 0.0
    afterSlash,  // a slash has ended the statement: the variable keeps 0.0
};

// One variable of the statement: what it got, and where its value text
// begins (for a repeat form, where its count begins).
struct Taken {
    std::size_t place;
    Outcome outcome;
};

struct PassedRecord {
    std::size_t from;
    std::size_t to;  // after the line feed
};

// The failure that ended the reading, where it happened.
struct ReadFailure {
    int errorNumber = 0;
    std::string phrase;
    std::size_t place = 0;
    std::size_t variable = 0;  // the index of the variable being read
};

// Everything the reader told, in the order it told it: the table's
// variables first, then those read beyond it.
struct ReadRecord {
    std::vector<Taken> taken;
    std::vector<PassedRecord> records;
    std::optional<std::size_t> slash;
    std::optional<ReadFailure> failure;
    std::size_t place = 0;  // where the value being read begins

    std::size_t tableValues() const { return std::min(taken.size(), tableSize); }
    std::size_t valuesBeyond() const { return taken.size() - tableValues(); }
};

// Keeps what the reader tells in a ReadRecord.  Its places fit a size_t:
// the checker holds the whole file in memory beside the reader.
class ReadWatcher final : public textio::ReadObserver {
public:
    explicit ReadWatcher(ReadRecord& record) : record_(record) {}

    void valueBegins(std::uint64_t place) override { record_.place = at(place); }
    void repeatForm(std::uint64_t, std::int32_t) override {}
    void stored() override { take(Outcome::stored); }
    void nullValue() override { take(Outcome::null); }
    void slash(std::uint64_t place) override {
        if (!record_.slash) record_.slash = at(place);
    }
    void passedAfterSlash() override { take(Outcome::afterSlash); }
    void recordPassed(std::uint64_t from, std::uint64_t to) override {
        record_.records.push_back({at(from), at(to)});
    }

private:
    static std::size_t at(std::uint64_t place) { return static_cast<std::size_t>(place); }
    void take(Outcome outcome) { record_.taken.push_back({record_.place, outcome}); }
    ReadRecord& record_;
};

// Reads the 6858 values of the file on `unit` into `table` node after
// node, as the program does, then goes on reading beyond them.  Returns
// only when a slash has ended the statement; otherwise the reading ends in
// a failure raised through `terminator` (at the latest the end of the data).
void readCoefficientFile(textio::Terminator& terminator, textio::Unit& unit, ReadRecord& record,
                         talvorin::CoefficientTable& table);

// Notes `failure` as the end of the reading in `record`.
void noteFailure(ReadRecord& record, const textio::RunTimeError& failure, std::size_t dataSize);

}  // namespace checker
