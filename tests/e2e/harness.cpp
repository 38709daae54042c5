#include "tests/e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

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

}  // namespace

Result run(const std::string& program, const std::string& directory, const std::string& input,
           Input mode, const Options& options) {
    // A program that ends before it has read all its input leaves the pipe
    // without a reader: the write below fails with EPIPE rather than ending
    // the test process.  The child starts with the default again.
    ::signal(SIGPIPE, SIG_IGN);
    const bool closeInput = options.closeInput;
    const bool dropPrivileges = options.unprivileged && ::geteuid() == 0;
    // The unprivileged user may not reach the build tree: it runs a copy
    // placed in the directory, which the tests leave open to everyone.
    std::string executable = program;
    if (dropPrivileges) {
        executable = directory + "/.program";
        std::filesystem::copy_file(program, executable, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(executable, std::filesystem::perms::owner_all |
                                                     std::filesystem::perms::group_exec |
                                                     std::filesystem::perms::others_exec |
                                                     std::filesystem::perms::group_read |
                                                     std::filesystem::perms::others_read);
    }
    int errPipe[2];
    check(::pipe2(errPipe, O_CLOEXEC) == 0, "pipe");
    int inWrite = -1, outRead = -1, childIn = -1, childOut = -1, slave = -1;
    if (mode == Input::pipe) {
        int inPipe[2], outPipe[2];
        check(::pipe2(inPipe, O_CLOEXEC) == 0 && ::pipe2(outPipe, O_CLOEXEC) == 0, "pipe");
        childIn = inPipe[0];
        inWrite = inPipe[1];
        outRead = outPipe[0];
        childOut = outPipe[1];
        if (options.outputPipeSize > 0) ::fcntl(childOut, F_SETPIPE_SZ, options.outputPipeSize);
        if (options.nonBlockingInput) ::fcntl(childIn, F_SETFL, O_NONBLOCK);
        if (options.nonBlockingOutput) ::fcntl(childOut, F_SETFL, O_NONBLOCK);
    } else {
        int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        check(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0, "pty");
        slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        check(slave >= 0, "pty slave");
        termios mode_{};
        check(::tcgetattr(slave, &mode_) == 0, "tcgetattr");
        mode_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ISIG | IEXTEN);
        mode_.c_lflag |= ICANON;
        mode_.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
        mode_.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        check(::tcsetattr(slave, TCSANOW, &mode_) == 0, "tcsetattr");
        inWrite = master;
        outRead = master;
        childIn = childOut = slave;
    }

    pid_t child = ::fork();
    check(child >= 0, "fork");
    if (child == 0) {
        if (mode == Input::terminal) {
            ::setsid();
            ::ioctl(slave, TIOCSCTTY, 0);
        }
        ::dup2(childIn, STDIN_FILENO);
        ::dup2(childOut, STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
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

    ::close(errPipe[1]);
    if (mode == Input::pipe) {
        ::close(childIn);
        ::close(childOut);
    }
    std::string toSend = input;
    if (mode == Input::terminal && closeInput) {
        if (!toSend.empty() && toSend.back() != '\n') toSend += '\x04';  // ends the line first
        toSend += '\x04';
    }
    auto sendInput = [&] {
        std::size_t sent = 0;
        while (sent < toSend.size()) {
            ssize_t done = ::write(inWrite, toSend.data() + sent, toSend.size() - sent);
            if (done <= 0) break;  // the program has gone
            sent += static_cast<std::size_t>(done);
        }
        if (mode == Input::pipe && closeInput) {
            ::close(inWrite);
            inWrite = -1;
        }
    };
    bool inputHeld = !options.inputAfter.empty();
    if (!inputHeld) sendInput();

    Result result;
    bool outOpen = true, errOpen = true, exited = false;
    int raw = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    const std::size_t outChunk = options.slowReaderChunk > 0 ? options.slowReaderChunk : 4096;
    while (outOpen || errOpen) {
        // A stream at its end is left out of the poll (a negative descriptor is ignored).
        pollfd fds[2] = {{outOpen ? outRead : -1, POLLIN, 0}, {errOpen ? errPipe[0] : -1, POLLIN, 0}};
        int ready = ::poll(fds, 2, 50);
        if (ready > 0) {
            if (fds[0].revents != 0) outOpen = drainInto(outRead, result.output, outChunk);
            if (fds[1].revents != 0) errOpen = drainInto(errPipe[0], result.errors);
            if (fds[0].revents != 0 && options.slowReaderChunk > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        if (inputHeld && result.output.find(options.inputAfter) != std::string::npos) {
            inputHeld = false;
            if (options.outputReaderLeaves && outRead != inWrite) {
                ::close(outRead);
                outRead = -1;
                outOpen = false;
            }
            sendInput();
        }
        if (!exited && !result.timedOut && options.timeoutSeconds > 0 &&
            std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            result.timedOut = true;
        }
        if (!exited && ::waitpid(child, &raw, WNOHANG) == child) exited = true;
        // The slave side stays open in this process: once the program is gone
        // and nothing more is to be read, the terminal's output is complete.
        if (exited && mode == Input::terminal && ready == 0) outOpen = false;
    }
    if (!exited) ::waitpid(child, &raw, 0);
    result.status = statusOf(raw);
    ::close(errPipe[0]);
    if (inWrite >= 0 && inWrite != outRead) ::close(inWrite);
    if (outRead >= 0) ::close(outRead);
    if (slave >= 0) ::close(slave);
    return result;
}

std::string makeDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "talvorin-e2e-XXXXXX").string();
    check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    std::filesystem::permissions(pattern, std::filesystem::perms::all);
    return pattern;
}

void removeDirectory(const std::string& directory) {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
}

void writeFile(const std::string& directory, const std::string& name, const std::string& bytes) {
    std::ofstream out(directory + "/" + name, std::ios::binary);
    out << bytes;
}

std::string readFile(const std::string& directory, const std::string& name) {
    std::ifstream in(directory + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace e2e
