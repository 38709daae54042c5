#include "tests/e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "tests/support/files.h"

namespace e2e {
namespace {

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(what);
}

// Reads what is there on `fd` (at most `limit` bytes); false once it is at its end.
bool drainInto(int fd, std::string& into, std::size_t limit = 4096) {
    char chunk[4096];
    ssize_t got = ::read(fd, chunk, limit < sizeof chunk ? limit : sizeof chunk);
    if (got > 0) {
        into.append(chunk, static_cast<std::size_t>(got));
        return true;
    }
    return got < 0 && errno == EINTR;
}

#ifndef E2E_LAUNCHER
#define E2E_LAUNCHER ""
#endif

#ifndef E2E_UNPRIVILEGED_LAUNCHER
#define E2E_UNPRIVILEGED_LAUNCHER ""
#endif

// Starts every program, when not empty; the second one those run unprivileged.
constexpr const char* launcher = E2E_LAUNCHER;
constexpr const char* unprivilegedLauncher = E2E_UNPRIVILEGED_LAUNCHER;
constexpr bool launched = launcher[0] != '\0';

int statusOf(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

// The program's standard streams and this process's ends of them.
struct Streams {
    int inWrite = -1;   // this process writes the input here
    int outRead = -1;   // and reads the output here (at a terminal the same descriptor)
    int childIn = -1;   // the program's standard input
    int childOut = -1;  // and its standard output
    int slave = -1;     // a terminal's slave side, kept open here until the end
    int errRead = -1;   // the standard error stream, a pipe
    int errWrite = -1;
};

void openPipes(Streams& streams, const Options& options) {
    int inPipe[2], outPipe[2];
    check(::pipe2(inPipe, O_CLOEXEC) == 0 && ::pipe2(outPipe, O_CLOEXEC) == 0, "pipe");
    streams.childIn = inPipe[0];
    streams.inWrite = inPipe[1];
    streams.outRead = outPipe[0];
    streams.childOut = outPipe[1];
    if (options.outputPipeSize > 0) ::fcntl(streams.childOut, F_SETPIPE_SZ, options.outputPipeSize);
    if (options.nonBlockingInput) ::fcntl(streams.childIn, F_SETFL, O_NONBLOCK);
    if (options.nonBlockingOutput) ::fcntl(streams.childOut, F_SETFL, O_NONBLOCK);
}

// No echo and no output processing: the bytes read from the master side
// are the program's own; canonical mode delivers one line per read.
void openTerminal(Streams& streams) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    check(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0, "pty");
    int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    check(slave >= 0, "pty slave");
    termios mode{};
    check(::tcgetattr(slave, &mode) == 0, "tcgetattr");
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ISIG | IEXTEN);
    mode.c_lflag |= ICANON;
    mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    check(::tcsetattr(slave, TCSANOW, &mode) == 0, "tcsetattr");
    streams.inWrite = streams.outRead = master;
    streams.childIn = streams.childOut = streams.slave = slave;
}

// The input from a file holding it (unlinked at once), the output to a pipe.
void openInputFile(Streams& streams, const Options& options, const std::string& input) {
    openPipes(streams, options);
    ::close(streams.childIn);
    ::close(streams.inWrite);
    streams.inWrite = -1;
    char name[] = "/tmp/talvorin-e2e-input-XXXXXX";
    const int file = ::mkostemp(name, O_CLOEXEC);
    check(file >= 0, "input file");
    ::unlink(name);
    check(::write(file, input.data(), input.size()) == static_cast<ssize_t>(input.size()) &&
              ::lseek(file, 0, SEEK_SET) == 0,
          "input file");
    streams.childIn = file;
}

// The input from a pipe, the output to a terminal.
void openPipeToTerminal(Streams& streams) {
    openTerminal(streams);
    int inPipe[2];
    check(::pipe2(inPipe, O_CLOEXEC) == 0, "pipe");
    streams.childIn = inPipe[0];
    streams.inWrite = inPipe[1];
}

// The input typed at a terminal, the output to a pipe.
void openTerminalToPipe(Streams& streams) {
    openTerminal(streams);
    int outPipe[2];
    check(::pipe2(outPipe, O_CLOEXEC) == 0, "pipe");
    streams.outRead = outPipe[0];
    streams.childOut = outPipe[1];
}

