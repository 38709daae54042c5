// The WASI (preview 1) implementation of the platform seam, for the
// WebAssembly build: files, console and process through the WASI C library.
// WASI has no signals, no duplicated descriptors, no FIFO of its own and no
// floating-point environment; what stands in for each is said where it is done.
#pragma once

#include <cstddef>

#include "platform/system.h"
#include "platform/typed_line.h"

namespace platform {

class WasiSystem final : public System {
public:
    // WASI has no current directory: the WASI C library keeps one, "/" at
    // the start.  The launcher names the directory the program was started
    // in as PWD, and the program moves there before it opens anything.
    WasiSystem();

    void prepareStandardStreams() override;
    bool isTerminal(Stream stream) override;
    std::size_t readInput(char* buffer, std::size_t size, Failure& failure) override;
    void writeStream(Stream stream, const char* bytes, std::size_t count) override;
    Failure openExisting(const char* name, Access access, FileHandle& handle) override;
    Failure createNew(const char* name, Access access, FileHandle& handle) override;
    Failure readAt(FileHandle handle, std::uint64_t position, char* buffer, std::size_t size,
                   std::size_t& count) override;
    Failure writeAt(FileHandle handle, std::uint64_t position, const char* bytes,
                    std::size_t count) override;
    Failure cutAt(FileHandle handle, std::uint64_t position) override;
    Failure close(FileHandle handle) override;
    Failure remove(const char* name) override;
    bool identity(FileHandle handle, FileIdentity& identity) override;
    bool canTrapFloatingPoint() override;
    bool armFloatingPointTraps(TrapHandler handler) override;
    bool clearFloatingPointFlags() override;
    bool raisedFloatingPointException(FloatingPointException& exception) override;
    bool atOrderlyExit(ExitRoutine routine) override;

protected:
    void endProcess(int status) override;

private:
    int openStreamEnd(const char* name, Access access);
    Failure admit(int fd, FileHandle& handle);

    // A terminal line is delivered with CR LF, as on POSIX: the host's
    // terminal gives at most 4096 bytes a line, its LF included.
    static constexpr std::size_t terminalLineLimit = 4096;
    TypedLine<terminalLineLimit + 2> line_;
};

}  // namespace platform
