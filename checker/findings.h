// What the checker finds in a coefficient file, as data: each finding a
// place, a kind and a text, with the notes that explain it; and their
// output in the form compilers use, which editors and IDEs jump to:
// FILE:LINE:COLUMN: error: ..., warning: ..., note: ....
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/coefficients.h"
#include "checker/source_text.h"
#include "checker/watched_read.h"

namespace checker {

// The name that findings give the standard input (a FILE of "-").
inline constexpr std::string_view standardInputName = "<stdin>";

enum class Kind { error, warning, note };

struct Note {
    Place place;
    std::string text;
};

struct Finding {
    Place place;
    Kind kind;
    std::string text;
    std::vector<Note> notes;
};

// Every finding of the reading in `record`, in the order of their places;
// `table` is the table as the program holds it after the read.
std::vector<Finding> findingsOf(const ReadRecord& record, const talvorin::CoefficientTable& table);

// The findings, one a line, then the last line: how many values were read and how.
std::string findingsText(std::string_view fileName, const std::vector<Finding>& findings,
                         const ReadRecord& record);

// 2 when the program would fail on the file, 1 for warnings only, else 0.
int exitStatus(const std::vector<Finding>& findings);

// The name the report gives table value `index` (from 0): the value's
// name and its node's epoch, as in "g10 at 5 AD".
std::string valueName(std::size_t index);

// The epoch of the node with index `node` (from 0), as text: "1900 AD".
std::string epochText(std::size_t node);

}  // namespace checker