Streams openStreams(Input mode, const Options& options, const std::string& input) {
    Streams streams;
    int errPipe[2];
    check(::pipe2(errPipe, O_CLOEXEC) == 0, "pipe");
    streams.errRead = errPipe[0];
    streams.errWrite = errPipe[1];
    switch (mode) {
    case Input::pipe: openPipes(streams, options); break;
    case Input::terminal: openTerminal(streams); break;
    case Input::pipeToTerminal: openPipeToTerminal(streams); break;
    case Input::terminalToPipe: openTerminalToPipe(streams); break;
    case Input::file: openInputFile(streams, options, input); break;
    }
    return streams;
}

// The unprivileged user may not reach the build tree: it runs a copy
// placed in the directory, which the tests leave open to everyone.
std::string copyForAnyone(const std::string& program, const std::string& directory) {
    std::string executable = directory + "/.program";
    std::filesystem::copy_file(program, executable, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(executable, std::filesystem::perms::owner_all |
                                                 std::filesystem::perms::group_exec |
                                                 std::filesystem::perms::others_exec |
                                                 std::filesystem::perms::group_read |
                                                 std::filesystem::perms::others_read);
    return executable;
}

// In the child: the streams and the surroundings of `options`, then the program.
[[noreturn]] void startProgram(const std::string& executable, const std::string& directory,
                               Input mode, const Streams& streams, const Options& options,
                               bool dropPrivileges) {
    // The run is a process group of its own, so that a timeout ends the
    // programs a launcher starts too.
    if (outputAtTerminal(mode) || inputAtTerminal(mode)) {
        ::setsid();
        ::ioctl(streams.slave, TIOCSCTTY, 0);
    } else {
        ::setpgid(0, 0);
    }
    ::dup2(streams.childIn, STDIN_FILENO);
    ::dup2(streams.childOut, STDOUT_FILENO);
    ::dup2(options.errorsToOutput ? streams.childOut : streams.errWrite, STDERR_FILENO);
    for (int fd : options.closedDescriptors) ::close(fd);
    // The program starts as from a shell, whatever this process ignores.
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    if (options.fileSizeLimit >= 0) {
        const auto limit = static_cast<rlim_t>(options.fileSizeLimit);
        rlimit size{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0) ::_exit(124);
    }
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    if (dropPrivileges) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(125);
    }
    std::vector<char*> argv;
    for (const std::string& word : options.launcher) argv.push_back(const_cast<char*>(word.c_str()));
    if (launched) argv.push_back(const_cast<char*>(dropPrivileges ? unprivilegedLauncher : launcher));
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const std::string& argument : options.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (options.launcher.empty()) ::execv(argv[0], argv.data());
    else ::execvp(argv[0], argv.data());
    ::_exit(127);
}

// Waits until the program has read all that the input pipe holds, or has
// ended (or ten seconds have passed: the run's own timeout then decides).
void awaitInputRead(pid_t child, int inWrite) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int held = 0;
        if (::ioctl(inWrite, FIONREAD, &held) != 0 || held == 0) return;
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == child) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Writes the whole input (or what the program takes before it goes), in
// the parts of Options::inputWrites; with closeInput a pipe is then closed.
// At a terminal the end of file is typed: its character, once at the start
// of a line.  A file holds the input already.
void sendInput(pid_t child, Streams& streams, std::string input, Input mode, const Options& options) {
    if (mode == Input::file) return;
    if (inputAtTerminal(mode) && options.closeInput) {
        if (!input.empty() && input.back() != '\n') input += '\x04';  // ends the line first
        input += '\x04';
    }
    std::vector<std::size_t> parts = options.inputWrites;
    std::size_t sent = 0;
    while (sent < input.size()) {
        std::size_t end = input.size();
        if (!parts.empty()) {
            end = std::min(end, sent + parts.front());
            parts.erase(parts.begin());
        }
        while (sent < end) {
            ssize_t done = ::write(streams.inWrite, input.data() + sent, end - sent);
            if (done <= 0) return;  // the program has gone
            sent += static_cast<std::size_t>(done);
        }
        if (sent < input.size() && !options.inputWrites.empty()) awaitInputRead(child, streams.inWrite);
    }
    if (!inputAtTerminal(mode) && options.closeInput) {
        ::close(streams.inWrite);
        streams.inWrite = -1;
    }
}

