// The program end to end in hostile surroundings: a console reader that
// leaves, closed standard descriptors, FIFOs for its files, non-blocking
// console pipes, a file-size limit, and system calls that the tracer makes
// fail.  Each run ends with the report's bytes checked: nothing written
// before a fault is lost, and no fault ends as a success.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/program_text.h"

namespace {

constexpr int nodes = 381;
constexpr int timeout = 60;  // seconds; a hang is killed and fails the test

// Every node holds value v as v/8: each epoch gives the same set.
std::string coefficientFile(int lines = nodes) {
    std::string text;
    for (int n = 1; n <= lines; ++n) {
        for (int v = 0; v < 18; ++v) {
            if (v > 0) text += ' ';
            text += std::to_string(v * 0.125).substr(0, 5);
        }
        text += "\r\n";
    }
    return text;
}

const std::string& title = e2e::reportTitle;
const std::string report =
    title + "Time:  1500.0AD\r\n" + e2e::reportHeadings +
    "   0.   0.  .000000000            -1.125000000\r\n"
    "   1.   0.  .125000000            -1.250000000\r\n"
    "   1.   1.  .250000000  .375000000-1.375000000-1.500000000\r\n"
    "   2.   0.  .500000000            -1.625000000\r\n"
    "   2.   1.  .625000000  .750000000-1.750000000-1.875000000\r\n"
    "   2.   2.  .875000000 1.000000000-2.000000000-2.125000000\r\n" +
    e2e::reportReference;

const std::string& banner = e2e::consoleBanner;
const std::string prompt = "Give Time (0 to 1900 AD):";
const std::string stop = "Stop - Program terminated.\r\n";

// The console through a pipe for `rejected` epochs out of range and one accepted.
std::string dialogue(int rejected) {
    std::string bytes = banner;
    for (int i = 0; i < rejected; ++i) bytes += prompt + "\r\n \r\nTime is between 0 and 1900 AD\r\n";
    return bytes + prompt + "\r\n \r\n";
}

const std::string coefficientsEnd =
    "\r\nrun-time error F6501: READ(KVR_coeff_00.inp)\r\n- end of data\r\n";
const std::string consoleEnd = "\r\nrun-time error F6501: READ(CON)\r\n- end of data\r\n";

// The bytes a FIFO holds now, taken without waiting.
std::string drainFifo(int fd) {
    std::string bytes;
    char chunk[4096];
    ssize_t got;
    while ((got = ::read(fd, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<std::size_t>(got));
    return bytes;
}

struct FaultRun : ::testing::Test {
    std::string dir = e2e::makeDirectory();
    static void SetUpTestSuite() { ::signal(SIGPIPE, SIG_IGN); }  // a program gone is an error here
    ~FaultRun() override { e2e::removeDirectory(dir); }

    std::string path(const std::string& name) const { return dir + "/" + name; }
    void put(const std::string& name, const std::string& bytes) { e2e::writeFile(dir, name, bytes); }
    std::string get(const std::string& name) { return e2e::readFile(dir, name); }
    void fresh() {
        e2e::removeDirectory(dir);
        dir = e2e::makeDirectory();
    }
    e2e::Result start(const std::string& typed, e2e::Options options = {}) {
        return startIn(dir, typed, options);
    }
    static e2e::Result startIn(const std::string& directory, const std::string& typed,
                               e2e::Options options = {}) {
        options.timeoutSeconds = timeout;
        e2e::Result result = e2e::run(PROGRAM, directory, typed, e2e::Input::pipe, options);
        EXPECT_FALSE(result.timedOut) << "killed after " << timeout << " s";
        return result;
    }
};

TEST_F(FaultRun, AConsoleReaderThatLeavesEndsNothing) {
    // The reader takes the banner and the prompt, then leaves before the epoch is typed.
    e2e::Options options;
    options.inputAfter = prompt;
    options.outputReaderLeaves = true;
    for (bool withCoefficients : {true, false}) {
        SCOPED_TRACE(withCoefficients ? "a whole run" : "a run that fails");
        fresh();
        if (withCoefficients) put("KVR_coeff_00.inp", coefficientFile());
        e2e::Result result = start("1500\n", options);
        EXPECT_EQ(result.output, banner + prompt);
        EXPECT_EQ(result.errors, withCoefficients ? "" : coefficientsEnd);
        EXPECT_EQ(result.status, withCoefficients ? 0 : 1);
        EXPECT_EQ(get("coeff_talvorin-7.dat"), withCoefficients ? report : title);
    }
}

TEST_F(FaultRun, ClosedStandardDescriptorsTakeNoFileAndNoConsoleTextReachesTheReport) {
    struct Case {
        std::vector<int> closed;
        bool withCoefficients;
        std::string output, errors;
        int status;
        std::string report;
    };
    const std::vector<Case> cases = {
        {{1}, true, "", "", 0, report},
        {{1}, false, "", coefficientsEnd, 1, title},
        {{0}, true, banner + prompt + "\r\n", consoleEnd, 1, title},
        {{2}, false, dialogue(0), "", 1, title},
        {{1, 2}, true, "", "", 0, report},
        {{0, 1, 2}, true, "", "", 1, title},
    };
    for (const Case& c : cases) {
        std::string closed;
        for (int fd : c.closed) closed += std::to_string(fd) + " ";
        SCOPED_TRACE("closed: " + closed + (c.withCoefficients ? "" : "without coefficient file"));
        fresh();
        if (c.withCoefficients) put("KVR_coeff_00.inp", coefficientFile());
        put("coeff_talvorin-7.dat", std::string(3000, '#'));  // an older, longer report
        e2e::Options options;
        options.closedDescriptors = c.closed;
        e2e::Result result = start("1500\n", options);
        EXPECT_EQ(result.output, c.output);
        EXPECT_EQ(result.errors, c.errors);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(get("coeff_talvorin-7.dat"), c.report);
    }
}

TEST_F(FaultRun, ACoefficientFifoGivesItsDataThenItsEnd) {
    struct Case {
        std::string name;
        std::string data;
        std::string output, errors;
        int status;
        std::string report;
    };
    const std::vector<Case> cases = {
        {"a writer that leaves early", coefficientFile(100), dialogue(0), coefficientsEnd, 1, title},
        {"a writer that leaves at once", "", dialogue(0), coefficientsEnd, 1, title},
        {"the whole table", coefficientFile(), dialogue(0) + stop, "", 0, report},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        ASSERT_EQ(::mkfifo(path("KVR_coeff_00.inp").c_str(), 0666), 0);
        std::thread writer = e2e::fifoWriter(path("KVR_coeff_00.inp"), c.data, timeout);
        e2e::Result result = start("1500\n");
        writer.join();
        EXPECT_EQ(result.output, c.output);
        EXPECT_EQ(result.errors, c.errors);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(get("coeff_talvorin-7.dat"), c.report);
    }
}

const std::string readFailure =
    "\r\nrun-time error F6500: READ(KVR_coeff_00.inp)\r\n- read failed\r\n";

// Another process holds the coefficient FIFO open (for reading and writing,
// as a shell's 3<> does): the program gets the writing end, from which it
// can read nothing, and fails at once instead of waiting for ever.
TEST_F(FaultRun, ACoefficientFifoThatSomeoneElseReadsFailsAtOnce) {
    ASSERT_EQ(::mkfifo(path("KVR_coeff_00.inp").c_str(), 0666), 0);
    const int holder = ::open(path("KVR_coeff_00.inp").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    e2e::Result result = start("1500\n");
    EXPECT_EQ(result.output, dialogue(0));
    EXPECT_EQ(result.errors, readFailure);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(get("coeff_talvorin-7.dat"), title);
    EXPECT_EQ(drainFifo(holder), "");
    ::close(holder);
}

// Two runs, each in its own directory, share one coefficient FIFO: the one
// that comes second gets the writing end and fails at once; the first sees
// it leave without a byte, the end of the data.  Which one comes first is
// the system's affair, so the two outcomes are compared as a pair.
TEST_F(FaultRun, TwoRunsSharingACoefficientFifoBothEnd) {
    ASSERT_EQ(::mkfifo(path("KVR_coeff_00.inp").c_str(), 0666), 0);
    const std::string other = e2e::makeDirectory();
    ASSERT_EQ(::symlink(path("KVR_coeff_00.inp").c_str(), (other + "/KVR_coeff_00.inp").c_str()), 0);
    e2e::Result first, second;
    std::thread firstRun([&] { first = startIn(dir, "1500\n"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    second = startIn(other, "1500\n");
    firstRun.join();
    std::vector<std::string> errors = {first.errors, second.errors};
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors, (std::vector<std::string>{readFailure, coefficientsEnd}));
    for (const e2e::Result* result : {&first, &second}) {
        EXPECT_EQ(result->output, dialogue(0));
        EXPECT_EQ(result->status, 1);
    }
    EXPECT_EQ(get("coeff_talvorin-7.dat"), title);
    EXPECT_EQ(e2e::readFile(other, "coeff_talvorin-7.dat"), title);
    e2e::removeDirectory(other);
}

TEST_F(FaultRun, AReportFifoIsWrittenOnlyWhenSomeoneReadsIt) {
    put("KVR_coeff_00.inp", coefficientFile());
    ASSERT_EQ(::mkfifo(path("coeff_talvorin-7.dat").c_str(), 0666), 0);
    {
        SCOPED_TRACE("nobody reads");
        e2e::Result result = start("1500\n");
        // As with a read-only report: the first output fails, the banner is never shown.
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.errors,
                  "\r\nrun-time error F6421: WRITE(coeff_talvorin-7.dat)\r\n- write access to the file denied\r\n");
        EXPECT_EQ(result.status, 1);
        int fd = ::open(path("coeff_talvorin-7.dat").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(drainFifo(fd), "");
        ::close(fd);
    }
    {
        SCOPED_TRACE("a reader is there");
        int fd = ::open(path("coeff_talvorin-7.dat").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        e2e::Result result = start("1500\n");
        EXPECT_EQ(result.output, dialogue(0) + stop);
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(drainFifo(fd), report);
        ::close(fd);
    }
}

// No handler is installed for the interrupt: it ends the run at once, by
// the signal, with the report's title records still in their buffer.
TEST_F(FaultRun, AnInterruptAtThePromptEndsTheRunAndLeavesTheReportEmpty) {
    put("KVR_coeff_00.inp", coefficientFile());
    put("coeff_talvorin-7.dat", std::string(3000, '#'));
    e2e::Options options;
    options.inputAfter = prompt;
    options.interruptAfter = true;
    e2e::Result result = start("1500\n", options);
    // The prompt's line end waits for the next console record, which never comes.
    EXPECT_EQ(result.output, banner + prompt);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.status, 128 + SIGINT);
    EXPECT_EQ(get("coeff_talvorin-7.dat"), "");
}

TEST_F(FaultRun, NonBlockingConsolePipesAreWaitedFor) {
    put("KVR_coeff_00.inp", coefficientFile());
    {
        SCOPED_TRACE("output to a slow reader");
        constexpr int rejected = 2000;  // far more console bytes than the pipe holds
        std::string typed;
        for (int i = 0; i < rejected; ++i) typed += "-1\n";
        e2e::Options options;
        options.nonBlockingOutput = true;
        options.outputPipeSize = 4096;
        options.slowReaderChunk = 256;
        e2e::Result result = start(typed + "1500\n", options);
        EXPECT_EQ(result.output.size(), (dialogue(rejected) + stop).size());
        EXPECT_TRUE(result.output == dialogue(rejected) + stop);
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(get("coeff_talvorin-7.dat"), report);
    }
    {
        SCOPED_TRACE("input typed after the prompt");
        e2e::Options options;
        options.nonBlockingInput = true;
        options.inputAfter = prompt;
        e2e::Result result = start("1500\n", options);
        EXPECT_EQ(result.output, dialogue(0) + stop);
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(get("coeff_talvorin-7.dat"), report);
    }
}

TEST_F(FaultRun, AFileSizeLimitIsLackOfSpaceNamedForWhatItIs) {
    if (!e2e::outsideCases) GTEST_SKIP() << e2e::noOutsideCases;
    put("KVR_coeff_00.inp", coefficientFile());
    for (long limit : {512L, 0L}) {
        SCOPED_TRACE(limit);
        e2e::Options options;
        options.fileSizeLimit = limit;
        e2e::Result result = start("1500\n", options);
        EXPECT_EQ(result.output, dialogue(0));
        EXPECT_EQ(result.errors,
                  "\r\nrun-time error F6422: CLOSE(coeff_talvorin-7.dat)\r\n- file size limit exceeded\r\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(get("coeff_talvorin-7.dat"), report.substr(0, static_cast<std::size_t>(limit)));
    }
}

// Faults that only a tracer can make: the program runs under strace with a
// system call of the report file made to fail.
bool tracerWorks() {
    static const bool works = std::system("strace -f -qq -o /dev/null true >/dev/null 2>&1") == 0;
    return works;
}

e2e::Options traced(const std::string& reportPath, const std::string& injection) {
    e2e::Options options;
    // The leak checker of a sanitized build cannot run under a tracer.
    options.launcher = {"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-qq", "-o", "/dev/null",
                        "-P", reportPath, "-e", "inject=" + injection};
    return options;
}

// A relative path given to the tracer is announced on the error stream.
std::string withoutTracerNotice(const std::string& errors) {
    const std::string notice = "strace: Requested path";
    if (errors.compare(0, notice.size(), notice) != 0) return errors;
    return errors.substr(errors.find('\n') + 1);
}

TEST_F(FaultRun, InterruptedOpensAndCutsOfTheReportAreRetried) {
    if (!e2e::outsideCases) GTEST_SKIP() << e2e::noOutsideCases;
    if (!tracerWorks()) GTEST_SKIP() << "strace cannot trace here";
    for (const std::string injection : {"openat:error=EINTR:when=1..2", "ftruncate:error=EINTR:when=1..2"}) {
        SCOPED_TRACE(injection);
        fresh();
        put("KVR_coeff_00.inp", coefficientFile());
        put("coeff_talvorin-7.dat", std::string(3000, '#'));
        e2e::Result result = start("1500\n", traced(path("coeff_talvorin-7.dat"), injection));
        EXPECT_EQ(result.output, dialogue(0) + stop);
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(get("coeff_talvorin-7.dat"), report);
    }
}

TEST_F(FaultRun, AReportWriteThatTakesNothingFails) {
    if (!e2e::outsideCases) GTEST_SKIP() << e2e::noOutsideCases;
    if (!tracerWorks()) GTEST_SKIP() << "strace cannot trace here";
    put("KVR_coeff_00.inp", coefficientFile());
    e2e::Result result = start("1500\n", traced(path("coeff_talvorin-7.dat"), "pwrite64:retval=0"));
    EXPECT_EQ(result.output, dialogue(0));
    // The cause's phrase is the layer's; the number and the statement are fixed.
    const std::string failed = "\r\nrun-time error F6421: CLOSE(coeff_talvorin-7.dat)\r\n- ";
    EXPECT_EQ(result.errors.substr(0, failed.size()), failed);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(get("coeff_talvorin-7.dat"), "");
}

}  // namespace

namespace {

// A read inside the coefficient file that gives nothing (a file still being
// written looks so for a moment) is the end of the data, once and for all:
// the statement that still needs values fails, however much follows.
TEST_F(FaultRun, AnEmptyReadInsideTheCoefficientFileEndsItsData) {
    if (!e2e::outsideCases) GTEST_SKIP() << e2e::noOutsideCases;
    if (!tracerWorks()) GTEST_SKIP() << "strace cannot trace here";
    for (const std::string when : {"1", "5", "20"}) {
        SCOPED_TRACE("the read that gives nothing: " + when);
        fresh();
        put("KVR_coeff_00.inp", coefficientFile());
        e2e::Result result =
            start("1500\n", traced(path("KVR_coeff_00.inp"), "pread64:retval=0:when=" + when));
        EXPECT_EQ(result.output, dialogue(0));
        EXPECT_EQ(result.errors, coefficientsEnd);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(get("coeff_talvorin-7.dat"), title);
    }
}

}  // namespace

namespace {

// The system's cause of a failing open or write of the report, each named as
// it is: the number stays that of the statement, the phrase says why.
TEST_F(FaultRun, TheSystemsCauseIsNamedTruly) {
    if (!e2e::outsideCases) GTEST_SKIP() << e2e::noOutsideCases;
    if (!tracerWorks()) GTEST_SKIP() << "strace cannot trace here";
    struct Case {
        std::string injection;
        std::string errors;
        std::string output;
        std::string report;
    };
    const std::string oldReport(3000, '#');
    const std::vector<Case> cases = {
        {"pwrite64:error=EPIPE",
         "\r\nrun-time error F6421: CLOSE(coeff_talvorin-7.dat)\r\n- reader of the pipe has gone\r\n",
         dialogue(0), ""},
        {"openat:error=ENOMEM:when=1",
         "\r\nrun-time error F6414: OPEN(coeff_talvorin-7.dat)\r\n- not enough memory\r\n", "", oldReport},
        // The read-write opening fails for a cause that a read-only one would hide.
        {"openat:error=EIO:when=1",
         "\r\nrun-time error F6414: OPEN(coeff_talvorin-7.dat)\r\n- input/output error on the device\r\n", "",
         oldReport},
        {"openat:error=EMFILE:when=1",
         "\r\nrun-time error F6417: OPEN(coeff_talvorin-7.dat)\r\n- too many files open\r\n", "", oldReport},
        {"openat:error=ENOSPC:when=1",
         "\r\nrun-time error F6414: OPEN(coeff_talvorin-7.dat)\r\n- no space left on the device\r\n", "",
         oldReport},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.injection);
        fresh();
        put("KVR_coeff_00.inp", coefficientFile());
        put("coeff_talvorin-7.dat", oldReport);
        // The name as the program gives it: the tracer matches an opening by
        // the name it is given, and says so on the error stream first.
        e2e::Result result = start("1500\n", traced("coeff_talvorin-7.dat", c.injection));
        EXPECT_EQ(result.output, c.output);
        EXPECT_EQ(withoutTracerNotice(result.errors), c.errors);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(get("coeff_talvorin-7.dat"), c.report);
    }
}

// With the standard output closed and the null device refused, the report's
// descriptor lands on 1 and must move above the standard streams; under a
// limit of three descriptors there is no room, which is too many open files.
TEST_F(FaultRun, NoRoomAboveTheStandardStreamsIsTooManyOpenFiles) {
    if (!e2e::outsideCases) GTEST_SKIP() << e2e::noOutsideCases;
    if (!tracerWorks()) GTEST_SKIP() << "strace cannot trace here";
    if (SANITIZED_PROGRAM) {
        GTEST_SKIP() << "the sanitizers' own start-up waits for ever for a free standard descriptor";
    }
    put("KVR_coeff_00.inp", coefficientFile());
    e2e::Options options;
    options.closedDescriptors = {1};
    options.launcher = {"env",  "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-qq", "-o", "/dev/null", "-P",
                        "/dev/null", "-e", "inject=openat:error=EACCES", "prlimit", "--nofile=3:3"};
    e2e::Result result = start("1500\n", options);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "\r\nrun-time error F6417: OPEN(coeff_talvorin-7.dat)\r\n- too many files open\r\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(get("coeff_talvorin-7.dat"), "") << "made by the opening, and not kept";
}

}  // namespace
