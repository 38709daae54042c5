/*
 * Turns the causes found in an export's layout into findings, or falls back on the reader's own
 * findings where those causes explain nothing. completeSample first fills the sample from which a
 * layout can be judged. findingsWithCauses then asks causesExplain which of the two sets to
 * return, and programStops decides both the severity of the causes and the wording of the outcome
 * note.
 */
#include "checker/cause_findings.h"

#include <algorithm>
#include <string>

namespace checker {
namespace {

bool contentOnly(CauseKind kind) {
    return kind == CauseKind::notANumber || kind == CauseKind::emptyCell || kind == CauseKind::valueCount;
}

// A value text between apostrophes, bytes that cannot be shown as \xNN.
std::string quoted(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string shown = "'";
    for (char c : text) {
        // Plain char may be signed: without the cast, byte 0xE9 could be negative and index
        // outside digits. With it, 0xE9 gives digits 14 and 9, shown as \xE9.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E) {
            shown += "\\x";
            shown += digits[byte >> 4];
            shown += digits[byte & 0xF];
        } else {
            shown += c;
        }
    }
    return shown + "'";
}

// A failure at variable tableSize or beyond does not count as a stop, since by then every value of
// the table has been read; the index counts from 0.
bool programStops(const ReadRecord& record) {
    return record.failure && record.failure->variable < tableSize;
}

// What the program makes of the file, said once under the first cause.
Note outcomeNote(const ReadRecord& record, const Place& cause) {
    if (!programStops(record)) {
        return {cause, "the program runs on this file without an error, but with a table that is not "
                       "the export's: its report would be wrong"};
    }
    const ReadFailure& failure = *record.failure;
    std::string text = "the program stops here, at value " + std::to_string(failure.variable + 1) +
                       " of 6858: F" + std::to_string(failure.errorNumber) + " " + failure.phrase;
    if (!failure.text.empty()) text += ": " + quoted(failure.text);
    return {failure.place, std::move(text)};
}

}  // namespace

bool completeSample(ReadingSystem& reading, platform::FileHandle handle, const SourceText& source,
                    bool readOn) {
    // A sample filled exactly to sampleMost is reported as incomplete, even at the end of the
    // data, because its size cannot show whether more bytes followed.
    if (reading.endMet()) return source.sample().size() < SourceText::sampleMost;
    if (!readOn || source.sample().size() >= SourceText::sampleMost || reading.boundMet()) return false;
    reading.lookBeyond(source.size(), SourceText::sampleMost - source.sample().size());
    char block[65536];
    for (;;) {
        // The bytes in block are not used here. The offset is taken afresh from source each turn,
        // so the loop advances only as source grows with the reads.
        const std::uint64_t at = source.size();
        std::size_t count = 0;
        if (reading.readAt(handle, at, block, sizeof block, count) != platform::Failure::none) return false;
        // A count of zero is not enough to prove the end; the reading must also have met it.
        if (count == 0) return reading.endMet() && source.sample().size() < SourceText::sampleMost;
    }
}

bool causesExplain(const MendResult& layout) {
    return std::any_of(layout.causes.begin(), layout.causes.end(),
                       [](const LayoutCause& cause) { return !contentOnly(cause.kind); });
}

std::vector<Finding> findingsWithCauses(const MendResult& layout, const ReadRecord& record,
                                        const talvorin::CoefficientTable& table, std::string_view fileName) {
    std::vector<Finding> read = findingsOf(record, table);
    if (!causesExplain(layout)) return read;
    const Kind kind = programStops(record) ? Kind::error : Kind::warning;
    std::vector<Finding> findings;
    for (const LayoutCause& cause : layout.causes) {
        const Place at{0, cause.line, cause.column};
        findings.push_back({at, kind, cause.text, {{at, "in the exporting tool: " + cause.advice}}});
    }
    // front() needs a non-empty list, which causesExplain has ensured. The reference holds only
    // until findings grows again, so the notes must be added before the slash findings below.
    Finding& first = findings.front();
    first.notes.push_back(outcomeNote(record, first.place));
    if (layout.mended()) {
        first.notes.push_back({first.place, "coeff_talvorin-7-check --fix -o KVR_coeff_00.inp " +
                                                std::string(fileName) +
                                                " writes the table as a clean coefficient file"});
    }
    // A slash is the program's own syntax, which no export's layout explains.
    if (record.slash) {
        for (Finding& finding : read) {
            if (finding.place.offset == record.slash->offset && finding.kind == Kind::warning) {
                findings.push_back(std::move(finding));
            }
        }
    }
    return findings;
}

}  // namespace checker
