// Arbitrary format text and a few values (any bit patterns, NaNs included)
// through one edited-output statement, with the floating-point traps armed.
// The first byte chooses the unit, how the length is given and how many
// values follow (8 bytes each); the rest is the format text.  Every input
// must end either with its record(s) on the file or with exactly one
// run-time error.
#include <cfenv>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/fuzz/memory_system.h"
#include "tests/support/floating_point_traps.h"
#include "textio/edited_output.h"
#include "textio/format.h"
#include "textio/run.h"
#include "textio/io_api.h"

namespace {

using fuzzing::countAndUnwind;
using fuzzing::failures;
using fuzzing::Raised;


// Wide fields only cost time (their blanks go out one buffer at a time).
bool fieldsAreNarrow(const std::string& format, int length) {
    textio::CompiledFormat compiled;
    textio::compileFormat(textio::FormatString{format.c_str(), length}, compiled);
    return std::all_of(compiled.operations.begin(), compiled.operations.end(),
                       [](const textio::FormatOperation& operation) {
                           return operation.kind != textio::OperationKind::fixedField ||
                                  operation.field.width <= 4096;
                       });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t control = data[0];
    std::size_t valueCount = std::min<std::size_t>(control & 7, (size - 1) / 8);
    const bool onConsole = (control & 0x08) != 0;
    const bool lengthMinusOne = (control & 0x10) != 0;
    const bool unitOutOfRange = (control & 0x60) == 0x60;

    const std::uint8_t* valueBytes = data + 1;
    const std::uint8_t* text = valueBytes + 8 * valueCount;
    const std::string format(reinterpret_cast<const char*>(text), size - 1 - 8 * valueCount);
    const int length = lengthMinusOne ? -1 : static_cast<int>(format.size());
    if (!fieldsAreNarrow(format, length)) return 0;

    fuzzing::MemorySystem system;
    textio::Runtime run(system, countAndUnwind);
    textio::openUnit(run, 0, "fuzz.dat", 8);
    failures = 0;
    bool raised = false;

    std::feclearexcept(FE_ALL_EXCEPT);
    support::enableTraps(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    try {
        int unit = unitOutOfRange ? 40000 : onConsole ? textio::consoleOutputUnit : 0;
        textio::EditedOutput& out = textio::beginEditedOutput(run, unit, format.c_str(), length);
        for (std::size_t k = 0; k < valueCount; ++k) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, valueBytes + 8 * k, 8);
            double value;
            std::memcpy(&value, &bits, 8);
            textio::outputReal(out, value);
        }
        textio::end(out);
    } catch (const Raised&) {
        raised = true;
    }
    fedisableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);

    if (raised != (failures == 1)) __builtin_trap();
    if (!raised) {
        textio::closeUnit(run, 0, "KEEP", 4);
        const bool recordOnFile = system.file.size() >= 2 &&
                                  system.file.compare(system.file.size() - 2, 2, "\r\n") == 0;
        if (!onConsole && !recordOnFile) __builtin_trap();
        if (onConsole && !system.file.empty()) __builtin_trap();
    }
    return 0;
}
