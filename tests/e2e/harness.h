// Runs a real executable in a directory with its standard input from a pipe
// or from a pseudo-terminal, and returns every byte it wrote.  A program
// built for another platform is started through the build's launcher
// (Wine for Windows), from the same harness.
#pragma once

#include <string>
#include <vector>

namespace e2e {

enum class Input {
    pipe,      // standard input a pipe, standard output a pipe
    terminal,  // standard input and output the slave side of a pseudo-terminal
};

#ifndef E2E_TERMINAL_CASES
#define E2E_TERMINAL_CASES 1
#endif

// False where the program is no native one: under Wine a pseudo-terminal is
// no console, so only the pipe cases are run there.
inline constexpr bool terminalCases = E2E_TERMINAL_CASES != 0;

// The ways to start a program that this build can test.
#if E2E_TERMINAL_CASES
inline constexpr Input inputModes[] = {Input::pipe, Input::terminal};
#else
inline constexpr Input inputModes[] = {Input::pipe};
#endif

constexpr bool available(Input mode) { return mode == Input::pipe || terminalCases; }

struct Result {
    std::string output;  // standard output
    std::string errors;  // standard error stream
    int status = -1;     // exit status, or 128 + signal
};

// The terminal is set up with no echo and no output processing, so the bytes
// read from its master side are the program's own; input lines are delivered
// one per read, as typed.  `input` is written before the program starts
// reading; with `closeInput`, end of file follows it (a pipe is closed, a
// terminal gets its end-of-file character at the start of a line).
struct Options {
    bool closeInput = true;
    std::vector<std::string> arguments;
    // Run as an unprivileged user when the tests run as root, so that file
    // permissions hold (the directory must then be open to that user).
    // Under Wine the server, not the program, opens the files: such a run
    // goes through the launcher whose server runs as that user.
    bool unprivileged = false;
};

Result run(const std::string& program, const std::string& directory, const std::string& input,
           Input mode, const Options& options = {});

// A new empty directory under the system's temporary directory.
std::string makeDirectory();
void removeDirectory(const std::string& directory);
void writeFile(const std::string& directory, const std::string& name, const std::string& bytes);
std::string readFile(const std::string& directory, const std::string& name);

}  // namespace e2e
