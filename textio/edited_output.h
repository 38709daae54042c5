// Edited output: one record laid out by a FormatString, its quoted text where
// it stands and each real value in the next fixed-point field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "textio/fixed_field.h"
#include "textio/format.h"

namespace textio {

class Runtime;
struct Unit;

// The edited-output statement.  One instance serves every statement of a
// run: the compiled format, the value buffer and the field buffer are kept
// and reused, so a statement takes no memory per value or per field.
class EditedOutput {
public:
    explicit EditedOutput(Runtime& run);
    EditedOutput(const EditedOutput&) = delete;
    EditedOutput& operator=(const EditedOutput&) = delete;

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
    // The value buffer begins at this size and grows by it whenever fewer
    // than valueReserve bytes are left.
    static constexpr std::size_t valueBufferStep = 20000;
    static constexpr std::size_t valueReserve = 1000;

    // Moves to the field that takes the next value.  True when a value waits
    // and the current field takes it; false when output stops here.
    bool nextField(Unit& unit, bool valueWaiting);
    void putField(Unit& unit, double value);
    void appendRepeated(Unit& unit, char c, std::size_t count);
    void growValueBuffer();

    Runtime& run_;
    int unit_ = 0;
    CompiledFormat format_;

    std::unique_ptr<unsigned char[]> values_;
    std::size_t valueCapacity_ = 0;
    std::size_t valueBytes_ = 0;

    std::size_t position_ = 0;  // the next operation of format_
    FixedField current_;
    std::int64_t remainingRepeats_ = 0;

    FieldBuffer field_{};
};

}  // namespace textio
