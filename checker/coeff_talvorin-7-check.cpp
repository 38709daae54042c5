// coeff_talvorin-7-check: checks a coefficient file where the program reads
// it.  The file is read by the program's own rules, through the layer's
// reader, watched; what would make the program fail, and what would make
// a run succeed but almost surely not as meant, is named at its line and
// column in the form compilers use.  With --table, the table as the
// program holds it after the read is written for a spreadsheet.
//
// The file is read once, by the unit, as the program reads it: the text
// the findings quote is the bytes that the unit read, so a FIFO, a pipe and
// the standard input are checked as the program would read them.
//
// Exit status: 0 for a file read whole with no warning, 1 for warnings
// only, 2 for a file on which the program would fail (or none to read, or
// findings or a table that could not be written whole).
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "app/coefficients.h"
#include "checker/cause_findings.h"
#include "checker/curve_table.h"
#include "checker/export_layout.h"
#include "checker/findings.h"
#include "checker/fix_output.h"
#include "checker/reading_system.h"
#include "checker/source_text.h"
#include "checker/table_text.h"
#include "checker/watched_read.h"
#include "platform/native_system.h"
#include "textio/error_numbers.h"
#include "textio/failure_report.h"
#include "textio/terminator.h"
#include "textio/unit.h"

namespace checker {
namespace {

constexpr std::string_view program = "coeff_talvorin-7-check";
constexpr std::string_view usage =
    "usage: coeff_talvorin-7-check [--table [--every YEARS]] [FILE]\n"
    "       coeff_talvorin-7-check --fix -o OUT [--force] [FILE]\n"
    "Checks the coefficient file FILE (KVR_coeff_00.inp unless given; - for the\n"
    "standard input) by the rules by which coeff_talvorin-7 reads it, and names\n"
    "each place where it goes wrong as FILE:LINE:COLUMN: error: or warning:.\n"
    "A FIFO or a pipe is read as the program reads it, waiting for its writer.\n"
    "\n"
    "  --table    write the 381 nodes as the program holds them after the read,\n"
    "             for a spreadsheet: the epoch and the 18 values, separated by commas\n"
    "  --every YEARS  with --table: the sets the program computes at 0, YEARS,\n"
    "             2 YEARS, ... and 1900 AD, one row an epoch (YEARS up to 1900,\n"
    "             at most 3 decimals: 5 gives the nodes, 0.5 a row every half year)\n"
    "  --fix      write a clean coefficient file from an export of the table, to OUT\n"
    "  -o OUT     where --fix writes (- for the standard output); an older OUT is\n"
    "             replaced only with --force, and never the export itself\n"
    "  --force    let --fix replace an existing OUT\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "Exit status: 0 clean, 1 warnings only, 2 the program would fail on the file\n"
    "(or the file or the table could not be read or written).  With --fix: 0 written\n"
    "and clean, 1 written with warnings that no fix can mend, 2 nothing written.\n";

// The parts in which --every's curve is written.
constexpr std::size_t curvePartSize = std::size_t{1} << 20;

struct Options {
    bool table = false;
    std::int64_t every = 0;  // the curve's step in thousandths of a year; 0: the nodes
    bool fix = false;
    std::optional<std::string_view> output;  // -o
    bool force = false;
    std::string_view file = "KVR_coeff_00.inp";
    bool standardInput() const { return file == "-"; }
};

// What the checker reads through: made before the terminator that reports
// through them.
struct ReadingParts {
    explicit ReadingParts(platform::System& native) : reading(native, source) {}
    SourceText source;
    ReadingSystem reading;
};

class Check final : private ReadingParts, public textio::Terminator {
public:
    explicit Check(platform::System& native) : ReadingParts(native), Terminator(reading) {}

    [[noreturn]] void run(const Options& options);

private:
    void onFailure(const textio::RunTimeError& failure) override {
        watcher_.noteFailure(failure, unit_.inputOffset());
        finish();
    }
    [[noreturn]] void cannotRead(const textio::RunTimeError& failure);
    [[noreturn]] void finish();
    platform::Failure write(platform::Stream stream, std::string_view text) {
        return reading.writeStream(stream, text.data(), text.size());
    }

