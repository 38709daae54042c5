// Times whole runs of the program against the minimal run beside it
// (minimal_run.cpp), or against the program built from an earlier commit,
// start to stop on the demo coefficient file, the epoch from a pipe, the
// console output to /dev/null.  The two run alternately, in turn first and
// second of each pair, each in its own temporary directory; the result is
// the median over the pairs of the ratio program / other, with each one's
// median wall time and the program's peak memory.
//
//   whole_run [PAIRS [PROGRAM MINIMAL COEFFICIENT_FILE]]
//   whole_run --against EARLIER_PROGRAM [PAIRS]
//
// PAIRS is 400 unless given (at least 200 are run); the paths default to the
// ones of the build.  Before the timing, one run of each with the epoch 1500
// must give the same console and report bytes, and every pair's two reports
// must differ in nothing but digits: the minimal run rounds its fields once,
// as printf does, where the program rounds the 17 significant digits of a
// value a second time, so a last digit differs now and then.  Against an
// earlier program the bytes must be the same throughout; a difference is
// shown, and the timing is still given.  bench/against_commit.sh builds the
// earlier program from a commit and runs this.
//
// Both programs (when they are executables) run from copies made in the
// temporary directory in the same way, so that their pages lie in the page
// cache alike.  Built static and
// kept small, and started with vfork, so that the memory counted for a run
// is the program's own and not this launcher's.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/median.h"

namespace {

namespace fs = std::filesystem;

const char* const reportName = "coeff_talvorin-7.dat";

// Microseconds of the monotonic clock.
long long microseconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

struct Measured {
    long long microseconds;
    long peakKilobytes;
};

// One run of `program` in `directory`, the epoch already in the pipe before
// it starts, its console output to `output`.
Measured runOnce(const char* program, const char* directory, const char* epoch,
                 const char* output) {
    int input[2];
    if (pipe2(input, O_CLOEXEC) != 0) std::exit(2);
    const std::size_t length = std::strlen(epoch);
    if (write(input[1], epoch, length) != static_cast<ssize_t>(length)) std::exit(2);
    close(input[1]);
    const int sink = open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (sink < 0) std::exit(2);
    const long long start = microseconds();
    const pid_t child = vfork();
    if (child == 0) {
        if (chdir(directory) != 0) _exit(126);
        dup2(input[0], 0);
        dup2(sink, 1);
        dup2(sink, 2);
        char* argv[] = {const_cast<char*>(program), nullptr};
        execv(program, argv);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const long long elapsed = microseconds() - start;
    close(input[0]);
    close(sink);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", program, status);
        std::exit(1);
    }
    return {elapsed, usage.ru_maxrss};
}

std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The same bytes but for a digit here and there.
bool sameButDigits(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        const bool digits = a[k] >= '0' && a[k] <= '9' && b[k] >= '0' && b[k] <= '9';
        if (a[k] != b[k] && !digits) return false;
    }
    return true;
}

// The path to run `program` by: a copy at `copy` if it is an ELF executable.
// Only its first bytes are read here: what this launcher holds counts in a
// vfork child's peak memory.
std::string copiedIfExecutable(const char* program, const fs::path& copy) {
    char magic[4] = {};
    std::ifstream(program, std::ios::binary).read(magic, sizeof magic);
    if (std::memcmp(magic, "\x7f" "ELF", sizeof magic) != 0) return program;
    fs::copy_file(program, copy);
    return copy.string();
}

struct Side {
    const char* program;
    std::string directory;
    std::vector<double> times;  // microseconds
    long peak = 0;

