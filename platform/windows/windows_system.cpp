#include "platform/windows/windows_system.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>

#if defined(__i386__) && !defined(__SSE2_MATH__)
#error "32-bit x86 is built with SSE2 arithmetic (-msse2 -mfpmath=sse): the traps are armed on it"
#endif

namespace platform {
namespace {

DWORD handleNumberOf(Stream stream) {
    switch (stream) {
    case Stream::input: return STD_INPUT_HANDLE;
    case Stream::output: return STD_OUTPUT_HANDLE;
    case Stream::error: return STD_ERROR_HANDLE;
    }
    return STD_ERROR_HANDLE;
}

HANDLE standardHandle(Stream stream) { return ::GetStdHandle(handleNumberOf(stream)); }

bool usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// A directory is no stream.  Wine gives a program whose descriptor 0 was
// closed the directory it starts in there (its own first open lands on the
// free descriptor): that is a closed standard stream too.
bool directory(HANDLE handle) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    return ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info) != 0 &&
           (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

HANDLE win32(FileHandle handle) { return reinterpret_cast<HANDLE>(handle.value); }

// One call moves at most what a DWORD can count.
DWORD chunk(std::size_t size) {
    constexpr std::size_t largest = std::numeric_limits<DWORD>::max();
    return static_cast<DWORD>(size < largest ? size : largest);
}

OVERLAPPED at(std::uint64_t position) {
    OVERLAPPED overlapped{};
    overlapped.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
    overlapped.OffsetHigh = static_cast<DWORD>(position >> 32);
    return overlapped;
}

Failure openFailure(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return Failure::notFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return Failure::exists;
    case ERROR_TOO_MANY_OPEN_FILES: return Failure::tooManyOpen;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_PARAMETER: return Failure::invalidName;
    default: return Failure::accessDenied;  // access denied, sharing violation, write protect, ...
    }
}

Failure writeFailure(DWORD error) {
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_NOT_ENOUGH_QUOTA: return Failure::noSpace;
    case ERROR_LOCK_VIOLATION: return Failure::locked;
    case ERROR_IO_DEVICE:
    case ERROR_CRC:
    case ERROR_NOT_READY:
    case ERROR_GEN_FAILURE: return Failure::ioError;
    default: return Failure::accessDenied;  // a read-only handle, write protect, ...
    }
}

// The end of the data: the end of a file, or a pipe whose writer has gone
// (Windows fails the read with a broken pipe; Wine gives 0 bytes instead).
bool endOfData(DWORD error) { return error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE; }

DWORD desiredAccess(Access access) {
    switch (access) {
    case Access::readWrite: return GENERIC_READ | GENERIC_WRITE;
    case Access::readOnly: return GENERIC_READ;
    case Access::writeOnly: return GENERIC_WRITE;
    }
    return GENERIC_READ | GENERIC_WRITE;
}

