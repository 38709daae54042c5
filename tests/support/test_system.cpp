/*
 * Passes file calls to the native system and keeps the standard streams in strings, so a test
 * works on real files yet reads the console output from memory. The fault fields are looked at on
 * the call itself, so a test can change them between two statements. Openings, partial writes and
 * the empty read count down as calls arrive, while the read, cut and close faults stay until the
 * test resets them. Ending the process throws, which brings control back to the test.
 */
#include "tests/support/test_system.h"

#include <algorithm>

#include "platform/floating_point_flags.h"

namespace support {

TestSystem::~TestSystem() {
    // Goes to files_ directly, because this class's own close erases from openHandles_ and would
    // invalidate the loop.
    for (std::intptr_t handle : openHandles_) files_.close(platform::FileHandle{handle});
}

platform::Failure TestSystem::opened(platform::Failure failure, platform::FileHandle handle) {
    if (failure == platform::Failure::none) openHandles_.push_back(handle.value);
    return failure;
}

bool TestSystem::isTerminal(platform::Stream stream) {
    switch (stream) {
    case platform::Stream::input: return inputTerminal;
    case platform::Stream::output: return outputTerminal;
    case platform::Stream::error: return false;
    }
    return false;
}

// readFault serves both this and readAt, and a faulted read uses up no entry of inputReads. With
// inputReads {3, 5} and a buffer of 80, successive reads are limited to 3, 5 and then 80 bytes.
std::size_t TestSystem::readInput(char* buffer, std::size_t size, platform::Failure& failure) {
    failure = readFault;
    if (readFault != platform::Failure::none) return 0;
    if (!inputReads.empty()) {
        size = std::min(size, inputReads.front());
        inputReads.erase(inputReads.begin());
    }
    return input_.read(input, inputTerminal, buffer, size);
}

platform::Failure TestSystem::writeStream(platform::Stream stream, const char* bytes,
                                          std::size_t count) {
    if (stream == platform::Stream::output) ++outputWrites;
    (stream == platform::Stream::error ? errors : output).append(bytes, count);
    return platform::Failure::none;
}

bool TestSystem::nextOpenFails(platform::Failure& failure) {
    // Counted before the fault is looked up, so refused openings count too.
    ++openings;
    if (openFaults.empty()) return false;
    failure = openFaults.front();
    openFaults.erase(openFaults.begin());
    return true;
}

platform::Failure TestSystem::openExisting(const char* name, platform::Access access,
                                           platform::FileHandle& handle) {
    if (platform::Failure failure; nextOpenFails(failure)) return failure;
    return opened(files_.openExisting(name, access, handle), handle);
}

platform::Failure TestSystem::createNew(const char* name, platform::Access access,
                                        platform::FileHandle& handle) {
    if (platform::Failure failure; nextOpenFails(failure)) return failure;
    return opened(files_.createNew(name, access, handle), handle);
}

platform::Failure TestSystem::readAt(platform::FileHandle handle, std::uint64_t position,
                                     char* buffer, std::size_t size, std::size_t& count) {
    if (readFault != platform::Failure::none) {
        count = 0;
        return readFault;
    }
    // The old value is compared: with 2, two reads pass and the third gives 0 bytes. The reset
    // then turns the countdown off, so later reads reach the file again.
    if (emptyReadAt && (*emptyReadAt)-- == 0) {
        emptyReadAt.reset();
        count = 0;
        return platform::Failure::none;
    }
    return files_.readAt(handle, position, buffer, size, count);
}

platform::Failure TestSystem::writeAt(platform::FileHandle handle, std::uint64_t position,
                                      const char* bytes, std::size_t count) {
    if (fileWriteBudget) {
        // With a budget of 10, a write of 6 leaves 4; another 6 then puts 4 bytes in the file and
        // returns writeFault. A write that exactly uses up the budget still succeeds.
        if (*fileWriteBudget < count) {
            // The platform writes what fits, then refuses the rest.
            files_.writeAt(handle, position, bytes, *fileWriteBudget);
            fileWriteBudget = 0;
            return writeFault;
        }
        *fileWriteBudget -= count;
    }
    return files_.writeAt(handle, position, bytes, count);
}

platform::Failure TestSystem::cutAt(platform::FileHandle handle, std::uint64_t position) {
    if (cutFault != platform::Failure::none) return cutFault;
    return files_.cutAt(handle, position);
}

platform::Failure TestSystem::close(platform::FileHandle handle) {
    // Forgotten first, so the destructor does not close the handle again, whatever this call
    // reports.
    std::erase(openHandles_, handle.value);
    const platform::Failure failure = files_.close(handle);
    return closeFault != platform::Failure::none ? closeFault : failure;
}

platform::Failure TestSystem::remove(const char* name) { return files_.remove(name); }

bool TestSystem::identity(platform::FileHandle handle, platform::FileIdentity& identity) {
    if (identityUnknown) return false;
    return files_.identity(handle, identity);
}

bool TestSystem::armFloatingPointTraps(platform::TrapHandler) { return !trapsUnavailable; }

bool TestSystem::raisedFloatingPointException(platform::FloatingPointException& exception) {
    return platform::raisedFlag(exception);
}

// The routine is dropped: a true answer does not mean it will run.
bool TestSystem::atOrderlyExit(platform::ExitRoutine) { return !exitRoutineRefused; }

// Caught by exitStatusOf, so the frames between must let the exception through.
void TestSystem::endProcess(int status) { throw ProcessExit{status}; }

void throwRaisedError(textio::Runtime&, const textio::RunTimeError& failure) {
    throw RaisedError{failure.prefix, failure.errorNumber, failure.kind,
                      std::string(failure.fileName), std::string(failure.message)};
}

}  // namespace support
