// The Windows platform against a system that refuses, fails and stalls its
// calls: each call goes through a table in which the tests stand in for the
// system where the fault is wanted and pass everything else on.  Each code
// is one the system gives for that call; the table of the whole-run sweep
// (tests/e2e/windows_sweep_e2e_test.cpp) says where each comes from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/windows/windows_api.h"
#include "platform/windows/windows_calls.h"
#include "platform/windows/windows_system.h"
#include "tests/support/layer_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::Access;
using platform::Failure;
using platform::FileHandle;

// The standard streams of the stand-in: handles that no real call knows.
HANDLE const standardInput = reinterpret_cast<HANDLE>(std::intptr_t{0x7001});
HANDLE const standardOutput = reinterpret_cast<HANDLE>(std::intptr_t{0x7002});
HANDLE const standardError = reinterpret_cast<HANDLE>(std::intptr_t{0x7003});

// What the stand-in system does next; reset by each test.  An error of 0
// lets the call through; a call that "takes nothing" succeeds without
// moving a byte.
struct Script {
    DWORD createError = 0;  // the next CreateFile fails with this
    DWORD readError = 0;    // the next file read fails with this
    DWORD writeError = 0;   // every file write fails with this
    bool writesTakeNothing = false;
    bool fileWritesHalved = false;  // every file write takes half its bytes, as a short write
    DWORD pointerError = 0;  // SetFilePointerEx fails with this
    DWORD endError = 0;      // SetEndOfFile fails with this
    DWORD typeError = 0;     // GetFileType fails with this
    DWORD closeError = 0;    // CloseHandle closes, then reports this
    DWORD informationError = 0;  // GetFileInformationByHandle fails with this
    bool inputMissing = false;   // GetStdHandle has no standard input
    DWORD inputError = 0;        // a read of the standard input fails with this
    std::string streamInput;     // what the reads of the standard input give
    std::string streamOutput;    // what the writes of the standard output took
    DWORD streamError = 0;       // a write of the standard output fails with this
    bool streamTakesNothing = false;
    int creates = 0, writes = 0, streamWrites = 0, closes = 0, controlHandlers = 0;
    std::vector<HANDLE> replaced;  // what SetStdHandle put on the standard input
    PHANDLER_ROUTINE controlHandler = nullptr;  // the console control handler installed
};
Script script;

// A loop that never ends is cut short here, so that it fails instead of hanging.
constexpr int endless = 1000;

const platform::WindowsCalls& real = platform::win32Calls();

BOOL failWith(DWORD error) {
    ::SetLastError(error);
    return FALSE;
}

bool isStream(HANDLE handle) {
    return handle == standardInput || handle == standardOutput || handle == standardError;
}

