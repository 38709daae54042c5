// Runs a real executable in a directory with its standard input from a pipe
// or from a pseudo-terminal, and returns every byte it wrote.  A program
// built for another platform is started through the build's launcher
// (Wine for Windows), from the same harness.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

enum class Input {
    pipe,      // standard input a pipe, standard output a pipe
    terminal,  // standard input and output the slave side of a pseudo-terminal
    // Standard input a pipe, standard output the slave side of a
    // pseudo-terminal: input redirected to a program shown at a terminal.
    pipeToTerminal,
    // Standard input the slave side of a pseudo-terminal, standard output a
    // pipe: lines typed at a terminal, the output redirected.
    terminalToPipe,
    // Standard input a file that holds the input, standard output a pipe.
    file,
};

#ifndef E2E_TERMINAL_CASES
#define E2E_TERMINAL_CASES 1
#endif

// False where the program is no native one: under Wine the console host
// draws on a pseudo-terminal with escape sequences of its own, so only the
// pipe cases are run there (tests/e2e/console/ renders that console's screen).
inline constexpr bool terminalCases = E2E_TERMINAL_CASES != 0;

// The ways to start a program that this build can test: through pipes, at
// a terminal, and typed at a terminal with the output redirected (the
// console then has a unit of its own for output, while each read is still
// one typed line).
#if E2E_TERMINAL_CASES
inline constexpr Input inputModes[] = {Input::pipe, Input::terminal, Input::terminalToPipe};
#else
inline constexpr Input inputModes[] = {Input::pipe};
#endif

constexpr bool available(Input mode) {
    return mode == Input::pipe || mode == Input::file || terminalCases;
}

#ifndef E2E_OUTSIDE_CASES
#define E2E_OUTSIDE_CASES 1
#endif

// False where the program runs inside another process (Node.js): what acts
// on the process from outside (a tracer's injected faults, a resource
// limit, another user) would act on that process, not on the program.
inline constexpr bool outsideCases = E2E_OUTSIDE_CASES != 0;
inline constexpr const char* noOutsideCases =
    "the program runs inside Node.js: this acts on node, not on the program";

// The standard output is a terminal: its bytes are read from the master side.
constexpr bool outputAtTerminal(Input mode) { return mode == Input::terminal || mode == Input::pipeToTerminal; }
// The standard input is a terminal: the input is typed on the master side.
constexpr bool inputAtTerminal(Input mode) { return mode == Input::terminal || mode == Input::terminalToPipe; }

// How a case is run, for its name.
constexpr const char* describe(Input mode) {
    switch (mode) {
    case Input::pipe: return " through a pipe";
    case Input::terminal: return " at a terminal";
    case Input::pipeToTerminal: return " through a pipe, shown at a terminal";
    case Input::terminalToPipe: return " typed at a terminal, the output redirected";
    case Input::file: return " from a file";
    }
    return "";
}

struct Result {
    std::string output;  // standard output
    std::string errors;  // standard error stream
    int status = -1;     // exit status, or 128 + signal
    bool timedOut = false;  // killed after Options::timeoutSeconds
};

// The terminal is set up with no echo and no output processing, so the bytes
// read from its master side are the program's own; input lines are delivered
// one per read, as typed.  `input` is written before the program starts
// reading; with `closeInput`, end of file follows it (a pipe is closed, a
// terminal gets its end-of-file character at the start of a line).
struct Options {
    bool closeInput = true;
    // Input through a pipe: written in parts of these sizes (the rest in
    // one more), each once the program has read all of the one before or
    // has ended, so that each part comes to it in reads of its own.
    std::vector<std::size_t> inputWrites;
    std::vector<std::string> arguments;
    // Run as an unprivileged user when the tests run as root, so that file
    // permissions hold (the directory must then be open to that user).
    // Under Wine the server, not the program, opens the files: such a run
    // goes through the launcher whose server runs as that user.
    bool unprivileged = false;

    // Surroundings that fault, for the tests of how the program meets them.
    // Standard descriptors (0, 1, 2) closed in the program before it starts.
    std::vector<int> closedDescriptors;
    // A limit on the size of the files the program writes (bytes); negative: none.
    long fileSizeLimit = -1;
    // Pipe mode: the program's ends of its input and output pipes non-blocking.
    bool nonBlockingInput = false;
    bool nonBlockingOutput = false;
    // Pipe mode: the output pipe's capacity in bytes; 0 leaves the system's.
    int outputPipeSize = 0;
    // A slow reader: the standard output is read at most this many bytes at
    // a time, with a pause after each read; 0 reads as fast as it comes.
    std::size_t slowReaderChunk = 0;
    // The input is held back until the standard output holds this text.
    std::string inputAfter;
    // With inputAfter: the reader of the standard output leaves (its end is
    // closed) before the input is sent.
    bool outputReaderLeaves = false;
    // With inputAfter: instead of the input, the run gets the interrupt
    // (SIGINT to its process group), as a terminal's interrupt key sends it.
    bool interruptAfter = false;
    // The program is started through this command (searched on the path),
    // which is given the program and its arguments.
    std::vector<std::string> launcher;
    // The program is killed after this many seconds; 0 waits for ever.
    int timeoutSeconds = 0;
    // The standard error stream goes where the standard output goes, so
    // that Result::output holds both in the order they were written.
    bool errorsToOutput = false;
};

Result run(const std::string& program, const std::string& directory, const std::string& input,
           Input mode, const Options& options = {});

// A program under test and, where this build makes them (natively, on a
// processor that traps), the same program linked as for a processor that
// cannot trap, which then checks its arithmetic through the exception
// flags, and as for one that has no flags either (WebAssembly), which
// checks it by the values; a test expects the same bytes of all.
struct Build {
    std::string program;
    std::string name;
};
inline std::vector<Build> builds(const std::string& program, const std::string& withoutTraps,
                                 const std::string& withoutFlags) {
    std::vector<Build> all = {{program, ""}};
    if (!withoutTraps.empty()) all.push_back({withoutTraps, " (built without traps)"});
    if (!withoutFlags.empty()) all.push_back({withoutFlags, " (built without traps or flags)"});
    return all;
}

// A new empty directory under the system's temporary directory.
std::string makeDirectory();
void removeDirectory(const std::string& directory);
void writeFile(const std::string& directory, const std::string& name, const std::string& bytes);
std::string readFile(const std::string& directory, const std::string& name);

// A writer of the FIFO `fifo`: it waits (up to `seconds`) until a reader
// has opened it, writes `bytes`, then closes its end; where
// `releaseWhenSet` is given, only once it is set (until then the reader
// meets no end of the data).
std::thread fifoWriter(const std::string& fifo, const std::string& bytes, int seconds,
                       const std::atomic<bool>* releaseWhenSet = nullptr);

}  // namespace e2e