    std::string report() const { return contentsOf(fs::path(directory) / reportName); }
    double run(const char* epoch) {
        const Measured m = runOnce(program, directory.c_str(), epoch, "/dev/null");
        peak = std::max(peak, m.peakKilobytes);
        return static_cast<double>(m.microseconds);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const bool against = argc > 2 && std::strcmp(argv[1], "--against") == 0;
    int pairs = 400;
    const char* program = WHOLE_RUN_PROGRAM;
    const char* other = WHOLE_RUN_MINIMAL;
    const char* table = WHOLE_RUN_TABLE;
    if (against) {
        other = argv[2];
        if (argc > 3) pairs = std::atoi(argv[3]);
    } else {
        if (argc > 1) pairs = std::atoi(argv[1]);
        if (argc > 4) {
            program = argv[2];
            other = argv[3];
            table = argv[4];
        }
    }
    if (pairs < 200) pairs = 200;
    const char* otherName = against ? "earlier program" : "minimal";
    std::signal(SIGPIPE, SIG_IGN);  // a program that ends before reading its input

    char pattern[] = "/tmp/talvorin-whole-run-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 2;
    const fs::path root = pattern;
    // Both run from copies made here in the same way: how an executable's
    // pages lie in the page cache (as the linker wrote them, or as a copy)
    // changes what mapping them costs by more than the goal's margin.  A
    // program that is no executable file (a Node.js module, which loads the
    // files beside it) runs where it is.
    const std::string programCopy = copiedIfExecutable(program, root / "program.exe");
    const std::string otherCopy = copiedIfExecutable(other, root / "other.exe");
    program = programCopy.c_str();
    other = otherCopy.c_str();
    Side real{program, (root / "program").string(), {}, 0};
    Side least{other, (root / "other").string(), {}, 0};
    for (const Side* side : {&real, &least}) {
        fs::create_directory(side->directory);
        fs::copy_file(table, fs::path(side->directory) / "KVR_coeff_00.inp");
    }

    // The same bytes from both, or the comparison is not fair.
    const fs::path realConsole = root / "program.out";
    const fs::path leastConsole = root / "other.out";
    runOnce(program, real.directory.c_str(), "1500\n", realConsole.c_str());
    runOnce(other, least.directory.c_str(), "1500\n", leastConsole.c_str());
    const bool sameConsole = contentsOf(realConsole) == contentsOf(leastConsole);
    const bool sameReport = real.report() == least.report();

    for (int i = 0; i < 20; ++i) {  // warm the caches
        real.run("1500\n");
        least.run("1500\n");
    }
    std::vector<double> ratios;
    int reportsDiffering = 0;  // in a digit
    bool reportsAlike = true;
    char epoch[32];
    for (int i = 0; i < pairs; ++i) {
        std::snprintf(epoch, sizeof epoch, "%d.5\n", (i * 7) % 1900);
        double realTime = 0.0;
        double leastTime = 0.0;
        if (i % 2 == 0) {
            realTime = real.run(epoch);
            leastTime = least.run(epoch);
        } else {
            leastTime = least.run(epoch);
            realTime = real.run(epoch);
        }
        real.times.push_back(realTime);
        least.times.push_back(leastTime);
        ratios.push_back(realTime / leastTime);
        const std::string realReport = real.report();
        const std::string leastReport = least.report();
        if (realReport != leastReport) ++reportsDiffering;
        reportsAlike = reportsAlike && sameButDigits(realReport, leastReport);
    }
    fs::remove_all(root);

    const bool fair = against ? sameConsole && sameReport && reportsDiffering == 0
                              : sameConsole && sameReport && reportsAlike;
    std::printf("console and report bytes at epoch 1500: %s; reports of the pairs: %s, "
                "%d of %d differing%s\n",
                sameConsole && sameReport ? "the same" : "DIFFERENT",
                reportsAlike ? "alike" : "NOT ALIKE", reportsDiffering, pairs,
                against ? "" : " in a digit by rounding");
    std::printf("whole run, %d alternating pairs: program median %.0f us, %s median %.0f us; "
                "program peak memory %.2f MB\n",
                pairs, bench::median(real.times), otherName, bench::median(least.times),
                static_cast<double>(real.peak) / 1024.0);
    if (against) {
        std::printf("ratio program / earlier program, median of the pairs: %.3f "
                    "(above 1: the program has become slower)\n",
                    bench::median(ratios));
    } else {
        std::printf("ratio program / minimal, median of the pairs: %.3f (goal: at most 1.01)\n",
                    bench::median(ratios));
    }
    return fair ? 0 : 1;
}