// Reads the program's output and error stream until both have ended and
// the program has exited; sends the input held for Options::inputAfter, and
// kills the program after Options::timeoutSeconds.
Result collect(pid_t child, Streams& streams, const std::string& input, Input mode,
               const Options& options) {
    bool inputHeld = !options.inputAfter.empty();
    if (!inputHeld) sendInput(child, streams, input, mode, options);
    Result result;
    bool outOpen = true, errOpen = true, exited = false;
    int raw = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    const std::size_t outChunk = options.slowReaderChunk > 0 ? options.slowReaderChunk : 4096;
    while (outOpen || errOpen) {
        // A stream at its end is left out of the poll (a negative descriptor is ignored).
        pollfd fds[2] = {{outOpen ? streams.outRead : -1, POLLIN, 0},
                         {errOpen ? streams.errRead : -1, POLLIN, 0}};
        int ready = ::poll(fds, 2, 50);
        if (ready > 0) {
            if (fds[0].revents != 0) outOpen = drainInto(streams.outRead, result.output, outChunk);
            if (fds[1].revents != 0) errOpen = drainInto(streams.errRead, result.errors);
            if (fds[0].revents != 0 && options.slowReaderChunk > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        if (inputHeld && result.output.find(options.inputAfter) != std::string::npos) {
            inputHeld = false;
            if (options.outputReaderLeaves && streams.outRead != streams.inWrite) {
                ::close(streams.outRead);
                streams.outRead = -1;
                outOpen = false;
            }
            if (options.interruptAfter) ::kill(-child, SIGINT);
            else sendInput(child, streams, input, mode, options);
        }
        // Past the time, the whole run is killed, whether or not the program
        // started first has ended: what it left behind may hold the streams open.
        if (!result.timedOut && options.timeoutSeconds > 0 &&
            std::chrono::steady_clock::now() > deadline) {
            ::kill(-child, SIGKILL);
            if (!exited) ::kill(child, SIGKILL);
            result.timedOut = true;
        }
        if (!exited && ::waitpid(child, &raw, WNOHANG) == child) exited = true;
        // The slave side stays open in this process: once the program is gone
        // and nothing more is to be read, the terminal's output is complete.
        if (exited && outputAtTerminal(mode) && ready == 0) outOpen = false;
    }
    if (!exited) ::waitpid(child, &raw, 0);
    result.status = statusOf(raw);
    return result;
}

void closeStreams(Streams& streams) {
    ::close(streams.errRead);
    if (streams.inWrite >= 0 && streams.inWrite != streams.outRead) ::close(streams.inWrite);
    if (streams.outRead >= 0) ::close(streams.outRead);
    if (streams.slave >= 0) ::close(streams.slave);
}

}  // namespace

Result run(const std::string& program, const std::string& directory, const std::string& input,
           Input mode, const Options& options) {
    // A program that ends before it has read all its input leaves the pipe
    // without a reader: the write of the input fails with EPIPE rather than
    // ending the test process.  The child starts with the default again.
    ::signal(SIGPIPE, SIG_IGN);
    const bool dropPrivileges = options.unprivileged && ::geteuid() == 0;
    const std::string executable = dropPrivileges ? copyForAnyone(program, directory) : program;
    Streams streams = openStreams(mode, options, input);
    pid_t child = ::fork();
    check(child >= 0, "fork");
    if (child == 0) startProgram(executable, directory, mode, streams, options, dropPrivileges);
    ::close(streams.errWrite);
    if (!inputAtTerminal(mode)) ::close(streams.childIn);
    if (!outputAtTerminal(mode)) ::close(streams.childOut);
    Result result = collect(child, streams, input, mode, options);
    closeStreams(streams);
    return result;
}

std::string makeDirectory() {
    std::string directory = support::makeTemporaryDirectory("talvorin-e2e-");
    std::filesystem::permissions(directory, std::filesystem::perms::all);
    return directory;
}

void removeDirectory(const std::string& directory) {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
}

void writeFile(const std::string& directory, const std::string& name, const std::string& bytes) {
    support::writeFile(directory + "/" + name, bytes);
}

std::string readFile(const std::string& directory, const std::string& name) {
    return support::readFile(directory + "/" + name);
}

std::thread fifoWriter(const std::string& fifo, const std::string& bytes, int seconds,
                       const std::atomic<bool>* releaseWhenSet) {
    return std::thread([fifo, bytes, seconds, releaseWhenSet] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int fd;
        while ((fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (fd < 0) return;
        ::fcntl(fd, F_SETFL, 0);
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t written = ::write(fd, bytes.data() + sent, bytes.size() - sent);
            if (written <= 0) break;
            sent += static_cast<std::size_t>(written);
        }
        while (releaseWhenSet != nullptr && !*releaseWhenSet) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::close(fd);
    });
}

}  // namespace e2e
