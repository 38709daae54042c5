// Free-form output of text items: one statement puts a leading blank, then
// its items side by side, at most 79 characters of text to a record.  No
// items: a record of one blank.
#pragma once

#include <cstddef>

#include "textio/io_api.h"
#include "textio/terminator.h"
#include "textio/unit.h"
#include "textio/unit_map.h"

namespace textio {

inline constexpr std::size_t freeFormLineWidth = 79;

// One free-form output statement, alive while it runs.
class FreeFormOutput {
public:
    // Begins the statement on `unit` with an empty record.
    FreeFormOutput(UnitMap& units, int unit);
    void outputText(TextItem item);
    // Ends the last record.
    void end();

private:
    Terminator& terminator_;
    Unit& unit_;
    std::size_t room_ = freeFormLineWidth;  // text the current record still takes
};

}  // namespace textio
