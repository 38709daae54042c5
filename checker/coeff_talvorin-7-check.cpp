// coeff_talvorin-7-check: checks a coefficient file where the program reads
// it.  The file is read by the program's own rules, through the layer's
// reader, watched; what would make the program fail, and what would make
// a run succeed but almost surely not as meant, is named at its line and
// column in the form compilers use.  With --table, the table as the
// program holds it after the read is written for a spreadsheet.
//
// Exit status: 0 for a file read whole with no warning, 1 for warnings
// only, 2 for a file on which the program would fail (or none to read).
#include <cstring>
#include <string>
#include <string_view>

#include "app/coefficients.h"
#include "checker/findings.h"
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
    "usage: coeff_talvorin-7-check [--table] [FILE]\n"
    "Checks the coefficient file FILE (KVR_coeff_00.inp unless given) by the\n"
    "rules by which coeff_talvorin-7 reads it, and names each place where it\n"
    "goes wrong as FILE:LINE:COLUMN: error: or warning:.\n"
    "\n"
    "  --table    write the 381 nodes as the program holds them after the read,\n"
    "             for a spreadsheet: the epoch and the 18 values, separated by commas\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "Exit status: 0 clean, 1 warnings only, 2 the program would fail on the file.\n";

struct Options {
    bool table = false;
    std::string_view file = "KVR_coeff_00.inp";
};

class Check final : public textio::Terminator {
public:
    explicit Check(platform::System& system) : Terminator(system), system_(system) {}

    [[noreturn]] void run(const Options& options);

private:
    void onFailure(const textio::RunTimeError& failure) override {
        noteFailure(record_, failure, source_.size());
        finish();
    }
    [[noreturn]] void cannotRead(const textio::RunTimeError& failure);
    [[noreturn]] void finish();
    void write(platform::Stream stream, std::string_view text) {
        system_.writeStream(stream, text.data(), text.size());
    }

    platform::System& system_;
    Options options_;
    std::string name_;  // ended by a zero byte, for the platform
    platform::FileHandle handle_;
    SourceText source_{""};
    ReadRecord record_;
    talvorin::CoefficientTable table_{};
    textio::Unit unit_;
};

void Check::run(const Options& options) {
    options_ = options;
    name_ = options.file;
    const platform::Failure opened =
        system_.openExisting(name_.c_str(), platform::Access::readOnly, handle_);
    if (opened != platform::Failure::none) {
        cannotRead(textio::fileFailure(textio::FileOperation::open, opened,
                                       textio::StatementKind::open, options_.file));
    }
    std::string bytes;
    char block[65536];
    for (std::size_t count = 1; count != 0;) {
        const platform::Failure read =
            system_.readAt(handle_, bytes.size(), block, sizeof block, count);
        if (read != platform::Failure::none) {
            cannotRead(textio::fileFailure(textio::FileOperation::read, read,
                                           textio::StatementKind::read, options_.file));
        }
        bytes.append(block, count);
    }
    source_ = SourceText(std::move(bytes));
    // The unit's name serves only the failure reports, which come here.
    unit_.connectFile(options_.file.substr(0, textio::maxNameLength), handle_, false, nullptr);
    readCoefficientFile(*this, unit_, record_, table_);
    finish();
}

void Check::cannotRead(const textio::RunTimeError& failure) {
    std::string text = std::string(options_.file) + ": error: cannot read the file: " +
                       std::string(failure.message) + "\n";
    if (failure.errorNumber == textio::error::fileNotFound) {
        text += std::string(options_.file) +
                ": note: the program would create it empty and stop with F6501 end of data\n";
    }
    write(platform::Stream::error, text);
    system_.exitProcess(2);
}

void Check::finish() {
    const std::vector<Finding> findings = findingsOf(source_, record_, options_.file);
    const int status = exitStatus(findings);
    write(platform::Stream::error, findingsText(options_.file, source_, findings, record_));
    if (options_.table && status != 2) write(platform::Stream::output, tableText(table_));
    system_.close(handle_);
    system_.exitProcess(status);
}

[[noreturn]] void stop(platform::System& system, platform::Stream stream, std::string_view text,
                       int status) {
    system.writeStream(stream, text.data(), text.size());
    system.exitProcess(status);
}

Options optionsOf(platform::System& system, int count, char** arguments) {
    Options options;
    bool fileGiven = false;
    for (int i = 1; i < count; ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help") stop(system, platform::Stream::output, usage, 0);
        if (argument == "--version") {
            stop(system, platform::Stream::output,
                 std::string(program) + " " + TALVORIN_VERSION + "\n", 0);
        }
        if (argument == "--table") {
            options.table = true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            stop(system, platform::Stream::error,
                 std::string(program) + ": error: unknown option '" + std::string(argument) +
                     "'\n" + std::string(usage),
                 2);
        } else if (fileGiven) {
            stop(system, platform::Stream::error,
                 std::string(program) + ": error: one file at a time\n" + std::string(usage), 2);
        } else {
            options.file = argument;
            fileGiven = true;
        }
    }
    return options;
}

}  // namespace
}  // namespace checker

int main(int argc, char** argv) {
    static platform::NativeSystem system;
    system.prepareStandardStreams();
    static checker::Check check(system);
    check.run(checker::optionsOf(system, argc, argv));
}
