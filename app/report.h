// The report "coeff_talvorin-7.dat": 22 records of fixed layout, each from a
// stored format string or an empty free-form record.
#pragma once

#include "app/coefficients.h"

namespace textio {
class Runtime;
}  // namespace textio

namespace talvorin {

struct ReportWriter {
    textio::Runtime& run;
    int unit;
};

void writeReportTitle(const ReportWriter& report);                      // records 1 to 3
void writeReportHeadings(const ReportWriter& report, double epoch);     // records 4 to 10
void writeReportRows(const ReportWriter& report, const CoefficientSet& set);  // records 11 to 16
void writeReportReference(const ReportWriter& report);                  // records 17 to 22

}  // namespace talvorin
