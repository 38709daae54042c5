// The causes of an export's layout as the checker's findings: each cause
// one finding at its place, in the exporting tool's terms, with what to do
// there as a note.  What a cause explains (lines of 35 values, an error
// where the program stops, commas of an epoch column) is no finding of its
// own: the program's outcome is at most a note under the first cause.
#pragma once

#include <string_view>
#include <vector>

#include "checker/export_layout.h"
#include "checker/findings.h"
#include "checker/source_text.h"
#include "checker/watched_read.h"

namespace checker {

// True where the layout's causes stand in place of the reader's findings:
// the export departs from a coefficient file in its layout.  A cell that
// is no number, an empty cell or a count of values other than 6858 alone
// are the reader's to name, value by value, as the program meets them.
bool causesExplain(const MendResult& layout);

// The causes as findings: errors where the program would stop, warnings
// where it would run with values not as meant.  `fileName` is the name
// that --fix is shown with.
std::vector<Finding> causeFindings(const MendResult& layout, const SourceText& source,
                                   const ReadRecord& record, std::string_view fileName);

}  // namespace checker
