// Whole runs of the Windows program with each of its Win32 calls failed in
// turn: every call of a run, at each of its occurrences, with each code the
// system gives for it, and the reads and writes that move nothing.  The
// program is the program, built over a table of calls that fails the one
// the environment names (windows_fault_calls.cpp); a first run logs every
// call it makes and on what.  Each run ends with its bytes checked: the
// console, the error stream with the right number and phrase, the report
// holding every record written before the failure, the status, and no hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/program_text.h"

namespace {

constexpr int timeout = 60;  // seconds; a hang is killed and fails the case

// What a failed call means to the program, as its error report states it.
enum class Cause {
    none,  // the program goes on as if nothing had happened
    endOfData, readFailed, accessDenied, notFound, exists, tooManyOpen, invalidName, noMemory,
    noSpace, fileTooLarge, readerGone, ioError, inUse,
};

struct Code {
    const char* code;  // the error number, or "nothing": success without a byte moved
    Cause cause;
    const char* where;  // where the system gives it
};

// The codes of each call.  Microsoft lists none per call: these are the
// system error codes (winerror.h) that each call is known to give, and why.
const std::map<std::string, std::vector<Code>> codesOfCall = {
    {"CreateFile",
     {{"2", Cause::notFound, "ERROR_FILE_NOT_FOUND: the file is gone"},
      {"3", Cause::notFound, "ERROR_PATH_NOT_FOUND: a directory of the path is gone"},
      {"4", Cause::tooManyOpen, "ERROR_TOO_MANY_OPEN_FILES: no handle left"},
      {"5", Cause::accessDenied, "ERROR_ACCESS_DENIED: no permission, a read-only file, a directory"},
      {"8", Cause::noMemory, "ERROR_NOT_ENOUGH_MEMORY: no memory for the handle"},
      {"19", Cause::accessDenied, "ERROR_WRITE_PROTECT: a write-protected medium"},
      {"21", Cause::ioError, "ERROR_NOT_READY: a drive without its medium"},
      {"23", Cause::ioError, "ERROR_CRC: a damaged medium"},
      {"31", Cause::ioError, "ERROR_GEN_FAILURE: the device does not work"},
      {"32", Cause::inUse, "ERROR_SHARING_VIOLATION: another program holds the file without sharing"},
      {"33", Cause::inUse, "ERROR_LOCK_VIOLATION: another program has locked the file"},
      {"39", Cause::noSpace, "ERROR_HANDLE_DISK_FULL: a full disk"},
      {"80", Cause::exists, "ERROR_FILE_EXISTS: a new file's name taken meanwhile"},
      {"112", Cause::noSpace, "ERROR_DISK_FULL: no room for a new file's entry"},
      {"123", Cause::invalidName, "ERROR_INVALID_NAME: a name the file system refuses"},
      {"1117", Cause::ioError, "ERROR_IO_DEVICE: an input/output error of the device"}}},
    {"ReadFile",
     {{"38", Cause::endOfData, "ERROR_HANDLE_EOF: a read at the end of a file"},
      {"109", Cause::endOfData, "ERROR_BROKEN_PIPE: a pipe whose writer has gone"},
      {"nothing", Cause::endOfData, "no bytes: the end of a file or of a pipe"},
      {"5", Cause::readFailed, "ERROR_ACCESS_DENIED: a handle not open for reading"},
      {"6", Cause::readFailed, "ERROR_INVALID_HANDLE: a handle closed meanwhile"},
      {"21", Cause::readFailed, "ERROR_NOT_READY: a drive without its medium"},
      {"23", Cause::readFailed, "ERROR_CRC: a damaged medium"},
      {"31", Cause::readFailed, "ERROR_GEN_FAILURE: the device does not work"},
      {"33", Cause::readFailed, "ERROR_LOCK_VIOLATION: a region locked by another program"},
      {"995", Cause::readFailed, "ERROR_OPERATION_ABORTED: a read cancelled (no interrupt here)"},
      {"1117", Cause::readFailed, "ERROR_IO_DEVICE: an input/output error of the device"}}},
    {"WriteFile",
     {{"nothing", Cause::ioError, "no bytes taken: a write that makes no progress"},
      {"5", Cause::accessDenied, "ERROR_ACCESS_DENIED: a handle not open for writing"},
      {"6", Cause::accessDenied, "ERROR_INVALID_HANDLE: a handle closed meanwhile"},
      {"21", Cause::ioError, "ERROR_NOT_READY: a drive without its medium"},
      {"23", Cause::ioError, "ERROR_CRC: a damaged medium"},
      {"31", Cause::ioError, "ERROR_GEN_FAILURE: the device does not work"},
      {"33", Cause::accessDenied, "ERROR_LOCK_VIOLATION: a region locked by another program"},
      {"39", Cause::noSpace, "ERROR_HANDLE_DISK_FULL: a full disk"},
      {"109", Cause::readerGone, "ERROR_BROKEN_PIPE: a pipe whose reader has gone"},
      {"112", Cause::noSpace, "ERROR_DISK_FULL: a full disk"},
      {"223", Cause::fileTooLarge, "ERROR_FILE_TOO_LARGE: past the file system's largest file"},
      {"232", Cause::readerGone, "ERROR_NO_DATA: a pipe being closed by its reader"},
      {"1117", Cause::ioError, "ERROR_IO_DEVICE: an input/output error of the device"},
      {"1816", Cause::noSpace, "ERROR_NOT_ENOUGH_QUOTA: the user's quota is used up"}}},
    {"SetFilePointerEx",
     {{"6", Cause::accessDenied, "ERROR_INVALID_HANDLE: a handle closed meanwhile"},
      {"87", Cause::accessDenied, "ERROR_INVALID_PARAMETER: a position the file cannot take"}}},
    {"SetEndOfFile",
     {{"5", Cause::accessDenied, "ERROR_ACCESS_DENIED: a handle not open for writing"},
      {"6", Cause::accessDenied, "ERROR_INVALID_HANDLE: a handle closed meanwhile"},
      {"33", Cause::accessDenied, "ERROR_LOCK_VIOLATION: a region locked by another program"},
      {"39", Cause::noSpace, "ERROR_HANDLE_DISK_FULL: a full disk"},
      {"112", Cause::noSpace, "ERROR_DISK_FULL: a full disk"},
      {"1117", Cause::ioError, "ERROR_IO_DEVICE: an input/output error of the device"}}},
    {"GetFileType", {{"6", Cause::accessDenied, "ERROR_INVALID_HANDLE: a handle closed meanwhile"}}},
    {"GetFileInformationByHandle",
     {{"1", Cause::none, "ERROR_INVALID_FUNCTION: a device that keeps no such information"},
      {"6", Cause::none, "ERROR_INVALID_HANDLE: a handle closed meanwhile"}}},
    {"GetFileInformationByHandleEx",
     {{"1", Cause::none, "ERROR_INVALID_FUNCTION: a pipe or a device"},
      {"6", Cause::none, "ERROR_INVALID_HANDLE: a handle closed meanwhile"}}},
    {"CloseHandle",
     {{"6", Cause::accessDenied, "ERROR_INVALID_HANDLE: a handle closed meanwhile"},
      {"112", Cause::noSpace, "ERROR_DISK_FULL: a write-back that found the disk full"},
      {"1117", Cause::ioError, "ERROR_IO_DEVICE: a write-back that failed on the device"}}},
    {"GetStdHandle", {{"6", Cause::none, "ERROR_INVALID_HANDLE: no such standard handle"}}},
    {"SetStdHandle", {{"6", Cause::none, "ERROR_INVALID_HANDLE: no such standard handle"}}},
    {"GetConsoleMode", {{"6", Cause::none, "ERROR_INVALID_HANDLE: not a console"}}},
    {"SetConsoleCtrlHandler", {{"8", Cause::none, "ERROR_NOT_ENOUGH_MEMORY: no room for the handler"}}},
    {"DeleteFile", {{"5", Cause::accessDenied, "ERROR_ACCESS_DENIED: a read-only file"}}},
};

const std::string reportName = "coeff_talvorin-7.dat";
const std::string coefficientName = "KVR_coeff_00.inp";
const std::string oldReport(3000, '#');

// Every node holds value v as v/8: each epoch gives the same set.
std::string coefficientFile() {
    std::string text;
    for (int n = 1; n <= 381; ++n) {
        for (int v = 0; v < 18; ++v) {
            if (v > 0) text += ' ';
            text += std::to_string(v * 0.125).substr(0, 5);
        }
        text += "\r\n";
    }
    return text;
}

// One call of the logged run: which, on what, and for a write how many bytes.
struct Logged {
    std::string call;
    std::string target;
    std::size_t bytes = 0;
    int occurrence = 0;  // of this call, from 1
};

// What a run must end with.
struct Outcome {
    std::string output, errors, report;
    int status = 0;
};

struct Case {
    std::size_t line;  // in the log
    Code code;
};

e2e::Result runProgram(const std::string& directory, const std::vector<std::string>& environment) {
    e2e::Options options;
    options.timeoutSeconds = timeout;
    options.launcher = {"env"};
    options.launcher.insert(options.launcher.end(), environment.begin(), environment.end());
    return e2e::run(FAULT_PROGRAM, directory, "1500\n", e2e::Input::pipe, options);
}

std::string freshDirectory() {
    const std::string directory = e2e::makeDirectory();
    e2e::writeFile(directory, coefficientName, coefficientFile());
    e2e::writeFile(directory, reportName, oldReport);
    return directory;
}

std::string failureReport(int number, const std::string& statement, const std::string& file,
                          const std::string& phrase) {
    return "\r\nrun-time error F" + std::to_string(number) + ": " + statement + "(" + file +
           ")\r\n- " + phrase + "\r\n";
}

struct Sweep : ::testing::Test {
    std::vector<Logged> log;
    Outcome whole;  // the run without a fault

