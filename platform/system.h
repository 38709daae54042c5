// The seam between the text I/O layer and the machine: the standard streams,
// files and the floating-point control, each a part of its own that its
// callers take alone, and the process.  textio/ reaches the
// operating system and the processor only through this interface; errno/
// implements it for POSIX systems and for WebAssembly under WASI, windows/
// for Windows, side by side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace platform {

enum class Stream { input, output, error };

// The platform's reasons, reduced to what the layer reports.
enum class Failure {
    none,
    accessDenied,  // no permission, read-only medium, a directory, wrong access on a handle
    notFound,      // the file or a directory on its path does not exist
    exists,        // creating a new file that is already there
    tooManyOpen,   // the process or the system has no file handle left
    invalidName,   // the name or a setting is not acceptable to the platform
    locked,        // a region of the file is locked by another process
    noSpace,       // the medium (or a quota) is full
    fileTooLarge,  // the write would take the file past the size limit the process runs under
    readerGone,    // a pipe whose reading end has been closed
    noMemory,      // the system had no memory for the request
    readFailed,    // a read reported as failed
    ioError,       // the device or the file system reported an input/output error
    inUse,         // another program holds the file open without sharing it, or has it locked
};

enum class Access { readWrite, readOnly, writeOnly };

// A descriptor on POSIX, a HANDLE on Windows: wide enough for either.
struct FileHandle {
    std::intptr_t value = -1;
};

// Identifies one file whatever name it was opened by: the device and the
// inode number on POSIX, the volume and the file index on Windows.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;  // the file's number on its device
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What a name is on: a regular file, a directory, or anything else (a
// device, a FIFO, a socket).
enum class FileKind { regular, directory, other };

enum class FloatingPointException { invalid, divideByZero, overflow };

// Called from the trap itself: it must be safe in a signal handler and must not return.
using TrapHandler = void (*)(FloatingPointException);

// Called when the process ends through the platform's orderly exit.
using ExitRoutine = void (*)();

// The standard streams: what the console needs, and the failure reports.
class Streams {
public:
    virtual ~Streams() = default;

    // Before anything else is done with the streams: a standard stream that
    // is closed is given a placeholder (the null device where the side has
    // one) or kept free of files, so that no file opened later takes its
    // place, and a write that the system would answer with a signal (a pipe
    // without reader, a file-size limit) fails as a write instead.
    virtual void prepareStandardStreams() = 0;

    virtual bool isTerminal(Stream stream) = 0;

    // One read of the standard input into `buffer`.  At a terminal one call
    // gives (part of) one typed line, and a line always ends in CR LF, as the
    // layer expects of its console; what does not fit is kept for the next
    // call.  Returns the count of bytes (0 at the end of the data).
    virtual std::size_t readInput(char* buffer, std::size_t size, Failure& failure) = 0;

    // Raw, unbuffered, untranslated; safe in a signal handler.  Returns the
    // failure that left the bytes unwritten, or none: the console and the
    // error stream are written unchecked, but a tool whose output is its
    // result (a table) ends with a failure when it is lost.
    virtual Failure writeStream(Stream stream, const char* bytes, std::size_t count) = 0;
};

// Files by name and by handle: what opening and a unit's open file need.
class Files {
public:
    virtual ~Files() = default;

    // Open a file that exists; fails with notFound if it does not.
    virtual Failure openExisting(const char* name, Access access, FileHandle& handle) = 0;
    // Create a new, empty file; fails with exists if the name is taken.
    virtual Failure createNew(const char* name, Access access, FileHandle& handle) = 0;

    // Positional reads and writes: the layer keeps the file position itself.
    virtual Failure readAt(FileHandle handle, std::uint64_t position, char* buffer,
                           std::size_t size, std::size_t& count) = 0;
    virtual Failure writeAt(FileHandle handle, std::uint64_t position, const char* bytes,
                            std::size_t count) = 0;
    // Cut the file at `position`; a file that cannot have a length (a device) is left alone.
    virtual Failure cutAt(FileHandle handle, std::uint64_t position) = 0;
    // Safe in a signal handler.  Some systems report a failed write-back
    // only here (network file systems, quotas): it is returned like a failed write.
    virtual Failure close(FileHandle handle) = 0;
    virtual Failure remove(const char* name) = 0;
    // Gives `from` the name `to` in one step, replacing the file that `to`
    // names: a reader of `to` sees the old file or the new one, never a part.
    virtual Failure rename(const char* from, const char* to) = 0;
    // What `name` is, and which file; notFound where nothing has the name.
    virtual Failure describe(const char* name, FileKind& kind, FileIdentity& identity) = 0;
    // False when the system cannot say which file the handle is on; such a
    // file is then the same as no other.
    virtual bool identity(FileHandle handle, FileIdentity& identity) = 0;
    // Which file the standard input is, where it is one (redirected from a
    // file); false otherwise, and it is then the same as no other.
    virtual bool standardInputIdentity(FileIdentity& identity) = 0;
};

// The floating-point control: what the start of the run and the checked
// arithmetic need.
class FloatingPoint {
public:
    virtual ~FloatingPoint() = default;

    // Whether the processor can trap invalid operation, division by zero and
    // overflow, asked at start-up: where it cannot, the exceptions must be
    // found in the flags instead.  Asking changes nothing.
    virtual bool canTrapFloatingPoint() = 0;
    // Trap invalid operation, division by zero and overflow; leave underflow,
    // denormal and inexact untrapped; round to nearest.  False if impossible.
    virtual bool armFloatingPointTraps(TrapHandler handler) = 0;
    // Where it cannot trap: clears every flag and rounds to nearest, so that
    // the caller tests the flags after each operation it must report.  False
    // if the flags cannot be tested.
    virtual bool clearFloatingPointFlags() = 0;
    // The exception whose flag is raised, if any: invalid before division by
    // zero before overflow, the order in which they would trap.
    virtual bool raisedFloatingPointException(FloatingPointException& exception) = 0;
};

// The whole seam: the three parts and the process.
class System : public Streams, public Files, public FloatingPoint {
public:
    virtual bool atOrderlyExit(ExitRoutine routine) = 0;
    // Ends the process at once with `status`; safe in a signal handler.
    [[noreturn]] void exitProcess(int status) {
        endProcess(status);
        std::abort();  // endProcess does not return
    }

protected:
    // Must not return (a test platform may throw instead of ending the process).
    virtual void endProcess(int status) = 0;
};

// The System of the platform this build runs on (native_system.h names
// it), made at the first call and alive until the process ends.
System& nativeSystem();

}  // namespace platform
