// Linked into a test build of the Windows program in place of the system's
// own table of calls: every call goes to the system, except the one that
// the environment cues, which fails as the system would fail it.
//
//   TALVORIN_FAULT="CALL OCCURRENCE CODE"  the OCCURRENCE-th (from 1) call of
//       CALL fails with the error CODE; CODE "nothing": a read or a write
//       that succeeds without moving a byte.
//   TALVORIN_CALL_LOG=PATH  each call is appended to PATH as a line
//       "CALL TARGET BYTES": the stream or the file name the call is on
//       ("-" for none), and for a write the bytes it was given.
//
// The program is otherwise the program: its own main, its own layer, its
// own WindowsSystem, its own exit.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/windows/windows_api.h"
#include "platform/windows/windows_calls.h"

namespace {

enum Call {
    getStdHandle, setStdHandle, createFile, readFile, writeFile, setFilePointerEx, setEndOfFile,
    getFileType, getFileInformationByHandle, getFileInformationByHandleEx, closeHandle, deleteFile,
    moveFileEx, getConsoleMode, setConsoleCtrlHandler, callCount
};

constexpr const char* callNames[callCount] = {
    "GetStdHandle", "SetStdHandle", "CreateFile", "ReadFile", "WriteFile", "SetFilePointerEx",
    "SetEndOfFile", "GetFileType", "GetFileInformationByHandle", "GetFileInformationByHandleEx",
    "CloseHandle", "DeleteFile", "MoveFileEx", "GetConsoleMode", "SetConsoleCtrlHandler",
};

const platform::WindowsCalls& real = platform::win32Calls();

struct Cue {
    int call = callCount;  // none
    long occurrence = 0;
    bool nothing = false;  // succeed without moving a byte
    DWORD error = 0;
};

std::string environment(const char* name) {
    char value[1024];
    const DWORD length = ::GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

Cue readCue() {
    Cue cue;
    const std::string text = environment("TALVORIN_FAULT");
    char name[64] = {};
    char code[32] = {};
    if (std::sscanf(text.c_str(), "%63s %ld %31s", name, &cue.occurrence, code) != 3) return cue;
    for (int call = 0; call < callCount; ++call) {
        if (std::strcmp(name, callNames[call]) == 0) cue.call = call;
    }
    cue.nothing = std::strcmp(code, "nothing") == 0;
    if (!cue.nothing) cue.error = static_cast<DWORD>(std::strtoul(code, nullptr, 10));
    return cue;
}

// What the handles of this run are on, for the log.
struct Target {
    HANDLE handle;
    std::string name;
};

struct Injector {
    Cue cue = readCue();
    long counts[callCount] = {};
    HANDLE log = INVALID_HANDLE_VALUE;
    Target targets[16];
    int targetCount = 0;

    Injector() {
        const std::string path = environment("TALVORIN_CALL_LOG");
        if (!path.empty()) {
            log = ::CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        }
    }

    void name(HANDLE handle, const std::string& target) {
        for (int i = 0; i < targetCount; ++i) {
            if (targets[i].handle == handle) {
                targets[i].name = target;
                return;
            }
        }
        if (targetCount < 16) targets[targetCount++] = {handle, target};
    }
    std::string nameOf(HANDLE handle) const {
        for (int i = 0; i < targetCount; ++i) {
            if (targets[i].handle == handle) return targets[i].name;
        }
        return "?";
    }

    // Counts the call, logs it, and says whether it is the one to fail.
    bool cued(Call call, const std::string& target, unsigned long bytes = 0) {
        const long occurrence = ++counts[call];
        if (log != INVALID_HANDLE_VALUE) {
            const std::string line =
                std::string(callNames[call]) + " " + target + " " + std::to_string(bytes) + "\n";
            DWORD done = 0;
            ::WriteFile(log, line.data(), static_cast<DWORD>(line.size()), &done, nullptr);
        }
        return cue.call == call && cue.occurrence == occurrence;
    }
    BOOL fail() const {
        ::SetLastError(cue.error);
        return FALSE;
    }
};

Injector& injector() {
    static Injector instance;
    return instance;
}

const char* streamName(DWORD which) {
    if (which == STD_INPUT_HANDLE) return "input";
    return which == STD_OUTPUT_HANDLE ? "output" : "error";
}

}  // namespace

namespace platform {

const WindowsCalls& windowsCalls() {
    static constexpr WindowsCalls calls = {
        [](DWORD which) -> HANDLE {
            Injector& in = injector();
            if (in.cued(getStdHandle, streamName(which))) {
                in.fail();
                return INVALID_HANDLE_VALUE;
            }
            HANDLE handle = real.getStdHandle(which);
            in.name(handle, streamName(which));
            return handle;
        },
        [](DWORD which, HANDLE handle) -> BOOL {
            Injector& in = injector();
            if (in.cued(setStdHandle, streamName(which))) return in.fail();
            in.name(handle, streamName(which));
            return real.setStdHandle(which, handle);
        },
        [](const char* name, DWORD access, DWORD share, DWORD disposition, DWORD attributes) -> HANDLE {
            Injector& in = injector();
            if (in.cued(createFile, name)) {
                in.fail();
                return INVALID_HANDLE_VALUE;
            }
            HANDLE handle = real.createFile(name, access, share, disposition, attributes);
            if (handle != INVALID_HANDLE_VALUE) in.name(handle, name);
            return handle;
        },
        [](HANDLE handle, void* buffer, DWORD size, DWORD* got, OVERLAPPED* at) -> BOOL {
            Injector& in = injector();
            if (in.cued(readFile, in.nameOf(handle))) {
                *got = 0;
                return in.cue.nothing ? TRUE : in.fail();
            }
            return real.readFile(handle, buffer, size, got, at);
        },
        [](HANDLE handle, const void* bytes, DWORD count, DWORD* done, OVERLAPPED* at) -> BOOL {
            Injector& in = injector();
            if (in.cued(writeFile, in.nameOf(handle), count)) {
                *done = 0;
                return in.cue.nothing ? TRUE : in.fail();
            }
            return real.writeFile(handle, bytes, count, done, at);
        },
        [](HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* position, DWORD method) -> BOOL {
            Injector& in = injector();
            if (in.cued(setFilePointerEx, in.nameOf(handle))) return in.fail();
            return real.setFilePointerEx(handle, distance, position, method);
        },
        [](HANDLE handle) -> BOOL {
            Injector& in = injector();
            if (in.cued(setEndOfFile, in.nameOf(handle))) return in.fail();
            return real.setEndOfFile(handle);
        },
        [](HANDLE handle) -> DWORD {
            Injector& in = injector();
            if (in.cued(getFileType, in.nameOf(handle))) {
                in.fail();
                return FILE_TYPE_UNKNOWN;
            }
            return real.getFileType(handle);
        },
        [](HANDLE handle, BY_HANDLE_FILE_INFORMATION* information) -> BOOL {
            Injector& in = injector();
            if (in.cued(getFileInformationByHandle, in.nameOf(handle))) return in.fail();
            return real.getFileInformationByHandle(handle, information);
        },
        [](HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, void* information, DWORD size) -> BOOL {
            Injector& in = injector();
            if (in.cued(getFileInformationByHandleEx, in.nameOf(handle))) return in.fail();
            return real.getFileInformationByHandleEx(handle, kind, information, size);
        },
        [](HANDLE handle) -> BOOL {
            Injector& in = injector();
            const bool cued = in.cued(closeHandle, in.nameOf(handle));
            const BOOL closed = real.closeHandle(handle);  // a failed close is a close all the same
            return cued ? in.fail() : closed;
        },
        [](const char* name) -> BOOL {
            Injector& in = injector();
            if (in.cued(deleteFile, name)) return in.fail();
            return real.deleteFile(name);
        },
        [](const char* from, const char* to, DWORD flags) -> BOOL {
            Injector& in = injector();
            if (in.cued(moveFileEx, from)) return in.fail();
            return real.moveFileEx(from, to, flags);
        },
        [](HANDLE handle, DWORD* mode) -> BOOL {
            Injector& in = injector();
            if (in.cued(getConsoleMode, in.nameOf(handle))) return in.fail();
            return real.getConsoleMode(handle, mode);
        },
        [](PHANDLER_ROUTINE routine, BOOL add) -> BOOL {
            Injector& in = injector();
            if (in.cued(setConsoleCtrlHandler, "-")) return in.fail();
            return real.setConsoleCtrlHandler(routine, add);
        },
    };
    return calls;
}

}  // namespace platform
