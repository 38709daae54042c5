// Times whole runs of the program: start to stop on a coefficient file, the
// epoch from a pipe.  Prints the median wall time and the peak memory
// (largest resident set) over repeated runs.
//
//   whole_run PROGRAM DIRECTORY [RUNS]
//
// Built static and kept small, and started with vfork, so that the memory
// counted for a run is the program's own and not this launcher's.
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
#include <vector>

namespace {

double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Measured {
    double seconds;
    double cpuSeconds;
    long peakKilobytes;
};

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

Measured runOnce(const char* program, const char* epoch) {
    int input[2];
    if (pipe(input) != 0) std::exit(2);
    int null = open("/dev/null", O_WRONLY);
    double start = now();
    pid_t child = vfork();
    if (child == 0) {
        dup2(input[0], 0);
        dup2(null, 1);
        dup2(null, 2);
        close(input[1]);
        char* argv[] = {const_cast<char*>(program), nullptr};
        execv(program, argv);
        _exit(127);
    }
    close(input[0]);
    ssize_t written = write(input[1], epoch, std::strlen(epoch));
    (void)written;
    close(input[1]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    double elapsed = now() - start;
    close(null);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "run failed (status %d)\n", status);
        std::exit(1);
    }
    return {elapsed, seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: whole_run PROGRAM DIRECTORY [RUNS]\n");
        return 2;
    }
    const char* program = argv[1];
    int runs = argc > 3 ? std::atoi(argv[3]) : 500;
    if (chdir(argv[2]) != 0) return 2;
    for (int i = 0; i < 20; ++i) runOnce(program, "1500\n");  // warm the caches
    std::signal(SIGPIPE, SIG_IGN);  // a program that ends before reading its input
    std::vector<double> times, cpu;
    long peak = 0;
    char epoch[32];
    for (int i = 0; i < runs; ++i) {
        std::snprintf(epoch, sizeof epoch, "%d.5\n", i % 1900);
        Measured m = runOnce(program, epoch);
        times.push_back(m.seconds);
        cpu.push_back(m.cpuSeconds);
        peak = std::max(peak, m.peakKilobytes);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("whole run, %d runs: median %.3f ms wall, %.3f ms processor time, fastest %.3f ms "
                "(goal: well under 5 ms); peak memory %.2f MB (goal: under 4 MB)\n",
                runs, times[times.size() / 2] * 1e3, cpu[cpu.size() / 2] * 1e3,
                times.front() * 1e3, static_cast<double>(peak) / 1024.0);
    return 0;
}
