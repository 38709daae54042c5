// The platform seam for the systems of the errno family, POSIX and WASI:
// both stand on a C library with POSIX's descriptors and error numbers, and
// this side does for both what they do alike.  What a member does its own
// way is its part (posix_part.h, wasi_part.h, beside this file), which
// errno_calls.h chooses; every system call goes through the one table of
// errno_calls.h.
#pragma once

#include <cstddef>

#include "platform/errno/errno_calls.h"
#include "platform/system.h"
#include "platform/typed_line.h"

namespace platform {

class ErrnoSystem final : public System {
public:
    // Moves to the directory the program was started in where the member
    // has no current directory of its own (WASI).  Should the move fail, no
    // name relative to it is opened or removed: each such call fails with
    // the move's reason, so no file is read or written in another directory.
    explicit ErrnoSystem(const ErrnoCalls& calls = systemCalls());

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
    int openRetrying(const char* name, int flags, mode_t mode);
    int openByName(const char* name, Access access);
    int openStreamEnd(const char* name, Access access);
    bool isStreamFile(const char* name);
    bool admit(int fd, Access access, FileHandle& handle, Failure& failure);
    ssize_t readWaiting(int fd, char* buffer, std::size_t size);
    bool waitFor(int fd, short events);
    bool openForReading(int fd);

    // Whether a name is to be resolved in the directory the program could not move to.
    bool strayName(const char* name) const { return startFailure_ != 0 && name[0] != '/'; }

    const ErrnoCalls* calls_;
    // The error of the move to the directory the program was started in; 0: none.
    int startFailure_ = 0;
    // Whether each standard stream (by its descriptor) is a terminal, once
    // asked; closed: it was not open when asked.
    enum class Answer : unsigned char { unknown, yes, no, closed };
    Answer terminal_[3] = {};
    // A terminal line is delivered with CR LF; the part that did not fit the
    // caller's buffer waits here for the next read, as a console does.  A
    // terminal in canonical mode (the host's, under WASI) gives at most 4096
    // bytes a line, its LF included; with the CR put before the LF and one
    // byte spare that is 4098.
    static constexpr std::size_t terminalLineLimit = 4096;
    TypedLine<terminalLineLimit + 2> line_;
};

}  // namespace platform
