// Arbitrary bytes as the data of a unit, read by one free-form statement of
// many real variables.  The first byte chooses the unit: a file, redirected
// console input, or a terminal delivering one line per read.  Every input
// must end either with its values or with exactly one run-time error.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "tests/fuzz/memory_system.h"
#include "textio/free_form_reader.h"
#include "textio/run.h"
#include "textio/io_api.h"

using fuzzing::countAndUnwind;
using fuzzing::failures;
using fuzzing::Raised;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    const unsigned choice = bytes[0] % 3;  // 0 file, 1 redirected console, 2 terminal
    const std::string_view data(reinterpret_cast<const char*>(bytes) + 1, size - 1);

    fuzzing::MemorySystem system;
    system.file = std::string(data);
    system.input = data;
    system.terminal = choice == 2;
    textio::Runtime run(system, countAndUnwind);
    failures = 0;
    int unit = textio::consoleInputUnit;
    double variables[64];
    for (double& variable : variables) variable = -1.0;
    try {
        if (choice == 0) {
            unit = 7;
            textio::openUnit(run, unit, "data.inp", 8);
        }
        textio::FreeFormReader& reader = textio::beginFreeFormInput(run, unit);
        for (double& variable : variables) textio::inputReal(reader, variable);
        textio::end(reader);
    } catch (const Raised&) {
        if (failures != 1) __builtin_trap();
        return 0;
    }
    if (failures != 0) __builtin_trap();
    for (double variable : variables) {
        if (!std::isfinite(variable)) __builtin_trap();  // no text gives an infinity or a NaN
    }
    return 0;
}
