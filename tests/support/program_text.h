// The program's fixed text, record by record as it reaches the console and
// the report, each record ended CR LF: what the end-to-end tests expect byte
// for byte, and what the whole-run benchmark's minimal run writes.
#pragma once

#include <string>

namespace e2e {

// The console's first eight records.
inline const std::string consoleBanner =
    "            ** TALVORIN-7 **\r\n"
    "Directional Archaeomagnetic Prediction\r\n"
    "             for Europe            \r\n"
    "         for the last 2000 years\r\n"
    " \r\n"
    "       ** KVR Gauss Coefficients **\r\n"
    "      Time : 0 to 1900 AD (years)\r\n"
    " \r\n";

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