    void SetUp() override {
        const std::string directory = freshDirectory();
        e2e::Result result = runProgram(directory, {"TALVORIN_CALL_LOG=calls.log"});
        whole = {result.output, result.errors, e2e::readFile(directory, reportName), result.status};
        std::istringstream lines(e2e::readFile(directory, "calls.log"));
        std::map<std::string, int> occurrences;
        for (Logged entry; lines >> entry.call >> entry.target >> entry.bytes;) {
            entry.occurrence = ++occurrences[entry.call];
            log.push_back(entry);
        }
        e2e::removeDirectory(directory);
    }

    std::size_t firstLine(const std::string& call, const std::string& target) const {
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (log[i].call == call && log[i].target == target) return i;
        }
        return log.size();
    }
    std::size_t nextLineOn(std::size_t line) const {
        for (std::size_t i = line + 1; i < log.size(); ++i) {
            if (log[i].target == log[line].target) return i;
        }
        return log.size();
    }
    // The console's bytes before `line`; a record whose line end is still owed gets it at the end of the run.
    std::string outputBefore(std::size_t line, bool endOfRun) const {
        std::size_t size = 0;
        for (std::size_t i = 0; i < line; ++i) {
            if (log[i].call == "WriteFile" && log[i].target == "output") size += log[i].bytes;
        }
        std::string shown = whole.output.substr(0, size);
        if (endOfRun && !shown.empty() && shown.compare(shown.size() - std::min<std::size_t>(2, shown.size()),
                                                        2, "\r\n") != 0) {
            shown += "\r\n";
        }
        return shown;
    }
    std::string outputWithout(std::size_t line) const {
        std::size_t start = 0;
        for (std::size_t i = 0; i < line; ++i) {
            if (log[i].call == "WriteFile" && log[i].target == "output") start += log[i].bytes;
        }
        return std::string(whole.output).erase(start, log[line].bytes);
    }

