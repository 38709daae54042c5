// Edited output: one record laid out by a FormatString, its quoted text where
// it stands and each real value in the next fixed-point field.
#pragma once

#include <cstddef>
#include <cstdint>

#include "textio/fixed_field.h"
#include "textio/format.h"
#include "textio/growing_array.h"

namespace textio {

class Runtime;
class Unit;

// The edited-output statement.  One instance serves every statement of a
// run: the compiled format, the values and the field buffer are kept and
// reused, so a statement takes no memory per value or per field once the
// run has had a statement with as many values.
class EditedOutput {
public:
    // Never fails: without memory for the values of the report's widest
    // row it is not ready(), which the program, making it before its first
    // statement, reports as the start-up's failure; a statement asks for
    // the memory again.
    explicit EditedOutput(Runtime& run);
    EditedOutput(const EditedOutput&) = delete;
    EditedOutput& operator=(const EditedOutput&) = delete;

    // Whether the room for the values of the report's widest row was had.
    bool ready() const { return values_.capacity() >= valuesReserved; }

    // Begins a statement on `unit` (the console output unit or -32767 to
    // 32767) with the format text; `length` -1 reads up to the first zero byte.
    void startEditedOutput(int unit, const char* format, int length);
    // Copies one value for the next field.
    void addRealValue(double value);
    // Writes the record: literal text where it stands, each value in the next
    // field, stopping at the first field without a value or at the end of
    // the format.  A fault of the format is reported only if output reaches it.
    void endEditedOutput();

private:
    // Room for the values of the report's widest row before any growth.
    static constexpr std::size_t valuesReserved = 8;

    // Moves through the format, putting out its text, to the field that
    // takes the next value (`valueWaiting`: with a value waiting, a format
    // without a field fails), or, when output stops, to the next field or
    // the end of the format.
    void nextField(Unit& unit, bool valueWaiting);
    void putField(Unit& unit, double value);
    void appendRepeated(Unit& unit, char c, std::size_t count);

    Runtime& run_;
    int unit_ = 0;
    CompiledFormat format_;

    // Each value as the bits of its double: storing and fetching it copies
    // bytes and is never a floating-point load or store.
    GrowingArray<std::uint64_t> values_;

    std::size_t position_ = 0;  // the next operation of format_
    FixedField current_;
    std::int64_t remainingRepeats_ = 0;

    FieldBuffer field_{};
};

}  // namespace textio