    Options options_;
    std::string_view shownName_;
    std::string name_;  // ended by a zero byte, for the platform
    platform::FileHandle handle_;
    ReadRecord record_;
    ReadWatcher watcher_{record_, source};
    talvorin::CoefficientTable table_{};
    textio::Unit unit_;
};

void Check::run(const Options& options) {
    options_ = options;
    shownName_ = options.standardInput() ? standardInputName : options.file;
    if (options.standardInput()) {
        reading.watchStandardInput(handle_);
    } else {
        name_ = options.file;
        const platform::Failure opened =
            reading.openExisting(name_.c_str(), platform::Access::readOnly, handle_);
        if (opened != platform::Failure::none) {
            cannotRead(textio::fileFailure(textio::FileOperation::open, opened,
                                           textio::StatementKind::open, options_.file));
        }
        reading.watch(handle_);
    }
    // The unit's name serves only the failure reports, which come here.
    unit_.connectFile(shownName_.substr(0, textio::maxNameLength), handle_, false, nullptr);
    readCoefficientFile(*this, unit_, reading, watcher_, record_, table_);
    finish();
}

void Check::cannotRead(const textio::RunTimeError& failure) {
    std::string text = std::string(shownName_) + ": error: cannot read the file: " +
                       std::string(failure.message) + "\n";
    if (failure.errorNumber == textio::error::fileNotFound) {
        text += std::string(shownName_) +
                ": note: the program would create it empty and stop with F6501 end of data\n";
    }
    write(platform::Stream::error, text);
    reading.exitProcess(2);
}

void Check::finish() {
    watcher_.finish(reading.boundMet() ? std::optional<std::uint64_t>(reading.lookedTo()) : std::nullopt);
    // The export's layout, from the file's first bytes, read on where the
    // program stopped early.
    const bool whole = completeSample(reading, handle_, source, !options_.standardInput());
    const MendResult layout = layoutOf(source.sample(), whole);
    const std::vector<Finding> findings = findingsWithCauses(layout, record_, table_, options_.file);
    int status = exitStatus(findings);
    // The findings are the answer: lost, they leave nothing to go by.
    if (write(platform::Stream::error, findingsText(shownName_, findings, record_)) != platform::Failure::none) {
        status = 2;
    }
    if (options_.table && status != 2) {
        platform::Failure written = platform::Failure::none;
        if (options_.every == 0) {
            written = write(platform::Stream::output, tableText(table_));
        } else if (const std::string failedAt = failingEpoch(table_, options_.every); !failedAt.empty()) {
            write(platform::Stream::error, std::string(program) + ": error: at the epoch " + failedAt +
                                               " the program would stop: an interpolated value is beyond the range of a double\n");
            status = 2;
        } else {
            // Written as it is made: a curve of the finest step is some
            // hundred megabytes, and a reader that has gone stops it.
            writeCurve(table_, options_.every, curvePartSize, [&](std::string_view part) {
                written = write(platform::Stream::output, part);
                return written == platform::Failure::none;
            });
        }
        if (written != platform::Failure::none) {
            const textio::RunTimeError failure = textio::fileFailure(
                textio::FileOperation::write, written, textio::StatementKind::write, "");
            write(platform::Stream::error, std::string(program) + ": error: the table could not be written whole: " +
                                               std::string(failure.message) + "\n");
            status = 2;
        }
    }
    reading.close(handle_);
    reading.exitProcess(status);
}

[[noreturn]] void stop(platform::System& system, platform::Stream stream, std::string_view text,
                       int status) {
    system.writeStream(stream, text.data(), text.size());
    system.exitProcess(status);
}

[[noreturn]] void refuseOptions(platform::System& system, std::string_view problem) {
    stop(system, platform::Stream::error,
         std::string(program) + ": error: " + std::string(problem) + "\n" + std::string(usage), 2);
}

// The argument after an option that takes one; an empty one is none.
std::string_view valueOf(platform::System& system, int count, char** arguments, int& i) {
    if (i + 1 >= count || arguments[i + 1][0] == '\0') {
        refuseOptions(system, std::string(arguments[i]) + " needs a value");
    }
    return arguments[++i];
}

Options optionsOf(platform::System& system, int count, char** arguments) {
    Options options;
    bool fileGiven = false;
    std::optional<std::string_view> every;
    for (int i = 1; i < count; ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help") stop(system, platform::Stream::output, usage, 0);
        if (argument == "--version") {
            stop(system, platform::Stream::output,
                 std::string(program) + " " + TALVORIN_VERSION + "\n", 0);
        }
        if (argument == "--table") {
            options.table = true;
        } else if (argument == "--every") {
            every = valueOf(system, count, arguments, i);
        } else if (argument == "--fix") {
            options.fix = true;
        } else if (argument == "-o") {
            options.output = valueOf(system, count, arguments, i);
        } else if (argument == "--force") {
            options.force = true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            refuseOptions(system, "unknown option '" + std::string(argument) + "'");
        } else if (fileGiven) {
            refuseOptions(system, "one file at a time");
        } else {
            options.file = argument;
            fileGiven = true;
        }
    }
    if (every) {
        if (!options.table) refuseOptions(system, "--every goes with --table");
        const CurveStep step = curveStepOf(*every);
        if (!step.problem.empty()) refuseOptions(system, "--every: " + step.problem);
        options.every = step.thousandths;
    }
    if (options.fix && options.table) refuseOptions(system, "--fix and --table are one at a time");
    if (options.fix && !options.output) refuseOptions(system, "--fix needs -o OUT, the file to write (- for the standard output)");
    if (!options.fix && (options.output || options.force)) refuseOptions(system, "-o and --force go with --fix");
    return options;
}

}  // namespace
}  // namespace checker

int main(int argc, char** argv) {
    static platform::NativeSystem system;
    system.prepareStandardStreams();
    const checker::Options options = checker::optionsOf(system, argc, argv);
    if (options.fix) checker::runFix(system, {options.file, *options.output, options.force});
    static checker::Check check(system);
    check.run(options);
}