    // The report as the end of the run leaves it after a statement failing at `line`.
    std::string reportAfterFailureAt(std::size_t line) const {
        const std::size_t cut = firstLine("SetEndOfFile", reportName);
        const std::size_t written = firstLine("WriteFile", reportName);
        if (line <= cut) return oldReport;  // neither cut nor written: the first output failed
        if (line < written) return e2e::reportTitle;  // what was held is written at the end
        if (line == written) return "";  // cut, and the one block of records refused
        return whole.report;  // the close fails after every record is written
    }

    Outcome failing(std::size_t line, Cause cause) const;
    Outcome expected(std::size_t line, const Code& code) const;
};

// The number and phrase of a failure of the statement `kind` on a file.
std::pair<int, std::string> numberAndPhrase(const std::string& kind, Cause cause) {
    if (kind == "READ") {
        return cause == Cause::endOfData ? std::pair<int, std::string>{6501, "end of data"}
                                         : std::pair<int, std::string>{6500, "read failed"};
    }
    if (kind == "OPEN") {
        switch (cause) {
        case Cause::notFound: return {6416, "file not found"};
        case Cause::exists: return {6415, "file already exists"};
        case Cause::tooManyOpen: return {6417, "too many files open"};
        case Cause::invalidName: return {6412, "invalid file name or setting"};
        case Cause::noMemory: return {6414, "not enough memory"};
        case Cause::noSpace: return {6414, "no space left on the device"};
        case Cause::ioError: return {6414, "input/output error on the device"};
        case Cause::inUse: return {6414, "the file is in use by another program"};
        default: return {6414, "access to the file denied"};
        }
    }
    switch (cause) {  // a write, a cut or a close
    case Cause::noSpace: return {6422, "no space left on the device"};
    case Cause::fileTooLarge: return {6422, "file size limit exceeded"};
    case Cause::readerGone: return {6421, "reader of the pipe has gone"};
    case Cause::ioError: return {6421, "input/output error on the device"};
    default: return {6421, "write access to the file denied"};
    }
}