// Nothing is denied to other processes: a second unit, or another program,
// sees and may change or delete the file, as on POSIX.
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Failure openFile(const char* name, Access access, DWORD disposition, FileHandle& handle) {
    HANDLE opened = ::CreateFileA(name, desiredAccess(access), shareAll, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return openFailure(::GetLastError());
    handle.value = reinterpret_cast<std::intptr_t>(opened);
    return Failure::none;
}

// The two control words of x86-64, and of i386 with SSE2 arithmetic.  x87:
// precision 53 bits, rounding to nearest; SSE: rounding to nearest, no flush
// to zero.  Armed: invalid, zero divide and overflow unmasked, denormal,
// underflow and precision masked.
constexpr std::uint16_t x87Armed = 0x0272;
constexpr std::uint32_t sseArmed = 0x1900;
constexpr std::uint16_t x87AllMasked = 0x027F;
constexpr std::uint32_t sseAllMasked = 0x1F80;

void loadControlWords(std::uint16_t x87, std::uint32_t sse) {
    // Pending x87 flags are dropped first: an unmasked one would trap at
    // the next x87 instruction.  The SSE flags are cleared with its word.
    asm volatile("fnclex");
    asm volatile("fldcw %0" : : "m"(x87));
    asm volatile("ldmxcsr %0" : : "m"(sse));
}

TrapHandler installedTrapHandler = nullptr;  // the exception handler's only way back to the run

constexpr DWORD floatMultipleFaults = 0xC00002B4;  // STATUS_FLOAT_MULTIPLE_FAULTS
constexpr DWORD floatMultipleTraps = 0xC00002B5;   // STATUS_FLOAT_MULTIPLE_TRAPS

// The MXCSR of the interrupted thread: a field of its context on x86-64; on
// i386 it is in the context's FXSAVE image, at byte 24.
std::uint32_t savedMxcsr(const CONTEXT& context) {
#if defined(_WIN64)
    return context.MxCsr;
#else
    std::uint32_t mxcsr = 0;
    std::memcpy(&mxcsr, context.ExtendedRegisters + 24, sizeof mxcsr);
    return mxcsr;
#endif
}

// An SSE instruction may report its exceptions as several at once: the
// flags of the unmasked ones, in the saved MXCSR, tell which.
FloatingPointException fromSavedFlags(const CONTEXT& context) {
    const std::uint32_t mxcsr = savedMxcsr(context);
    const std::uint32_t raised = mxcsr & ~(mxcsr >> 7) & 0x3Fu;
    if ((raised & 0x01u) != 0) return FloatingPointException::invalid;
    if ((raised & 0x04u) != 0) return FloatingPointException::divideByZero;
    if ((raised & 0x08u) != 0) return FloatingPointException::overflow;
    return FloatingPointException::invalid;
}

// Which of the armed exceptions a structured exception is; false for any
// other exception, which is left to the system.
bool armedException(const EXCEPTION_POINTERS& info, FloatingPointException& exception) {
    switch (info.ExceptionRecord->ExceptionCode) {
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_STACK_CHECK: exception = FloatingPointException::invalid; return true;
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:  // the quotient of an integer division does not fit
        exception = FloatingPointException::divideByZero;
        return true;
    case EXCEPTION_FLT_OVERFLOW: exception = FloatingPointException::overflow; return true;
    case floatMultipleFaults:
    case floatMultipleTraps: exception = fromSavedFlags(*info.ContextRecord); return true;
    default: return false;
    }
}

// Runs in the thread that did the arithmetic, on its own stack.  The
// handler reports and ends the process; it never returns.
LONG CALLBACK onException(EXCEPTION_POINTERS* info) {
    FloatingPointException exception = FloatingPointException::invalid;
    if (!armedException(*info, exception)) return EXCEPTION_CONTINUE_SEARCH;
    // The end of the run computes nothing that could trap again.
    loadControlWords(x87AllMasked, sseAllMasked);
    if (installedTrapHandler != nullptr) installedTrapHandler(exception);
    ::ExitProcess(1);
}

}  // namespace

