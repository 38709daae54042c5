// The causes of an export's layout as the checker's findings: each cause
// one finding at its place, in the exporting tool's terms, with what to do
// there as a note.  What a cause explains (lines of 35 values, an error
// where the program stops, commas of an epoch column) is no finding of its
// own: the program's outcome is at most a note under the first cause.
#pragma once

#include <string_view>
#include <vector>

#include "app/coefficients.h"
#include "checker/export_layout.h"
#include "checker/findings.h"
#include "checker/reading_system.h"
#include "checker/source_text.h"
#include "checker/watched_read.h"

namespace checker {

// The first bytes of the file, as far as SourceText::sampleMost, for the
// layout: what the unit read, and where the reading ended before the data
// did (the program stopped early), the rest read on through `reading`,
// which stops after a short read, where a FIFO's next read could wait.
// True where the sample is the whole file: a read met its end.  The
// standard input is not read on (`readOn` false): what the program left
// unread there is left for whoever reads it next.
bool completeSample(ReadingSystem& reading, platform::FileHandle handle, const SourceText& source,
                    bool readOn);

// True where the layout's causes stand in place of the reader's findings:
// the export departs from a coefficient file in its layout.  A cell that
// is no number, an empty cell or a count of values other than 6858 alone
// are the reader's to name, value by value, as the program meets them.
bool causesExplain(const MendResult& layout);

// The findings of the file: where the layout's causes explain the reading,
// the causes, errors where the program would stop and warnings where it
// would run with values not as meant, and a slash, which no layout
// explains; else the reader's findings (findingsOf).  `fileName` is the
// name that the advice of --fix shows.
std::vector<Finding> findingsWithCauses(const MendResult& layout, const ReadRecord& record,
                                        const talvorin::CoefficientTable& table, std::string_view fileName);

}  // namespace checker