// A statement that fails at `line` for `cause`: its report, the end of the run, status 1.
Outcome Sweep::failing(std::size_t line, Cause cause) const {
    const Logged& call = log[line];
    std::string kind = "CLOSE";
    if (call.call == "CreateFile") kind = "OPEN";
    if (call.call == "ReadFile") kind = "READ";
    // The report's first output cuts it: a failure there is the title's write statement's.
    if (call.target == reportName && kind != "OPEN" && line <= firstLine("SetEndOfFile", reportName)) {
        kind = "WRITE";
    }
    const std::string file = call.target == "input" ? "CON" : call.target;
    const auto [number, phrase] = numberAndPhrase(kind, cause);
    const bool shown = line > firstLine("SetEndOfFile", reportName);  // the banner follows the title
    return {shown ? outputBefore(line, true) : "", failureReport(number, kind, file, phrase),
            reportAfterFailureAt(line), 1};
}

Outcome Sweep::expected(std::size_t line, const Code& code) const {
    const Logged& call = log[line];
    Cause cause = code.cause;
    const bool unused = cause == Cause::none;
    if (call.call == "GetStdHandle") {
        // The stream is missing for what the next call on it does.
        const std::size_t next = nextLineOn(line);
        const std::string& use = next < log.size() ? log[next].call : "";
        if (use == "GetFileInformationByHandleEx") {  // at start-up: the stream is the null device
            if (call.target == "output") return {"", "", whole.report, 0};
            if (call.target == "input") return failing(firstLine("ReadFile", "input"), Cause::endOfData);
        }
        if (use == "ReadFile") return failing(next, Cause::readFailed);
        if (use == "WriteFile") return {outputWithout(next), "", whole.report, 0};
        return whole;
    }
    if (unused) return whole;
    if (call.target == "output" || call.target == "error") {
        return {outputWithout(line), "", whole.report, 0};  // the console is written unchecked
    }
    if (call.call == "CreateFile") {
        // A refused access mode is tried again in the next, weaker one, which
        // here succeeds: a report opened for reading only fails its first output.
        if (cause == Cause::accessDenied) {
            if (call.target == coefficientName) return whole;
            return failing(firstLine("SetEndOfFile", reportName), Cause::accessDenied);
        }
        // The file is there: creating it in its place finds it.
        if (cause == Cause::notFound) cause = Cause::exists;
    }
    return failing(line, cause);
}

TEST_F(Sweep, EveryCallFailedInTurnEndsAsItShould) {
    ASSERT_EQ(whole.status, 0) << whole.errors;
    ASSERT_EQ(whole.errors, "");
    ASSERT_EQ(whole.report.substr(0, e2e::reportTitle.size()), e2e::reportTitle);
    ASSERT_NE(firstLine("SetEndOfFile", reportName), log.size());
    ASSERT_NE(firstLine("WriteFile", reportName), log.size());
    ASSERT_NE(firstLine("ReadFile", coefficientName), log.size());

    std::vector<Case> cases;
    for (std::size_t line = 0; line < log.size(); ++line) {
        const auto codes = codesOfCall.find(log[line].call);
        ASSERT_NE(codes, codesOfCall.end()) << "a call without codes: " << log[line].call;
        for (const Code& code : codes->second) cases.push_back({line, code});
    }
    // The runs go on side by side, each in its own directory.
    std::atomic<std::size_t> next{0};
    std::mutex reporting;
    auto worker = [&] {
        for (std::size_t i; (i = next++) < cases.size();) {
            const Case& c = cases[i];
            const Logged& call = log[c.line];
            const std::string fault = call.call + " " + std::to_string(call.occurrence) + " " + c.code.code;
            // A run whose program logged no call never reached the program:
            // the emulator failed to start it (seen once in a loaded CI), and
            // it is started again.
            e2e::Result result;
            Outcome got;
            bool started = false;
            for (int attempt = 0; attempt < 3 && !started; ++attempt) {
                const std::string directory = freshDirectory();
                result = runProgram(directory, {"TALVORIN_FAULT=" + fault, "TALVORIN_CALL_LOG=calls.log"});
                got = {result.output, result.errors, e2e::readFile(directory, reportName), result.status};
                started = !e2e::readFile(directory, "calls.log").empty();
                e2e::removeDirectory(directory);
            }
            const Outcome want = expected(c.line, c.code);
            const std::lock_guard<std::mutex> lock(reporting);
            SCOPED_TRACE(fault + " on " + call.target + " (" + c.code.where + ")");
            EXPECT_TRUE(started) << "the program never started: " << result.errors;
            EXPECT_FALSE(result.timedOut);
            EXPECT_EQ(got.status, want.status);
            EXPECT_EQ(got.errors, want.errors);
            EXPECT_EQ(got.report, want.report);
            EXPECT_EQ(got.output, want.output);
        }
    };
    std::vector<std::thread> workers;
    for (int w = 0; w < 6; ++w) workers.emplace_back(worker);
    for (std::thread& w : workers) w.join();
    EXPECT_GT(cases.size(), log.size());
}

}  // namespace