void WindowsSystem::prepareStandardStreams() {
    // No message box may wait for an answer (a drive not ready, a file not
    // found by the loader): the call fails instead.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // A process started without one of its standard handles gets the null
    // device there, so every read and write of the stream has a target, and
    // a closed standard input is at the end of its data at once.
    for (Stream stream : {Stream::input, Stream::output, Stream::error}) {
        const HANDLE handle = standardHandle(stream);
        if (usable(handle) && !directory(handle)) continue;
        const bool input = stream == Stream::input;
        HANDLE null = ::CreateFileA("NUL", input ? GENERIC_READ : GENERIC_WRITE, shareAll, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (null != INVALID_HANDLE_VALUE) ::SetStdHandle(handleNumberOf(stream), null);
    }
}

// A console handle, and nothing else: the C runtime's terminal test is true
// for every character device, the null device included.
bool WindowsSystem::isTerminal(Stream stream) {
    DWORD mode = 0;
    return ::GetConsoleMode(standardHandle(stream), &mode) != 0;
}

// At a console the system's line input gives one typed line, CR LF at its
// end, echoed and editable, and keeps what does not fit one read for the
// next.  The whole line is taken here, to its end, so that nothing typed is
// left in the console for the program that reads it after this one (the
// command interpreter would run it); the caller gets it a buffer at a time.
std::size_t WindowsSystem::readInput(char* buffer, std::size_t size, Failure& failure) {
    failure = Failure::none;
    if (!isTerminal(Stream::input)) return readHandle(buffer, size, failure);
    if (lineStart_ == lineEnd_) {
        lineStart_ = 0;
        lineEnd_ = readTypedLine(failure);
    }
    std::size_t count = lineEnd_ - lineStart_;
    if (count > size) count = size;
    std::memcpy(buffer, line_ + lineStart_, count);
    lineStart_ += count;
    return count;
}

std::size_t WindowsSystem::readHandle(char* buffer, std::size_t size, Failure& failure) {
    DWORD got = 0;
    if (::ReadFile(standardHandle(Stream::input), buffer, chunk(size), &got, nullptr)) return got;
    if (!endOfData(::GetLastError())) failure = Failure::readFailed;
    return 0;
}

// Reads until the typed line's LF (or the end of the console's data); what
// goes beyond the line buffer is read and dropped.  A failure after part of
// the line is the next read's.
std::size_t WindowsSystem::readTypedLine(Failure& failure) {
    std::size_t length = 0;
    char beyond[512];
    for (;;) {
        const bool full = length == lineCapacity;
        char* into = full ? beyond : line_ + length;
        const std::size_t room = full ? sizeof beyond : lineCapacity - length;
        Failure readFailure = Failure::none;
        const std::size_t got = readHandle(into, room, readFailure);
        if (readFailure != Failure::none && length == 0) failure = readFailure;
        if (got == 0) return length;
        if (!full) length += got;
        if (into[got - 1] == '\n') return length;
    }
}

void WindowsSystem::writeStream(Stream stream, const char* bytes, std::size_t count) {
    HANDLE handle = standardHandle(stream);
    while (count > 0) {
        DWORD done = 0;
        if (!::WriteFile(handle, bytes, chunk(count), &done, nullptr) || done == 0) return;
        bytes += done;
        count -= done;
    }
}

Failure WindowsSystem::openExisting(const char* name, Access access, FileHandle& handle) {
    return openFile(name, access, OPEN_EXISTING, handle);
}

Failure WindowsSystem::createNew(const char* name, Access access, FileHandle& handle) {
    return openFile(name, access, CREATE_NEW, handle);
}

Failure WindowsSystem::readAt(FileHandle handle, std::uint64_t position, char* buffer,
                              std::size_t size, std::size_t& count) {
    count = 0;
    OVERLAPPED offset = at(position);
    DWORD got = 0;
    if (::ReadFile(win32(handle), buffer, chunk(size), &got, &offset)) {
        count = got;
        return Failure::none;
    }
    return endOfData(::GetLastError()) ? Failure::none : Failure::readFailed;
}

Failure WindowsSystem::writeAt(FileHandle handle, std::uint64_t position, const char* bytes,
                               std::size_t count) {
    while (count > 0) {
        OVERLAPPED offset = at(position);
        DWORD done = 0;
        if (!::WriteFile(win32(handle), bytes, chunk(count), &done, &offset)) {
            return writeFailure(::GetLastError());
        }
        if (done == 0) return Failure::ioError;  // nothing taken: no progress is possible
        bytes += done;
        position += done;
        count -= done;
    }
    return Failure::none;
}

Failure WindowsSystem::cutAt(FileHandle handle, std::uint64_t position) {
    if (::GetFileType(win32(handle)) != FILE_TYPE_DISK) return Failure::none;
    LARGE_INTEGER distance{};
    distance.QuadPart = static_cast<LONGLONG>(position);
    if (::SetFilePointerEx(win32(handle), distance, nullptr, FILE_BEGIN) &&
        ::SetEndOfFile(win32(handle))) {
        return Failure::none;
    }
    return writeFailure(::GetLastError());
}

Failure WindowsSystem::close(FileHandle handle) {
    if (handle.value == -1) return Failure::none;
    return ::CloseHandle(win32(handle)) ? Failure::none : writeFailure(::GetLastError());
}

Failure WindowsSystem::remove(const char* name) {
    return ::DeleteFileA(name) ? Failure::none : openFailure(::GetLastError());
}

// The volume and the file's index on it, whatever name it was opened by.
bool WindowsSystem::identity(FileHandle handle, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(win32(handle), &info)) return false;
    identity = {info.dwVolumeSerialNumber,
                (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    return true;
}

bool WindowsSystem::armFloatingPointTraps(TrapHandler handler) {
    installedTrapHandler = handler;
    // First in the chain: the trap is reported before any frame's handler
    // sees it, and the system never shows its own report of the crash.
    if (::AddVectoredExceptionHandler(1, onException) == nullptr) return false;
    loadControlWords(x87Armed, sseArmed);
    return true;
}

bool WindowsSystem::atOrderlyExit(ExitRoutine routine) { return std::atexit(routine) == 0; }

// Runs no exit routines and flushes nothing, like _exit on POSIX.
void WindowsSystem::endProcess(int status) { ::ExitProcess(static_cast<UINT>(status)); }

}  // namespace platform
