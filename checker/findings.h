// What the checker finds in a coefficient file, as data: each finding a
// place, a kind and a text, with the notes that explain it; and their
// output in the form compilers use, which editors and IDEs jump to:
// FILE:LINE:COLUMN: error: ..., warning: ..., note: ....
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checker/source_text.h"
#include "checker/watched_read.h"

namespace checker {

enum class Kind { error, warning, note };

// A place is a byte offset in the file; where the line and column shown
// are not those of the byte (a cause in UTF-16 text counts characters),
// `shownAt` holds them.
struct Note {
    std::size_t place;
    std::string text;
    std::optional<LineColumn> shownAt = std::nullopt;
};

struct Finding {
    std::size_t place;
    Kind kind;
    std::string text;
    std::vector<Note> notes;
    std::optional<LineColumn> shownAt = std::nullopt;
};

// Every finding of the reading in `record`, in the order of their places.
// Where the export's layout departs from a coefficient file, its causes
// stand first, in place of what they explain (checker/cause_findings.h);
// `fileName` is the name they give --fix.
std::vector<Finding> findingsOf(const SourceText& source, const ReadRecord& record,
                                std::string_view fileName = "FILE");

// The findings, one a line, then the last line: how many values were read and how.
std::string findingsText(std::string_view fileName, const SourceText& source,
                         const std::vector<Finding>& findings, const ReadRecord& record);

// 2 when the program would fail on the file, 1 for warnings only, else 0.
int exitStatus(const std::vector<Finding>& findings);

// The name the report gives table value `index` (from 0): the value's
// name and its node's epoch, as in "g10 at 5 AD".
std::string valueName(std::size_t index);

}  // namespace checker
