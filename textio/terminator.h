// The terminator through which every failure leaves the layer.
#pragma once

#include <string_view>

#include "platform/system.h"
#include "textio/error_numbers.h"
#include "textio/failure_report.h"

namespace textio {

// The one point through which every failure leaves the layer.  The run
// implements what happens to a failure (in the program: the report, then the
// end of the run); the layer below only raises.
class Terminator {
public:
    explicit Terminator(platform::System& system) : system_(system) {}
    Terminator(const Terminator&) = delete;
    Terminator& operator=(const Terminator&) = delete;

    platform::System& system() const { return system_; }

    // Hands the failure to the run; if that returns, the process ends here.
    [[noreturn]] void raise(const RunTimeError& failure);
    // An input/output failure with the phrase of its number.
    [[noreturn]] void raise(int errorNumber, StatementKind kind, std::string_view fileName);
    // A platform failure of a file, mapped by fileFailure.
    [[noreturn]] void raiseFileFailure(FileOperation operation, platform::Failure failure,
                                       StatementKind kind, std::string_view fileName);
    // Raises the failure of a file output if there is one.
    void checkFileOutput(platform::Failure failure, StatementKind kind, std::string_view fileName) {
        if (failure != platform::Failure::none) {
            raiseFileFailure(FileOperation::write, failure, kind, fileName);
        }
    }

protected:
    ~Terminator() = default;
    // Receives every failure; must not return (a test's may unwind).
    virtual void onFailure(const RunTimeError& failure) = 0;

private:
    platform::System& system_;
};

}  // namespace textio