const platform::WindowsCalls standIn = {
    [](DWORD which) -> HANDLE {
        if (which == STD_INPUT_HANDLE) return script.inputMissing ? INVALID_HANDLE_VALUE : standardInput;
        return which == STD_OUTPUT_HANDLE ? standardOutput : standardError;
    },
    [](DWORD which, HANDLE handle) -> BOOL {
        if (which == STD_INPUT_HANDLE) script.replaced.push_back(handle);
        return TRUE;
    },
    [](const char* name, DWORD access, DWORD share, DWORD disposition, DWORD attributes) {
        ++script.creates;
        if (script.createError != 0) {
            ::SetLastError(script.createError);
            script.createError = 0;
            return INVALID_HANDLE_VALUE;
        }
        return real.createFile(name, access, share, disposition, attributes);
    },
    [](HANDLE handle, void* buffer, DWORD size, DWORD* got, OVERLAPPED* at) -> BOOL {
        *got = 0;
        if (handle == standardInput) {
            if (script.inputError != 0) return failWith(script.inputError);
            const std::size_t count = std::min<std::size_t>(size, script.streamInput.size());
            script.streamInput.copy(static_cast<char*>(buffer), count);
            script.streamInput.erase(0, count);
            *got = static_cast<DWORD>(count);
            return TRUE;
        }
        if (script.readError != 0) return failWith(script.readError);
        return real.readFile(handle, buffer, size, got, at);
    },
    [](HANDLE handle, const void* bytes, DWORD count, DWORD* done, OVERLAPPED* at) -> BOOL {
        *done = 0;
        if (isStream(handle)) {
            if (++script.streamWrites > endless) return failWith(ERROR_IO_DEVICE);
            if (script.streamError != 0) return failWith(script.streamError);
            if (script.streamTakesNothing) return TRUE;
            const DWORD taken = (count + 1) / 2;  // a partial write, as a full pipe gives
            script.streamOutput.append(static_cast<const char*>(bytes), taken);
            *done = taken;
            return TRUE;
        }
        if (++script.writes > endless) return failWith(ERROR_IO_DEVICE);
        if (script.writeError != 0) return failWith(script.writeError);
        if (script.writesTakeNothing) return TRUE;
        if (script.fileWritesHalved && count > 1) count = (count + 1) / 2;
        return real.writeFile(handle, bytes, count, done, at);
    },
    [](HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* position, DWORD method) -> BOOL {
        if (script.pointerError != 0) return failWith(script.pointerError);
        return real.setFilePointerEx(handle, distance, position, method);
    },
    [](HANDLE handle) -> BOOL {
        if (script.endError != 0) return failWith(script.endError);
        return real.setEndOfFile(handle);
    },
    [](HANDLE handle) -> DWORD {
        if (script.typeError != 0) {
            ::SetLastError(script.typeError);
            return FILE_TYPE_UNKNOWN;
        }
        return isStream(handle) ? FILE_TYPE_PIPE : real.getFileType(handle);
    },
    [](HANDLE handle, BY_HANDLE_FILE_INFORMATION* information) -> BOOL {
        if (script.informationError != 0) return failWith(script.informationError);
        return real.getFileInformationByHandle(handle, information);
    },
    [](HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, void* information, DWORD size) -> BOOL {
        if (isStream(handle)) return failWith(ERROR_INVALID_FUNCTION);
        return real.getFileInformationByHandleEx(handle, kind, information, size);
    },
    [](HANDLE handle) -> BOOL {
        ++script.closes;
        const BOOL closed = real.closeHandle(handle);
        return script.closeError != 0 ? failWith(script.closeError) : closed;
    },
    [](const char* name) { return real.deleteFile(name); },
    [](const char* from, const char* to, DWORD flags) { return real.moveFileEx(from, to, flags); },
    [](HANDLE handle, DWORD* mode) -> BOOL {
        if (isStream(handle)) return failWith(ERROR_INVALID_HANDLE);  // pipes, not a console
        return real.getConsoleMode(handle, mode);
    },
    [](PHANDLER_ROUTINE routine, BOOL) -> BOOL {
        ++script.controlHandlers;
        script.controlHandler = routine;
        return TRUE;
    },
};

struct FaultyWindows : ::testing::Test {
    support::TempDir dir;
    platform::WindowsSystem system{standIn};
    FaultyWindows() { script = Script{}; }

    FileHandle create(const char* name) {
        FileHandle handle;
        EXPECT_EQ(system.createNew(name, Access::readWrite, handle), Failure::none);
        return handle;
    }
};

struct Code {
    DWORD error;
    Failure failure;
};

TEST_F(FaultyWindows, OpenFailuresKeepTheirCause) {
    const std::vector<Code> codes = {
        {ERROR_FILE_NOT_FOUND, Failure::notFound},     {ERROR_PATH_NOT_FOUND, Failure::notFound},
        {ERROR_FILE_EXISTS, Failure::exists},          {ERROR_ACCESS_DENIED, Failure::accessDenied},
        {ERROR_WRITE_PROTECT, Failure::accessDenied},  {ERROR_SHARING_VIOLATION, Failure::inUse},
        {ERROR_LOCK_VIOLATION, Failure::inUse},        {ERROR_DISK_FULL, Failure::noSpace},
        {ERROR_HANDLE_DISK_FULL, Failure::noSpace},    {ERROR_IO_DEVICE, Failure::ioError},
        {ERROR_CRC, Failure::ioError},                 {ERROR_NOT_READY, Failure::ioError},
        {ERROR_GEN_FAILURE, Failure::ioError},         {ERROR_TOO_MANY_OPEN_FILES, Failure::tooManyOpen},
        {ERROR_NOT_ENOUGH_MEMORY, Failure::noMemory},  {ERROR_INVALID_NAME, Failure::invalidName},
    };
    support::writeFile("old.dat", "old\r\n");
    for (const Code& c : codes) {
        SCOPED_TRACE(c.error);
        FileHandle handle;
        script.createError = c.error;
        EXPECT_EQ(system.createNew("new.dat", Access::readWrite, handle), c.failure);
        EXPECT_FALSE(support::fileExists("new.dat"));
        script.createError = c.error;
        EXPECT_EQ(system.openExisting("old.dat", Access::readOnly, handle), c.failure);
    }
    EXPECT_EQ(script.creates, 2 * static_cast<int>(codes.size()));
    EXPECT_EQ(support::readFile("old.dat"), "old\r\n");
}

