#include "checker/cause_findings.h"

#include <algorithm>
#include <string>

namespace checker {
namespace {

// The offset of a line and column as the layout counts them, for the
// order of the findings; the place shown is the layout's own.
std::size_t offsetOf(const SourceText& source, std::size_t line, std::size_t column) {
    const std::string& bytes = source.bytes();
    std::size_t start = 0;
    for (std::size_t at = 1; at < line && start < bytes.size(); ++start) {
        if (bytes[start] == '\n' || source.loneCarriageReturn(start)) ++at;
    }
    return std::min(start + column - 1, bytes.size());
}

bool contentOnly(CauseKind kind) {
    return kind == CauseKind::notANumber || kind == CauseKind::emptyCell || kind == CauseKind::valueCount;
}

// What the program makes of the file, said once under the first cause.
Note outcomeNote(const SourceText& source, const ReadRecord& record) {
    if (record.failure && record.failure->variable < tableSize) {
        const ReadFailure& failure = *record.failure;
        std::string text = "the program stops here, at value " + std::to_string(failure.variable + 1) +
                           " of 6858: F" + std::to_string(failure.errorNumber) + " " + failure.phrase;
        const std::string_view value = source.valueText(failure.place);
        if (!value.empty()) text += ": '" + std::string(value) + "'";
        return {failure.place, std::move(text), {}};
    }
    return {0, "the program runs on this file without an error, but with a table that is not the "
               "export's: its report would be wrong",
            std::nullopt};
}

}  // namespace

bool causesExplain(const MendResult& layout) {
    return std::any_of(layout.causes.begin(), layout.causes.end(),
                       [](const LayoutCause& cause) { return !contentOnly(cause.kind); });
}

std::vector<Finding> causeFindings(const MendResult& layout, const SourceText& source,
                                   const ReadRecord& record, std::string_view fileName) {
    const bool stops = record.failure && record.failure->variable < tableSize;
    std::vector<Finding> findings;
    for (const LayoutCause& cause : layout.causes) {
        const LineColumn at{cause.line, cause.column};
        Finding finding{offsetOf(source, cause.line, cause.column), stops ? Kind::error : Kind::warning,
                        cause.text, {}, at};
        finding.notes.push_back({finding.place, "in the exporting tool: " + cause.advice, at});
        findings.push_back(std::move(finding));
    }
    if (findings.empty()) return findings;
    Finding& first = findings.front();
    Note outcome = outcomeNote(source, record);
    if (!stops) outcome = {first.place, outcome.text, first.shownAt};
    first.notes.push_back(std::move(outcome));
    if (layout.mended()) {
        first.notes.push_back({first.place,
                               "coeff_talvorin-7-check --fix -o KVR_coeff_00.inp " + std::string(fileName) +
                                   " writes the table as a clean coefficient file",
                               first.shownAt});
    }
    return findings;
}

}  // namespace checker
