// The program's fixed text, record by record as it reaches the console and
// the report, each record ended CR LF: what the end-to-end tests expect byte
// for byte, and what the whole-run benchmark's minimal run writes.  The
// console's dialogue is demo_dialogue.txt's.
#pragma once

#include <string>

namespace e2e {

namespace detail {

// The records of a text written one a line (after a first line end), each
// ended CR LF.
inline std::string withCrLf(const char* lines) {
    std::string records;
    for (const char* c = lines + 1; *c != '\0'; ++c) {
        if (*c == '\n') records += '\r';
        records += *c;
    }
    return records;
}

// The first `count` records of `records`.
inline std::string firstRecords(const std::string& records, int count) {
    std::size_t end = 0;
    for (int i = 0; i < count; ++i) end = records.find('\n', end) + 1;
    return records.substr(0, end);
}

}  // namespace detail

// The console of a run on the demo data with the epoch 1500 from a pipe,
// written once in demo_dialogue.txt (which the demo run's CMake test and
// .ci/run read too).
inline const std::string demoDialogue = detail::withCrLf(
#include "tests/support/demo_dialogue.txt"
);

// The console's first eight records.
inline const std::string consoleBanner = detail::firstRecords(demoDialogue, 8);

// Records 1 to 3.
inline const std::string reportTitle =
    "      TALVORIN-7 Regional Archaeomagnetic Model\r\n"
    "         for Europe for the last 2000 years\r\n"
    " \r\n";

// Records 5 to 10, after the epoch's record.
inline const std::string reportHeadings =
    " \r\n"
    "                            *Errors at 95% of confidence\r\n"
    " \r\n"
    "                **All coefficients are normalized to g00\r\n"
    " \r\n"
    "   k    m          gkm         hkm        egkm        ehkm\r\n";

// Records 17 to 22, after the six rows.
inline const std::string reportReference =
    " \r\n"
    "Reference: KVR Working Group of the Talvorin Observatory,\r\n"
    "Geomagnetic Section, 2026. TALVORIN-7: a new\r\n"
    "regional archaeomagnetic model for Europe for the\r\n"
    "last 2000 years. Submitted to the Journal of\r\n"
    "Regional Geomagnetic Modelling.\r\n";

}  // namespace e2e