// Another program holds the file, sharing it for reading only (as an
// editor does): the system refuses every opening that would write with a
// sharing violation, which is a cause of its own, and still lets it be read.
TEST_F(FaultyWindows, AFileHeldWithoutSharingIsInUse) {
    support::writeFile("held.dat", "held\r\n");
    for (DWORD shared : {DWORD{0}, DWORD{FILE_SHARE_READ}}) {
        SCOPED_TRACE(shared);
        HANDLE holder = ::CreateFileA("held.dat", GENERIC_READ | GENERIC_WRITE, shared, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        FileHandle handle;
        EXPECT_EQ(system.openExisting("held.dat", Access::readWrite, handle), Failure::inUse);
        EXPECT_EQ(system.openExisting("held.dat", Access::writeOnly, handle), Failure::inUse);
        const Failure reading = system.openExisting("held.dat", Access::readOnly, handle);
        EXPECT_EQ(reading, shared == 0 ? Failure::inUse : Failure::none);
        if (reading == Failure::none) {
            EXPECT_EQ(system.close(handle), Failure::none);
        }
        ::CloseHandle(holder);
    }
    EXPECT_EQ(support::readFile("held.dat"), "held\r\n");
}

// The same through the layer, as the program opens its report: the opening
// fails and names the cause, and no weaker access mode is tried (which,
// with a holder that shares for reading, gave a read-only report whose
// first record failed as a write without access).
using ReportHeldByAnotherProgram = support::LayerFixture;

TEST_F(ReportHeldByAnotherProgram, TheOpeningSaysTheFileIsInUse) {
    support::writeFile("coeff_talvorin-7.dat", "an older report\r\n");
    for (DWORD shared : {DWORD{0}, DWORD{FILE_SHARE_READ}}) {
        SCOPED_TRACE(shared);
        HANDLE holder = ::CreateFileA("coeff_talvorin-7.dat", GENERIC_READ | GENERIC_WRITE, shared,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        const support::RaisedError raised = support::expectFailure([&] { open(0, "coeff_talvorin-7.dat"); });
        EXPECT_EQ(raised.errorNumber, 6414);
        EXPECT_EQ(raised.kind, textio::StatementKind::open);
        EXPECT_EQ(raised.message, "the file is in use by another program");
        EXPECT_EQ(raised.fileName, "coeff_talvorin-7.dat");
        EXPECT_EQ(system.openings, 1u) << "no weaker access mode is tried";
        system.openings = 0;
        ::CloseHandle(holder);
    }
    EXPECT_EQ(support::readFile("coeff_talvorin-7.dat"), "an older report\r\n");
}

TEST_F(FaultyWindows, WriteCutAndCloseFailuresKeepTheirCause) {
    const std::vector<Code> codes = {
        {ERROR_DISK_FULL, Failure::noSpace},        {ERROR_HANDLE_DISK_FULL, Failure::noSpace},
        {ERROR_NOT_ENOUGH_QUOTA, Failure::noSpace}, {ERROR_FILE_TOO_LARGE, Failure::fileTooLarge},
        {ERROR_NO_DATA, Failure::readerGone},       {ERROR_BROKEN_PIPE, Failure::readerGone},
        {ERROR_LOCK_VIOLATION, Failure::locked},    {ERROR_IO_DEVICE, Failure::ioError},
        {ERROR_CRC, Failure::ioError},              {ERROR_NOT_READY, Failure::ioError},
        {ERROR_GEN_FAILURE, Failure::ioError},      {ERROR_ACCESS_DENIED, Failure::accessDenied},
        {ERROR_INVALID_HANDLE, Failure::accessDenied},
    };
    support::writeFile("report.dat", "an older and longer report\r\n");
    for (const Code& c : codes) {
        SCOPED_TRACE(c.error);
        FileHandle handle;
        ASSERT_EQ(system.openExisting("report.dat", Access::readWrite, handle), Failure::none);
        script = Script{};
        script.writeError = c.error;
        EXPECT_EQ(system.writeAt(handle, 0, "new\r\n", 5), c.failure);
        EXPECT_EQ(script.writes, 1);
        script = Script{};
        script.pointerError = c.error;
        EXPECT_EQ(system.cutAt(handle, 0), c.failure);
        script = Script{};
        script.endError = c.error;
        EXPECT_EQ(system.cutAt(handle, 0), c.failure);
        script = Script{};
        script.typeError = c.error;
        EXPECT_EQ(system.cutAt(handle, 0), c.failure) << "a failed type is no file without a length";
        // A close is never retried: the handle is gone whatever it reports.
        script = Script{};
        script.closeError = c.error;
        EXPECT_EQ(system.close(handle), c.failure);
        EXPECT_EQ(script.closes, 1);
        DWORD flags = 0;
        EXPECT_FALSE(::GetHandleInformation(reinterpret_cast<HANDLE>(handle.value), &flags));
    }
    script = Script{};
    EXPECT_EQ(support::readFile("report.dat"), "an older and longer report\r\n");
}

TEST_F(FaultyWindows, AWriteThatTakesNothingFailsAndTheConsoleGivesItsRecordUp) {
    support::writeFile("report.dat", "kept\r\n");
    FileHandle handle;
    ASSERT_EQ(system.openExisting("report.dat", Access::readWrite, handle), Failure::none);
    script.writesTakeNothing = true;
    EXPECT_EQ(system.writeAt(handle, 0, "lost\r\n", 6), Failure::ioError);
    EXPECT_EQ(script.writes, 1);
    EXPECT_EQ(system.close(handle), Failure::none);
    EXPECT_EQ(support::readFile("report.dat"), "kept\r\n");

    const std::string record = "Give Time (0 to 1900 AD):";
    script.streamTakesNothing = true;
    system.writeStream(platform::Stream::output, record.data(), record.size());
    EXPECT_EQ(script.streamWrites, 1);
    script = Script{};
    script.streamError = ERROR_NO_DATA;
    system.writeStream(platform::Stream::output, record.data(), record.size());
    EXPECT_EQ(script.streamWrites, 1);
    EXPECT_EQ(script.streamOutput, "");
    script = Script{};
    system.writeStream(platform::Stream::output, record.data(), record.size());
    EXPECT_EQ(script.streamOutput, record) << "partial writes are carried on to the end";
}

TEST_F(FaultyWindows, ReadsEndAtTheEndOfTheDataAndFailOtherwise) {
    struct Case {
        DWORD error;
        Failure failure;  // none: the end of the data
    };
    const std::vector<Case> cases = {
        {ERROR_HANDLE_EOF, Failure::none},           {ERROR_BROKEN_PIPE, Failure::none},
        {ERROR_ACCESS_DENIED, Failure::readFailed},  {ERROR_INVALID_HANDLE, Failure::readFailed},
        {ERROR_LOCK_VIOLATION, Failure::readFailed}, {ERROR_IO_DEVICE, Failure::readFailed},
        {ERROR_CRC, Failure::readFailed},            {ERROR_NOT_READY, Failure::readFailed},
        {ERROR_GEN_FAILURE, Failure::readFailed},    {ERROR_OPERATION_ABORTED, Failure::readFailed},
    };
    support::writeFile("KVR_coeff_00.inp", "0.125 0.25\r\n");
    FileHandle handle;
    ASSERT_EQ(system.openExisting("KVR_coeff_00.inp", Access::readOnly, handle), Failure::none);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        char buffer[64];
        std::size_t count = 99;
        script.readError = c.error;
        EXPECT_EQ(system.readAt(handle, 0, buffer, sizeof buffer, count), c.failure);
        EXPECT_EQ(count, 0u);
        script.readError = 0;
        script.inputError = c.error;
        script.streamInput = "1500\r\n";
        Failure failure = Failure::ioError;
        EXPECT_EQ(system.readInput(buffer, sizeof buffer, failure), 0u);
        EXPECT_EQ(failure, c.failure);
        script.inputError = 0;
    }
    script.streamInput = "1500\r\n";
    char buffer[64];
    Failure failure = Failure::ioError;
    std::size_t count = system.readInput(buffer, sizeof buffer, failure);
    EXPECT_EQ(std::string(buffer, count), "1500\r\n");
    EXPECT_EQ(failure, Failure::none);
    count = system.readInput(buffer, sizeof buffer, failure);
    EXPECT_EQ(count, 0u) << "a read that gives nothing is the end of the data";
    EXPECT_EQ(failure, Failure::none);
    EXPECT_EQ(system.close(handle), Failure::none);
}

TEST_F(FaultyWindows, AFileWhoseInformationFailsHasNoIdentity) {
    FileHandle handle = create("a.dat");
    platform::FileIdentity identity;
    EXPECT_TRUE(system.identity(handle, identity));
    script.informationError = ERROR_INVALID_HANDLE;
    EXPECT_FALSE(system.identity(handle, identity));
    script = Script{};
    EXPECT_EQ(system.close(handle), Failure::none);
}

// A missing standard input is the null device, at the end of its data at
// once; the interrupt gets its handler.
TEST_F(FaultyWindows, AMissingStandardStreamIsTheNullDevice) {
    script.inputMissing = true;
    system.prepareStandardStreams();
    ASSERT_EQ(script.replaced.size(), 1u);
    EXPECT_EQ(script.controlHandlers, 1);
    char buffer[16];
    DWORD got = 99;
    EXPECT_TRUE(::ReadFile(script.replaced[0], buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(::CloseHandle(script.replaced[0]));
}

// A short file write is carried on from where it stopped: every record
// reaches its place in the file, and the file holds nothing else.
TEST_F(FaultyWindows, ShortFileWritesAreCarriedOnWhereTheyStopped) {
    FileHandle handle = create("report.dat");
    script.fileWritesHalved = true;
    const std::string first = " Time:  1500.0AD\r\n";
    const std::string second = "   0.   0. 1.000000000             -.001123127\r\n";
    EXPECT_EQ(system.writeAt(handle, 0, first.data(), first.size()), Failure::none);
    EXPECT_EQ(system.writeAt(handle, first.size(), second.data(), second.size()), Failure::none);
    EXPECT_GT(script.writes, 2);
    EXPECT_EQ(system.close(handle), Failure::none);
    EXPECT_EQ(support::readFile("report.dat"), first + second);
}

// Another program may delete the report while the run holds it open (at
// the prompt, say): nothing is denied to other processes, deletion neither.
TEST_F(FaultyWindows, AnotherProgramMayDeleteAnOpenFile) {
    for (bool created : {true, false}) {
        SCOPED_TRACE(created);
        FileHandle handle;
        if (created) {
            ASSERT_EQ(system.createNew("coeff_talvorin-7.dat", Access::readWrite, handle), Failure::none);
        } else {
            support::writeFile("coeff_talvorin-7.dat", "an older report\r\n");
            ASSERT_EQ(system.openExisting("coeff_talvorin-7.dat", Access::readWrite, handle), Failure::none);
        }
        EXPECT_TRUE(::DeleteFileA("coeff_talvorin-7.dat")) << ::GetLastError();
        EXPECT_EQ(system.close(handle), Failure::none);
        EXPECT_FALSE(support::fileExists("coeff_talvorin-7.dat"));
    }
}

// Ctrl-Break ends the process as Ctrl-C does, at once and with the status
// of an interrupted process; the handler leaves every other event to the
// system.  Each event is given to the handler in a process of its own.
TEST(ConsoleControl, CtrlBreakEndsTheProcessAsCtrlCDoes) {
    script = Script{};
    platform::WindowsSystem system{standIn};
    system.prepareStandardStreams();
    ASSERT_NE(script.controlHandler, nullptr);
    const PHANDLER_ROUTINE handler = script.controlHandler;
    for (DWORD event : {DWORD{CTRL_C_EVENT}, DWORD{CTRL_BREAK_EVENT}}) {
        SCOPED_TRACE(event);
        EXPECT_EXIT(
            {
                handler(event);
                std::fputs("the handler returned", stderr);
                std::exit(0);
            },
            ::testing::ExitedWithCode(static_cast<int>(STATUS_CONTROL_C_EXIT)), "^$");
    }
    EXPECT_EQ(handler(CTRL_CLOSE_EVENT), FALSE);
}

}  // namespace
