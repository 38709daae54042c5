/*
 * Fills the table of Win32 calls with captureless lambdas that pass their arguments straight on,
 * so the result and the thread's last error reach the caller as the system left them.
 */
#include "platform/windows/windows_calls.h"

namespace platform {

const WindowsCalls& win32Calls() {
    // The entries are matched to the fields of WindowsCalls by position alone: setEndOfFile and
    // closeHandle have the same type, so exchanging them would still compile. The lambdas also
    // bridge the calling convention, since on i386 the Win32 functions are stdcall and the table's
    // pointers are not declared so.
    static constexpr WindowsCalls calls = {
        [](DWORD which) { return ::GetStdHandle(which); },
        [](DWORD which, HANDLE handle) { return ::SetStdHandle(which, handle); },
        [](const char* name, DWORD access, DWORD share, DWORD disposition, DWORD attributes) {
            // Null security attributes also mean that child processes do not inherit the handle.
            return ::CreateFileA(name, access, share, nullptr, disposition, attributes, nullptr);
        },
        [](HANDLE handle, void* buffer, DWORD size, DWORD* got, OVERLAPPED* at) {
            // On a synchronous handle a non-null `at` carries the file offset to read from; null
            // reads at the current position.
            return ::ReadFile(handle, buffer, size, got, at);
        },
        [](HANDLE handle, const void* bytes, DWORD count, DWORD* done, OVERLAPPED* at) {
            return ::WriteFile(handle, bytes, count, done, at);
        },
        [](HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* position, DWORD method) {
            return ::SetFilePointerEx(handle, distance, position, method);
        },
        [](HANDLE handle) { return ::SetEndOfFile(handle); },
        [](HANDLE handle) { return ::GetFileType(handle); },
        [](HANDLE handle, BY_HANDLE_FILE_INFORMATION* information) {
            return ::GetFileInformationByHandle(handle, information);
        },
        [](HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, void* information, DWORD size) {
            return ::GetFileInformationByHandleEx(handle, kind, information, size);
        },
        [](HANDLE handle) { return ::CloseHandle(handle); },
        [](const char* name) { return ::DeleteFileA(name); },
        [](const char* from, const char* to, DWORD flags) { return ::MoveFileExA(from, to, flags); },
        [](HANDLE handle, DWORD* mode) { return ::GetConsoleMode(handle, mode); },
        [](PHANDLER_ROUTINE routine, BOOL add) { return ::SetConsoleCtrlHandler(routine, add); },
    };
    // The table has static storage, so the reference stays valid after the return.
    return calls;
}

}  // namespace platform
