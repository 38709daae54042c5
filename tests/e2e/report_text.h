// The records of the report that do not depend on the run, as the end-to-end
// tests expect them byte for byte.
#pragma once

#include <string>

namespace e2e {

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
