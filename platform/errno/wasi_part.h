// What the WASI (preview 1) member of the errno family does its own way
// (ErrnoSystem holds everything the members share).  WASI has no current
// directory, no signals, no duplicated descriptors, no FIFO of its own,
// hosts that cannot always wait for a descriptor, and WebAssembly neither
// floating-point traps nor exception flags; what stands in for each is
// said where it is done.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system.h"

namespace platform {

// The calls only WASI makes.
struct PartCalls {
    const char* (*getenv)(const char* name);
    int (*chdir)(const char* name);
    int (*nanosleep)(const timespec* pause, timespec* left);
};

inline constexpr PartCalls partSystemCalls = {
    [](const char* name) -> const char* { return std::getenv(name); },
    [](const char* name) { return ::chdir(name); },
    [](const timespec* pause, timespec* left) { return ::nanosleep(pause, left); },
};

namespace errno_part {

// WASI has no current directory: the WASI C library keeps one, "/" at the
// start.  The launcher names the directory the program was started in as
// PWD, and the program moves there before it opens anything.  A host that
// names none (the page) has the program work in its root.  The error of a
// move that fails is returned (else 0): the program is then not where its
// names are meant, and opens none of them.
inline int startIn(const PartCalls& calls) {
    const char* startedIn = calls.getenv("PWD");
    if (startedIn == nullptr || startedIn[0] != '/') return 0;
    if (calls.chdir(startedIn) == 0) return 0;
    return errno != 0 ? errno : ENOENT;
}

// WASI has no signals: a write to a pipe without reader, or past a
// file-size limit, already fails as a write.
inline void turnWriteSignalsIntoFailures(const PartCalls&) {}

// A standard stream the host did not give (Node.js itself puts the null
// device on a closed one) is taken by a placeholder, the current directory
// opened for nothing, so that no file opened later takes its number; writes
// to it fail unseen, and a read of it fails.
inline constexpr const char* placeholderName = ".";
inline constexpr int placeholderFlags = O_RDONLY | O_DIRECTORY;

// WASI cannot move a descriptor: one that lands on a standard stream's
// number is kept there as its placeholder, and the file is opened again.
inline constexpr int moveCommand = -1;

// The host's FIFO, which WASI shows as a socket.
inline bool isStreamFile(mode_t mode) { return S_ISFIFO(mode) || S_ISSOCK(mode); }

// A descriptor without the right to seek answers ENOTCAPABLE.
inline bool withoutPositions(int error) { return error == ESPIPE || error == ENOTCAPABLE; }

// Where the host cannot wait for a descriptor, a millisecond's sleep stands
// in, and the caller tries again: true.  A sleep that fails only leaves the
// pause out: the caller tries again at once.
inline bool waitWithoutPoll(const PartCalls& calls) {
    const timespec pause{0, 1000000};
    calls.nanosleep(&pause, nullptr);
    return true;
}

// The host may keep a FIFO non-blocking once opened: a write that would
// block is waited for.
inline constexpr bool writesMayStayNonBlocking = true;

// --- Floating point ---------------------------------------------------------
// WebAssembly has neither traps nor exception flags, and always rounds to
// nearest.  Nothing can be armed and no flag can be read, so the run checks
// its arithmetic by the values.
inline bool canTrapFloatingPoint() { return false; }
inline bool armFloatingPointTraps(const PartCalls&, void (*)(int), TrapHandler) { return false; }
inline bool clearFloatingPointFlags() { return false; }
inline bool raisedFloatingPointException(FloatingPointException&) { return false; }

}  // namespace errno_part
}  // namespace platform
