#include "platform/windows/windows_system.h"

#include "platform/windows/windows_api.h"
#include "platform/windows/windows_calls.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>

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

HANDLE standardHandle(const WindowsCalls& calls, Stream stream) {
    return calls.getStdHandle(handleNumberOf(stream));
}

bool usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// A directory is no stream.  Wine gives a program whose descriptor 0 was
// closed the directory it starts in there (its own first open lands on the
// free descriptor): that is a closed standard stream too.
bool directory(const WindowsCalls& calls, HANDLE handle) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    return calls.getFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info) != 0 &&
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
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return Failure::noMemory;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return Failure::noSpace;  // no room for a new file's entry
    case ERROR_IO_DEVICE:
    case ERROR_CRC:
    case ERROR_NOT_READY:
    case ERROR_GEN_FAILURE: return Failure::ioError;
    // Another program holds the file without sharing it (an editor, a
    // spreadsheet), or holds a lock on it: a weaker access mode would not help.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return Failure::inUse;
    default: return Failure::accessDenied;  // access denied, write protect, a directory, ...
    }
}

Failure writeFailure(DWORD error) {
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_NOT_ENOUGH_QUOTA: return Failure::noSpace;
    case ERROR_FILE_TOO_LARGE: return Failure::fileTooLarge;
    case ERROR_NO_DATA:
    case ERROR_BROKEN_PIPE: return Failure::readerGone;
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

// Set by the console control handler before it ends the process.  The
// handler belongs to the process, not to one System: so does this.
std::atomic<bool> interrupted{false};

// Ctrl-C and Ctrl-Break end the process at once, as the system's default
// action does on Windows: no end of the run, nothing more written, the
// status of an interrupted process.  (Wine's default action ends with
// status 0, which would pass for a success.)  Other events keep the
// system's own action.
BOOL WINAPI onConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    interrupted.store(true);
    ::TerminateProcess(::GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    for (;;) ::Sleep(INFINITE);
}

// A read of the standard input that gives nothing or fails may be the
// interrupt's doing: at a console, Ctrl-C cancels the pending read (it fails
// as aborted, or gives no bytes), and a pipe's writer that the same
// interrupt ended closes its end.  The control handler runs in a thread of
// its own, which may start only after the read has returned: it is given
// this long to end the process before the read counts as the end of the
// data or as a failure, and once it has begun, the read never returns.
constexpr DWORD interruptGraceMilliseconds = 250;

void awaitInterrupt() {
    constexpr DWORD step = 5;
    for (DWORD waited = 0; waited < interruptGraceMilliseconds && !interrupted.load(); waited += step) {
        ::Sleep(step);
    }
    if (interrupted.load()) {
        for (;;) ::Sleep(INFINITE);
    }
}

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

Failure openFile(const WindowsCalls& calls, const char* name, Access access, DWORD disposition,
                 FileHandle& handle) {
    HANDLE opened =
        calls.createFile(name, desiredAccess(access), shareAll, disposition, FILE_ATTRIBUTE_NORMAL);
    if (opened == INVALID_HANDLE_VALUE) return openFailure(::GetLastError());
    handle.value = reinterpret_cast<std::intptr_t>(opened);
    return Failure::none;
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
        const HANDLE handle = standardHandle(*calls_, stream);
        if (usable(handle) && !directory(*calls_, handle)) continue;
        const bool input = stream == Stream::input;
        HANDLE null = calls_->createFile("NUL", input ? GENERIC_READ : GENERIC_WRITE, shareAll,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
        if (null != INVALID_HANDLE_VALUE) calls_->setStdHandle(handleNumberOf(stream), null);
    }
    // Without the handler the system's default action stays, which ends the
    // process too (on Windows with the same status).
    calls_->setConsoleCtrlHandler(onConsoleControl, TRUE);
}

// A console handle, and nothing else: the C runtime's terminal test is true
// for every character device, the null device included.
bool WindowsSystem::isTerminal(Stream stream) {
    DWORD mode = 0;
    return calls_->getConsoleMode(standardHandle(*calls_, stream), &mode) != 0;
}

// At a console the system's line input gives one typed line, CR LF at its
// end, echoed and editable, and keeps what does not fit one read for the
// next.  The whole line is taken here, to its end, so that nothing typed is
// left in the console for the program that reads it after this one (the
// command interpreter would run it); the caller gets it a buffer at a time.
std::size_t WindowsSystem::readInput(char* buffer, std::size_t size, Failure& failure) {
    failure = Failure::none;
    if (!isTerminal(Stream::input)) return readHandle(buffer, size, failure);
    if (line_.taken()) line_.hold(readTypedLine(failure));
    return line_.take(buffer, size);
}

std::size_t WindowsSystem::readHandle(char* buffer, std::size_t size, Failure& failure) {
    DWORD got = 0;
    const bool read =
        calls_->readFile(standardHandle(*calls_, Stream::input), buffer, chunk(size), &got, nullptr);
    if (read && got > 0) return got;
    const DWORD error = read ? ERROR_SUCCESS : ::GetLastError();
    awaitInterrupt();
    if (!read && !endOfData(error)) failure = Failure::readFailed;
    return 0;
}

// Reads until the typed line's LF (or the end of the console's data); what
// goes beyond the line buffer is read and dropped.  A failure after part of
// the line is the next read's.
std::size_t WindowsSystem::readTypedLine(Failure& failure) {
    std::size_t length = 0;
    char beyond[512];
    for (;;) {
        const bool full = length == line_.capacity;
        char* into = full ? beyond : line_.space() + length;
        const std::size_t room = full ? sizeof beyond : line_.capacity - length;
        Failure readFailure = Failure::none;
        const std::size_t got = readHandle(into, room, readFailure);
        if (readFailure != Failure::none && length == 0) failure = readFailure;
        if (got == 0) return length;
        if (!full) length += got;
        if (into[got - 1] == '\n') return length;
    }
}

Failure WindowsSystem::writeStream(Stream stream, const char* bytes, std::size_t count) {
    HANDLE handle = standardHandle(*calls_, stream);
    while (count > 0) {
        DWORD done = 0;
        if (!calls_->writeFile(handle, bytes, chunk(count), &done, nullptr)) {
            return writeFailure(::GetLastError());
        }
        if (done == 0) return Failure::ioError;  // no progress is given up like a failed write
        bytes += done;
        count -= done;
    }
    return Failure::none;
}

Failure WindowsSystem::openExisting(const char* name, Access access, FileHandle& handle) {
    return openFile(*calls_, name, access, OPEN_EXISTING, handle);
}

Failure WindowsSystem::createNew(const char* name, Access access, FileHandle& handle) {
    return openFile(*calls_, name, access, CREATE_NEW, handle);
}

Failure WindowsSystem::readAt(FileHandle handle, std::uint64_t position, char* buffer,
                              std::size_t size, std::size_t& count) {
    count = 0;
    OVERLAPPED offset = at(position);
    DWORD got = 0;
    if (calls_->readFile(win32(handle), buffer, chunk(size), &got, &offset)) {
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
        if (!calls_->writeFile(win32(handle), bytes, chunk(count), &done, &offset)) {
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
    // The type is unknown both for a file that has none and when the call
    // fails: only the last error tells them apart.  A failure is not taken
    // for a file without a length, whose older and longer contents would
    // then outlive the cut.
    ::SetLastError(ERROR_SUCCESS);
    const DWORD type = calls_->getFileType(win32(handle));
    if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != ERROR_SUCCESS) {
        return writeFailure(::GetLastError());
    }
    if (type != FILE_TYPE_DISK) return Failure::none;
    LARGE_INTEGER distance{};
    distance.QuadPart = static_cast<LONGLONG>(position);
    if (calls_->setFilePointerEx(win32(handle), distance, nullptr, FILE_BEGIN) &&
        calls_->setEndOfFile(win32(handle))) {
        return Failure::none;
    }
    return writeFailure(::GetLastError());
}

Failure WindowsSystem::close(FileHandle handle) {
    if (handle.value == -1) return Failure::none;
    return calls_->closeHandle(win32(handle)) ? Failure::none : writeFailure(::GetLastError());
}

Failure WindowsSystem::remove(const char* name) {
    return calls_->deleteFile(name) ? Failure::none : openFailure(::GetLastError());
}

// Written through to the disk before the call returns, so that the new
// name never stands for a file whose bytes are not there yet.
Failure WindowsSystem::rename(const char* from, const char* to) {
    return calls_->moveFileEx(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? Failure::none
               : openFailure(::GetLastError());
}

// Opened without access to its bytes (backup semantics open a directory
// too), asked for its type and its information, and closed again.
Failure WindowsSystem::describe(const char* name, FileKind& kind, FileIdentity& identity) {
    const HANDLE handle =
        calls_->createFile(name, 0, shareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE) return openFailure(::GetLastError());
    Failure failure = Failure::none;
    BY_HANDLE_FILE_INFORMATION info{};
    if (calls_->getFileType(handle) != FILE_TYPE_DISK) {
        kind = FileKind::other;
    } else if (calls_->getFileInformationByHandle(handle, &info)) {
        kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::directory : FileKind::regular;
        identity = {info.dwVolumeSerialNumber,
                    (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    } else {
        failure = openFailure(::GetLastError());
    }
    calls_->closeHandle(handle);
    return failure;
}

// The volume and the file's index on it, whatever name it was opened by.
bool WindowsSystem::identity(FileHandle handle, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!calls_->getFileInformationByHandle(win32(handle), &info)) return false;
    identity = {info.dwVolumeSerialNumber,
                (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    return true;
}

bool WindowsSystem::standardInputIdentity(FileIdentity& identity) {
    const HANDLE input = standardHandle(*calls_, Stream::input);
    return usable(input) && calls_->getFileType(input) == FILE_TYPE_DISK &&
           this->identity(FileHandle{reinterpret_cast<std::intptr_t>(input)}, identity);
}

bool WindowsSystem::atOrderlyExit(ExitRoutine routine) { return std::atexit(routine) == 0; }

// Runs no exit routines and flushes nothing, like _exit on POSIX.
void WindowsSystem::endProcess(int status) { ::ExitProcess(static_cast<UINT>(status)); }

}  // namespace platform
