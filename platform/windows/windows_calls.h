// The Win32 calls that WindowsSystem makes where the system may refuse,
// fail or stall them, gathered in one table so that a test can stand in for
// any of them.  A stand-in fails a call as the system does: it sets the
// thread's last error and returns the call's failure value.
#pragma once

#include "platform/windows/windows_api.h"

namespace platform {

struct WindowsCalls {
    HANDLE (*getStdHandle)(DWORD which);
    BOOL (*setStdHandle)(DWORD which, HANDLE handle);
    // CreateFileA without security attributes or a template file.
    HANDLE (*createFile)(const char* name, DWORD access, DWORD share, DWORD disposition,
                         DWORD attributes);
    BOOL (*readFile)(HANDLE handle, void* buffer, DWORD size, DWORD* got, OVERLAPPED* at);
    BOOL (*writeFile)(HANDLE handle, const void* bytes, DWORD count, DWORD* done, OVERLAPPED* at);
    BOOL (*setFilePointerEx)(HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* position,
                             DWORD method);
    BOOL (*setEndOfFile)(HANDLE handle);
    DWORD (*getFileType)(HANDLE handle);
    BOOL (*getFileInformationByHandle)(HANDLE handle, BY_HANDLE_FILE_INFORMATION* information);
    BOOL (*getFileInformationByHandleEx)(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind,
                                         void* information, DWORD size);
    BOOL (*closeHandle)(HANDLE handle);
    BOOL (*deleteFile)(const char* name);
    BOOL (*moveFileEx)(const char* from, const char* to, DWORD flags);
    BOOL (*getConsoleMode)(HANDLE handle, DWORD* mode);
    BOOL (*setConsoleCtrlHandler)(PHANDLER_ROUTINE routine, BOOL add);
};

// The operating system's own calls.
const WindowsCalls& win32Calls();

// The calls the program's WindowsSystem makes: the system's own
// (windows_program_calls.cpp).  A test build of the program links a table
// of its own in that file's place.
const WindowsCalls& windowsCalls();

}  // namespace platform
