// A platform for in-process tests: real files (through the native seam), the
// standard streams in memory, faults injected on request, and an exit that
// unwinds instead of ending the test process.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/native_system.h"
#include "tests/support/standard_input.h"
#include "textio/terminator.h"
#include "textio/run.h"

namespace support {

// Thrown by TestSystem::exitProcess.
struct ProcessExit {
    int status;
};

class TestSystem final : public platform::System {
public:
    TestSystem() = default;
    TestSystem(const TestSystem&) = delete;
    TestSystem& operator=(const TestSystem&) = delete;
    // Closes every file a test left open: a directory holding an open file
    // cannot be removed on Windows.
    ~TestSystem() override;

    bool inputTerminal = false;
    bool outputTerminal = false;
    std::string input;  // the bytes of the standard input
    // Redirected: the reads of the standard input give at most these many
    // bytes, in turn, as a writer's writes would split them; then what fits.
    std::vector<std::size_t> inputReads;
    std::string output;  // what reached the standard output
    std::string errors;  // what reached the standard error stream

    // The next openings (of an existing file or a new one) fail with these, in turn.
    std::vector<platform::Failure> openFaults;
    std::size_t openings = 0;  // calls of openExisting and createNew
    // After this many more bytes written to files, every file write fails with `writeFault`.
    std::optional<std::size_t> fileWriteBudget;
    platform::Failure writeFault = platform::Failure::noSpace;
    platform::Failure cutFault = platform::Failure::none;
    platform::Failure readFault = platform::Failure::none;
    // The file read after this many more gives 0 bytes, as at a momentary end.
    std::optional<std::size_t> emptyReadAt;
    platform::Failure closeFault = platform::Failure::none;  // the file is closed, then this is reported
    bool identityUnknown = false;  // the system cannot tell which file a handle is on
    bool processorTraps = true;  // the processor can trap floating-point exceptions
    bool trapsUnavailable = false;  // the floating-point traps cannot be armed
    bool flagsUnavailable = false;  // where it cannot trap, the flags cannot be tested either
    bool exitRoutineRefused = false;  // no routine can be registered for the orderly exit
    std::size_t outputWrites = 0;  // calls of writeStream on the standard output

    void prepareStandardStreams() override {}
    bool isTerminal(platform::Stream stream) override;
    std::size_t readInput(char* buffer, std::size_t size, platform::Failure& failure) override;
    platform::Failure writeStream(platform::Stream stream, const char* bytes, std::size_t count) override;
    platform::Failure openExisting(const char* name, platform::Access access,
                                   platform::FileHandle& handle) override;
    platform::Failure createNew(const char* name, platform::Access access,
                                platform::FileHandle& handle) override;
    platform::Failure readAt(platform::FileHandle handle, std::uint64_t position, char* buffer,
                             std::size_t size, std::size_t& count) override;
    platform::Failure writeAt(platform::FileHandle handle, std::uint64_t position,
                              const char* bytes, std::size_t count) override;
    platform::Failure cutAt(platform::FileHandle handle, std::uint64_t position) override;
    platform::Failure close(platform::FileHandle handle) override;
    platform::Failure remove(const char* name) override;
    platform::Failure rename(const char* from, const char* to) override { return files_.rename(from, to); }
    platform::Failure describe(const char* name, platform::FileKind& kind,
                               platform::FileIdentity& identity) override {
        return files_.describe(name, kind, identity);
    }
    bool identity(platform::FileHandle handle, platform::FileIdentity& identity) override;
    // The scripted input is no file.
    bool standardInputIdentity(platform::FileIdentity&) override { return false; }
    // The traps are never armed here (a test arms them itself).  Where the processor is said not to trap, the
    // process's real exception flags are tested.
    bool canTrapFloatingPoint() override { return processorTraps; }
    bool armFloatingPointTraps(platform::TrapHandler handler) override;
    bool clearFloatingPointFlags() override { return !flagsUnavailable; }
    bool raisedFloatingPointException(platform::FloatingPointException& exception) override;
    bool atOrderlyExit(platform::ExitRoutine routine) override;

protected:
    void endProcess(int status) override;

private:
    platform::Failure opened(platform::Failure failure, platform::FileHandle handle);
    bool nextOpenFails(platform::Failure& failure);

    platform::NativeSystem files_;
    std::vector<std::intptr_t> openHandles_;
    StandardInput input_;
};

// A failure as a test sees it, copied out of the layer.
struct RaisedError {
    char prefix;
    int errorNumber;
    textio::StatementKind kind;
    std::string fileName;
    std::string message;
};

// A FailureHandler for tests: throws the failure as a RaisedError.
[[noreturn]] void throwRaisedError(textio::Runtime& run, const textio::RunTimeError& failure);

// Runs `body`, which must end the process; returns its exit status.
template <class Body>
int exitStatusOf(Body&& body) {
    try {
        body();
    } catch (const ProcessExit& exit) {
        return exit.status;
    }
    ADD_FAILURE() << "the run did not end";
    return -1;
}

// Runs `statement`, which must fail; returns the failure.
template <class Statement>
RaisedError expectFailure(Statement&& statement) {
    try {
        statement();
    } catch (const RaisedError& raised) {
        return raised;
    }
    return RaisedError{'?', 0, textio::StatementKind::none, "", "statement did not fail"};
}

}  // namespace support
