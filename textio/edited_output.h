// Edited output: one record laid out by a FormatString, its quoted text where
// it stands and each real value in the next fixed-point field; the memory
// its statements share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "textio/fixed_field.h"
#include "textio/format.h"
#include "textio/growing_array.h"
#include "textio/unit.h"
#include "textio/unit_map.h"

namespace textio {

// The memory of every edited-output statement of a run, owned by the run and
// reused: the compiled format, the values and the field buffer, so a
// statement takes no memory per value or per field once the run has had a
// statement with as many values.
struct EditedOutputMemory {
    // Room for the values of the report's widest row before any growth.
    static constexpr std::size_t valuesReserved = 8;

    // Asks for the room for the report's widest row; false without it (a
    // statement asks for the memory again).
    [[nodiscard]] bool reserve() { return values.reserve(valuesReserved); }

    CompiledFormat format;
    // Each value as the bits of its double: storing and fetching it copies
    // bytes and is never a floating-point load or store.
    GrowingArray<std::uint64_t> values;
    FieldBuffer field{};
};

// One edited-output statement, alive while it runs.
class EditedOutput {
public:
    // Begins a statement on `unit` (the console output unit or -32767 to
    // 32767) with the format text; `length` -1 reads up to the first zero
    // byte.  Without memory for the compiled format the statement fails with 6700.
    EditedOutput(UnitMap& units, EditedOutputMemory& memory, int unit, const char* format,
                 int length);
    // Copies one value for the next field.
    void outputReal(double value);
    // Writes the record: literal text where it stands, each value in the next
    // field, stopping at the first field without a value or at the end of
    // the format.  A fault of the format is reported only if output reaches it.
    void end();

private:
    // Moves through the format, putting out its text, to the field that
    // takes the next value (`valueWaiting`: with a value waiting, a format
    // without a field fails), or, when output stops, to the next field or
    // the end of the format.
    void nextField(Unit& unit, bool valueWaiting);
    void putField(Unit& unit, double value);
    void appendRepeated(Unit& unit, char c, std::size_t count);

    UnitMap& units_;
    Terminator& terminator_;
    EditedOutputMemory& memory_;
    int unit_;

    std::size_t position_ = 0;  // the next operation of the format
    FixedField current_;
    std::int64_t remainingRepeats_ = 0;
};

}  // namespace textio
