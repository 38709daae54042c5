// TALVORIN-7: the Gauss coefficients of the regional archaeomagnetic model
// for Europe at one epoch from 0 to 1900 AD, interpolated from the model's
// table and written to the report "coeff_talvorin-7.dat".
//
// One straight run: open the report, write its title, show the banner, ask
// for the epoch, load the table, write the headings, interpolate, write the
// rows and the reference, close the report, stop.
#include <cstring>

#include "app/coefficients.h"
#include "app/report.h"
#include "textio/io_api.h"

namespace talvorin {
namespace {

constexpr int reportUnit = 0;
constexpr int coefficientUnit = 7;
constexpr char reportFileName[] = "coeff_talvorin-7.dat";
constexpr char coefficientFileName[] = "KVR_coeff_00.inp";
constexpr double firstEpoch = 0.0;
constexpr double lastEpoch = 1900.0;

// The program's data: static, zero at the start, alive for the whole run.
double epoch;
CoefficientTable table;
NodePlace place;
CoefficientSet set;

void show(textio::Runtime& run, const char* text) {
    textio::writeFreeFormText(run, textio::consoleOutputUnit, {{text, std::strlen(text)}});
}

void showBanner(textio::Runtime& run) {
    show(run, "            ** TALVORIN-7 **");
    show(run, "Directional Archaeomagnetic Prediction");
    show(run, "             for Europe            ");
    show(run, "         for the last 2000 years");
    show(run, " ");
    show(run, "       ** KVR Gauss Coefficients **");
    show(run, "      Time : 0 to 1900 AD (years)");
    show(run, " ");
}

// Asks until an epoch from 0 to 1900 AD is given; a read that gives no
// value leaves the epoch as it was, and that value is tested again.
void askEpoch(textio::Runtime& run) {
    for (;;) {
        show(run, "Give Time (0 to 1900 AD):");
        textio::FreeFormReader& reader = textio::beginFreeFormInput(run, textio::consoleInputUnit);
        textio::inputReal(reader, epoch);
        textio::end(reader);
        show(run, " ");
        if (!(epoch >= firstEpoch)) {
            show(run, "Time is between 0 and 1900 AD");
            continue;
        }
        if (epoch > lastEpoch) {
            show(run, "Time is between 0 and 1900 AD");
            continue;
        }
        return;
    }
}

[[noreturn]] void runProgram(textio::Runtime& run) {
    const ReportWriter report{run, reportUnit};
    textio::openUnit(run, reportUnit, reportFileName, std::strlen(reportFileName));
    writeReportTitle(report);
    showBanner(run);
    askEpoch(run);
    loadCoefficientTable(run, coefficientUnit, coefficientFileName, table);
    writeReportHeadings(report, epoch);
    interpolateCoefficients(table, epoch, place, set);
    writeReportRows(report, set);
    writeReportReference(report);
    textio::closeUnit(run, reportUnit, "KEEP", 4);
    textio::stopRun(run);
}

}  // namespace
}  // namespace talvorin

int main(int argc, char** argv) {
    talvorin::runProgram(textio::startRun(argc, argv));
}
