// The Windows implementation of the platform seam, on the Win32 API alone:
// the standard streams are the process's handles, never the C runtime's
// streams, which would translate line ends and stop at byte 26.
#pragma once

#include <cstddef>

#include "platform/system.h"
#include "platform/typed_line.h"

namespace platform {

struct WindowsCalls;
const WindowsCalls& windowsCalls();

class WindowsSystem final : public System {
public:
    explicit WindowsSystem(const WindowsCalls& calls = windowsCalls()) : calls_(&calls) {}

    void prepareStandardStreams() override;
    bool isTerminal(Stream stream) override;
    std::size_t readInput(char* buffer, std::size_t size, Failure& failure) override;
    Failure writeStream(Stream stream, const char* bytes, std::size_t count) override;
    Failure openExisting(const char* name, Access access, FileHandle& handle) override;
    Failure createNew(const char* name, Access access, FileHandle& handle) override;
    Failure readAt(FileHandle handle, std::uint64_t position, char* buffer, std::size_t size,
                   std::size_t& count) override;
    Failure writeAt(FileHandle handle, std::uint64_t position, const char* bytes,
                    std::size_t count) override;
    Failure cutAt(FileHandle handle, std::uint64_t position) override;
    Failure close(FileHandle handle) override;
    Failure remove(const char* name) override;
    Failure rename(const char* from, const char* to) override;
    Failure describe(const char* name, FileKind& kind, FileIdentity& identity) override;
    bool identity(FileHandle handle, FileIdentity& identity) override;
    bool standardInputIdentity(FileIdentity& identity) override;
    bool canTrapFloatingPoint() override;
    bool armFloatingPointTraps(TrapHandler handler) override;
    bool clearFloatingPointFlags() override;
    bool raisedFloatingPointException(FloatingPointException& exception) override;
    bool atOrderlyExit(ExitRoutine routine) override;

protected:
    void endProcess(int status) override;

private:
    std::size_t readHandle(char* buffer, std::size_t size, Failure& failure);
    std::size_t readTypedLine(Failure& failure);

    const WindowsCalls* calls_;

    // The typed line, taken whole from the console; the part that did not
    // fit the caller's buffer waits here for the next read.  A longer line
    // is read to its end and keeps its first bytes.
    TypedLine<4096> line_;
};

}  // namespace platform
