#include "tests/platform/errno_call_sweep.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>

#include "platform/errno/errno_system.h"

namespace sweep {
namespace {

using platform::Access;
using platform::Failure;
using platform::FileHandle;

// The calls of the table: those the members share, then POSIX's part (the
// signal mask and a signal's action) and WASI's (the environment, the move
// to the starting directory, the pause).
enum class Call { open, read, write, pread, pwrite, ftruncate, close, poll, fcntl, stat, fstat,
                  isatty, unlink, atexit, sigprocmask, sigaction, getenv, chdir, nanosleep };

const char* nameOf(Call call) {
    static const char* const names[] = {"open",  "read",  "write", "pread", "pwrite",
                                        "ftruncate", "close", "poll",  "fcntl", "stat",
                                        "fstat", "isatty", "unlink", "atexit", "sigprocmask",
                                        "sigaction", "getenv", "chdir", "nanosleep"};
    return names[static_cast<int>(call)];
}

// A call that fails `times` times with `error`, then does what the system does.
struct Fault {
    Call call = Call::open;
    int error = 0;
    int times = 0;
};

// What the stand-in system does in the case under way.
struct Script {
    Fault faults[3];
    std::string streamInput;    // what reads of the standard input give
    std::string streamWritten;  // what writes of the standard streams took
    bool terminal = false;      // whether the standard streams are terminals
    int calls = 0;              // every call counted, so that a loop cannot go on for ever
};
Script script;

constexpr int endless = 1000;

// True, with errno set, when `call` is to fail now.
bool fails(Call call) {
    if (++script.calls > endless) {
        errno = EIO;
        return true;
    }
    for (Fault& fault : script.faults) {
        if (fault.call == call && fault.times > 0) {
            --fault.times;
            errno = fault.error;
            return true;
        }
    }
    return false;
}

const platform::ErrnoCalls& system() { return platform::systemCalls(); }

platform::ErrnoCalls makeStandIn() {
    platform::ErrnoCalls calls = system();
    calls.open = [](const char* name, int flags, mode_t mode) {
        return fails(Call::open) ? -1 : system().open(name, flags, mode);
    };
    calls.read = [](int fd, void* buffer, std::size_t size) -> ssize_t {
        if (fails(Call::read)) return -1;
        if (fd > STDERR_FILENO) return system().read(fd, buffer, size);
        const std::size_t count = std::min(size, script.streamInput.size());
        script.streamInput.copy(static_cast<char*>(buffer), count);
        script.streamInput.erase(0, count);
        return static_cast<ssize_t>(count);
    };
    calls.write = [](int fd, const void* bytes, std::size_t count) -> ssize_t {
        if (fails(Call::write)) return -1;
        if (fd > STDERR_FILENO) return system().write(fd, bytes, count);
        script.streamWritten.append(static_cast<const char*>(bytes), count);
        return static_cast<ssize_t>(count);
    };
    calls.pread = [](int fd, void* buffer, std::size_t size, off_t position) -> ssize_t {
        return fails(Call::pread) ? -1 : system().pread(fd, buffer, size, position);
    };
    calls.pwrite = [](int fd, const void* bytes, std::size_t count, off_t position) -> ssize_t {
        return fails(Call::pwrite) ? -1 : system().pwrite(fd, bytes, count, position);
    };
    calls.ftruncate = [](int fd, off_t length) {
        return fails(Call::ftruncate) ? -1 : system().ftruncate(fd, length);
    };
    // The descriptor is released whatever close reports, as on Linux.
    calls.close = [](int fd) {
        const int result = system().close(fd);
        return fails(Call::close) ? -1 : result;
    };
    // Every descriptor is ready at once.
    calls.poll = [](pollfd* entries, nfds_t count, int) {
        if (fails(Call::poll)) return -1;
        for (nfds_t i = 0; i < count; ++i) entries[i].revents = entries[i].events;
        return static_cast<int>(count);
    };
    calls.fcntl = [](int fd, int command, int argument) {
        return fails(Call::fcntl) ? -1 : system().fcntl(fd, command, argument);
    };
    calls.stat = [](const char* name, struct stat* info) {
        return fails(Call::stat) ? -1 : system().stat(name, info);
    };
    calls.fstat = [](int fd, struct stat* info) {
        return fails(Call::fstat) ? -1 : system().fstat(fd, info);
    };
    // The standard streams are terminals as the case says, whatever runs the sweep.
    calls.isatty = [](int) {
        if (fails(Call::isatty) || !script.terminal) return 0;
        return 1;
    };
    calls.unlink = [](const char* name) {
        return fails(Call::unlink) ? -1 : system().unlink(name);
    };
    calls.atexit = [](void (*routine)()) {
        return fails(Call::atexit) ? -1 : system().atexit(routine);
    };
#if defined(__wasi__)
    // A failing lookup finds no such variable.
    calls.part.getenv = [](const char* name) -> const char* {
        return fails(Call::getenv) ? nullptr : system().part.getenv(name);
    };
    calls.part.chdir = [](const char* name) {
        return fails(Call::chdir) ? -1 : system().part.chdir(name);
    };
    calls.part.nanosleep = [](const timespec* pause, timespec* left) {
        return fails(Call::nanosleep) ? -1 : system().part.nanosleep(pause, left);
    };
#else
    calls.part.sigprocmask = [](int how, const sigset_t* set, sigset_t* old) {
        return fails(Call::sigprocmask) ? -1 : system().part.sigprocmask(how, set, old);
    };
    calls.part.sigaction = [](int signal, const struct sigaction* action, struct sigaction* old) {
        return fails(Call::sigaction) ? -1 : system().part.sigaction(signal, action, old);
    };
#endif
    return calls;
}

const platform::ErrnoCalls standIn = makeStandIn();

const char* nameOf(Failure failure) {
    switch (failure) {
    case Failure::none: return "none";
    case Failure::accessDenied: return "accessDenied";
    case Failure::notFound: return "notFound";
    case Failure::exists: return "exists";
    case Failure::tooManyOpen: return "tooManyOpen";
    case Failure::invalidName: return "invalidName";
    case Failure::locked: return "locked";
    case Failure::noSpace: return "noSpace";
    case Failure::fileTooLarge: return "fileTooLarge";
    case Failure::readerGone: return "readerGone";
    case Failure::noMemory: return "noMemory";
    case Failure::readFailed: return "readFailed";
    case Failure::ioError: return "ioError";
    case Failure::inUse: return "inUse";
    }
    return "?";
}

struct Mapped {
    int error;
    Failure failure;
};

// The errors an opening or a removal may meet, and what each is to the layer.
std::vector<Mapped> openErrors() {
    std::vector<Mapped> errors = {
        {ENOENT, Failure::notFound},        {ENOTDIR, Failure::notFound},
        {EEXIST, Failure::exists},          {EMFILE, Failure::tooManyOpen},
        {ENFILE, Failure::tooManyOpen},     {ENAMETOOLONG, Failure::invalidName},
        {EINVAL, Failure::invalidName},     {EILSEQ, Failure::invalidName},
        {ELOOP, Failure::invalidName},      {ENOSPC, Failure::noSpace},
        {EDQUOT, Failure::noSpace},         {EIO, Failure::ioError},
        {ENOMEM, Failure::noMemory},        {EACCES, Failure::accessDenied},
        {EPERM, Failure::accessDenied},     {EROFS, Failure::accessDenied},
        {EISDIR, Failure::accessDenied},    {ETXTBSY, Failure::accessDenied},
        {ENXIO, Failure::accessDenied},
    };
#if defined(__wasi__)
    // A name outside the directories the program was given.
    errors.push_back({ENOTCAPABLE, Failure::accessDenied});
#endif
    return errors;
}

// The errors a write, a cut or a close may meet.
std::vector<Mapped> writeErrors() {
    std::vector<Mapped> errors = {
        {ENOSPC, Failure::noSpace},       {EDQUOT, Failure::noSpace},
        {EFBIG, Failure::fileTooLarge},   {EPIPE, Failure::readerGone},
        {EIO, Failure::ioError},          {EBADF, Failure::accessDenied},
        {EACCES, Failure::accessDenied},  {EPERM, Failure::accessDenied},
    };
#if defined(__wasi__)
    errors.push_back({ENOTCAPABLE, Failure::accessDenied});
#endif
    return errors;
}

// The errors that say a file has no positions: it is read and written as a stream.
std::vector<int> withoutPositions() {
#if defined(__wasi__)
    return {ESPIPE, ENOTCAPABLE};
#else
    return {ESPIPE};
#endif
}

const char* const fileName = "sweep.dat";

void makeFile(const std::string& bytes) {
    const int fd = ::open(fileName, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    ::close(fd);
}

std::string fileBytes() {
    std::string bytes;
    const int fd = ::open(fileName, O_RDONLY);
    if (fd < 0) return "(missing)";
    char chunk[256];
    for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;) {
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

bool fileThere() {
    struct stat info {};
    return ::stat(fileName, &info) == 0;
}

class Sweep {
public:
    Result result;

    // One case: the faults are set, `act` runs on a fresh system and says
    // what came; `due` is what must.
    // The faults are set before the system is made, whose making may call
    // what they fail (under WASI, the move to the starting directory).
    void check(const std::vector<Fault>& faults, const std::string& due,
               const std::function<std::string(platform::ErrnoSystem&)>& act) {
        ++result.cases;
        script = Script{};
        for (std::size_t i = 0; i < faults.size(); ++i) script.faults[i] = faults[i];
        platform::ErrnoSystem system{standIn};
        const std::string came = act(system);
        if (came != due) {
            std::string line;
            for (const Fault& fault : faults) {
                line += std::string(nameOf(fault.call)) + " failing with " + std::strerror(fault.error) +
                        " (" + std::to_string(fault.error) + "), ";
            }
            result.mismatches.push_back(line + "gave " + came + ", due " + due);
        }
        ::unlink(fileName);
    }
};

// The file opened as the unit's, with no fault yet.
FileHandle opened(platform::ErrnoSystem& system, Access access = Access::readWrite) {
    FileHandle handle;
    Fault held[3];
    std::copy(std::begin(script.faults), std::end(script.faults), held);
    std::fill(std::begin(script.faults), std::end(script.faults), Fault{});
    system.openExisting(fileName, access, handle);
    std::copy(std::begin(held), std::end(held), script.faults);
    return handle;
}

void closeQuietly(platform::ErrnoSystem& system, FileHandle handle) {
    std::fill(std::begin(script.faults), std::end(script.faults), Fault{});
    system.close(handle);
}

void sweepOpenings(Sweep& sweep) {
    for (const Mapped& m : openErrors()) {
        sweep.check({{Call::open, m.error, 1}}, nameOf(m.failure), [](platform::ErrnoSystem& s) {
            FileHandle handle;
            const Failure failure = s.createNew(fileName, Access::readWrite, handle);
            return std::string(nameOf(failure)) + (fileThere() ? " and a file left" : "");
        });
        sweep.check({{Call::open, m.error, 1}}, nameOf(m.failure), [](platform::ErrnoSystem& s) {
            makeFile("kept\r\n");
            FileHandle handle;
            return nameOf(s.openExisting(fileName, Access::readWrite, handle));
        });
        sweep.check({{Call::unlink, m.error, 1}}, nameOf(m.failure), [](platform::ErrnoSystem& s) {
            makeFile("kept\r\n");
            return nameOf(s.remove(fileName));
        });
    }
    // An interrupted opening is opened again.
    sweep.check({{Call::open, EINTR, 3}}, "none new", [](platform::ErrnoSystem& s) {
        FileHandle handle;
        const Failure failure = s.createNew(fileName, Access::readWrite, handle);
        const std::string bytes = fileBytes();
        closeQuietly(s, handle);
        return std::string(nameOf(failure)) + (bytes.empty() ? " new" : " " + bytes);
    });
    // A name whose kind cannot be told is opened as a file.
    for (int error : {ENOENT, EACCES, EIO}) {
        sweep.check({{Call::stat, error, 1}}, "none kept", [](platform::ErrnoSystem& s) {
            makeFile("kept\r\n");
            FileHandle handle;
            const Failure failure = s.openExisting(fileName, Access::readOnly, handle);
            char bytes[16];
            std::size_t count = 0;
            s.readAt(handle, 0, bytes, 4, count);
            closeQuietly(s, handle);
            return std::string(nameOf(failure)) + " " + std::string(bytes, count);
        });
    }
}

void sweepWrites(Sweep& sweep) {
    const std::vector<int> streamErrors = withoutPositions();
    for (const Mapped& m : writeErrors()) {
        // (A positional write refused as without positions is written as a stream, below.)
        const bool asStream =
            std::find(streamErrors.begin(), streamErrors.end(), m.error) != streamErrors.end();
        const std::string positional = asStream ? "none" : nameOf(m.failure);
        sweep.check({{Call::pwrite, m.error, 1}}, positional, [](platform::ErrnoSystem& s) {
            makeFile("");
            const FileHandle handle = opened(s);
            const Failure failure = s.writeAt(handle, 0, "lost\r\n", 6);
            closeQuietly(s, handle);
            return nameOf(failure);
        });
        // A file without positions is written as a stream, its failures mapped alike.
        for (int streamError : streamErrors) {
            sweep.check({{Call::pwrite, streamError, 1}, {Call::write, m.error, 1}},
                        nameOf(m.failure), [](platform::ErrnoSystem& s) {
                            makeFile("");
                            const FileHandle handle = opened(s);
                            const Failure failure = s.writeAt(handle, 0, "lost\r\n", 6);
                            closeQuietly(s, handle);
                            return nameOf(failure);
                        });
        }
        sweep.check({{Call::ftruncate, m.error, 1}}, nameOf(m.failure), [](platform::ErrnoSystem& s) {
            makeFile("older\r\n");
            const FileHandle handle = opened(s);
            const Failure failure = s.cutAt(handle, 0);
            closeQuietly(s, handle);
            return nameOf(failure);
        });
        sweep.check({{Call::close, m.error, 1}}, nameOf(m.failure), [](platform::ErrnoSystem& s) {
            makeFile("");
            return nameOf(s.close(opened(s)));
        });
    }
    // A cut refused as invalid is one on a handle not open for writing.
    sweep.check({{Call::ftruncate, EINVAL, 1}}, "accessDenied", [](platform::ErrnoSystem& s) {
        makeFile("older\r\n");
        const FileHandle handle = opened(s);
        const Failure failure = s.cutAt(handle, 0);
        closeQuietly(s, handle);
        return nameOf(failure);
    });
    // Interrupted writes and cuts are made again; an interrupted close has closed.
    sweep.check({{Call::pwrite, EINTR, 2}, {Call::ftruncate, EINTR, 2}}, "none none new\r\n",
                [](platform::ErrnoSystem& s) {
                    makeFile("an older and longer report\r\n");
                    const FileHandle handle = opened(s);
                    const Failure cut = s.cutAt(handle, 0);
                    const Failure written = s.writeAt(handle, 0, "new\r\n", 5);
                    closeQuietly(s, handle);
                    return std::string(nameOf(cut)) + " " + nameOf(written) + " " + fileBytes();
                });
    sweep.check({{Call::close, EINTR, 1}}, "none", [](platform::ErrnoSystem& s) {
        makeFile("");
        return nameOf(s.close(opened(s)));
    });
    // A write that would block: a locked region where a stream is blocking
    // once opened; where the host may keep it non-blocking, it is waited for.
#if defined(__wasi__)
    const std::string blockedWrite = "none new\r\n";
#else
    const std::string blockedWrite = "locked ";
#endif
    sweep.check({{Call::pwrite, EAGAIN, 1}}, blockedWrite, [](platform::ErrnoSystem& s) {
        makeFile("");
        const FileHandle handle = opened(s);
        const Failure failure = s.writeAt(handle, 0, "new\r\n", 5);
        closeQuietly(s, handle);
        return std::string(nameOf(failure)) + " " + fileBytes();
    });
    // The kind of file is asked only when the cut is refused: a refused cut
    // of a file that cannot tell its kind is refused as on a file.
    sweep.check({{Call::ftruncate, EINVAL, 1}, {Call::fstat, EIO, 1}}, "accessDenied older\r\n",
                [](platform::ErrnoSystem& s) {
                    makeFile("older\r\n");
                    const FileHandle handle = opened(s);
                    const Failure failure = s.cutAt(handle, 0);
                    closeQuietly(s, handle);
                    return std::string(nameOf(failure)) + " " + fileBytes();
                });
}

void sweepReads(Sweep& sweep) {
    for (int error : {EIO, EBADF, EINVAL, EISDIR, ENOMEM}) {
        sweep.check({{Call::pread, error, 1}}, "readFailed", [](platform::ErrnoSystem& s) {
            makeFile("1500\r\n");
            const FileHandle handle = opened(s, Access::readOnly);
            char bytes[16];
            std::size_t count = 0;
            const Failure failure = s.readAt(handle, 0, bytes, sizeof bytes, count);
            closeQuietly(s, handle);
            return nameOf(failure);
        });
        // A file without positions is read as a stream: its read failing is a failed read.
        for (int streamError : withoutPositions()) {
            sweep.check({{Call::pread, streamError, 1}, {Call::read, error, 1}}, "readFailed",
                        [](platform::ErrnoSystem& s) {
                            makeFile("1500\r\n");
                            const FileHandle handle = opened(s, Access::readOnly);
                            char bytes[16];
                            std::size_t count = 0;
                            const Failure failure = s.readAt(handle, 0, bytes, sizeof bytes, count);
                            closeQuietly(s, handle);
                            return nameOf(failure);
                        });
            // And one whose open flags cannot be read is not read at all.
            sweep.check({{Call::pread, streamError, 1}, {Call::fcntl, error, 1}}, "readFailed",
                        [](platform::ErrnoSystem& s) {
                            makeFile("1500\r\n");
                            const FileHandle handle = opened(s, Access::readOnly);
                            char bytes[16];
                            std::size_t count = 0;
                            const Failure failure = s.readAt(handle, 0, bytes, sizeof bytes, count);
                            closeQuietly(s, handle);
                            return nameOf(failure);
                        });
        }
        // The standard input: a failed read.
        sweep.check({{Call::read, error, 1}}, "readFailed ", [](platform::ErrnoSystem& s) {
            script.streamInput = "1500\r\n";
            char bytes[132];
            Failure failure = Failure::none;
            const std::size_t count = s.readInput(bytes, sizeof bytes, failure);
            return std::string(nameOf(failure)) + " " + std::string(bytes, count);
        });
        // The standard streams are written unchecked: the record is given up.
        sweep.check({{Call::write, error, 1}}, "", [](platform::ErrnoSystem& s) {
            s.writeStream(platform::Stream::output, "Give Time (0 to 1900 AD):", 25);
            return script.streamWritten;
        });
        // Where a stream that would block cannot be waited for: given up on
        // POSIX; WASI pauses and tries again.
#if defined(__wasi__)
        const std::string unwaited = "Give Time (0 to 1900 AD):";
#else
        const std::string unwaited = "";
#endif
        sweep.check({{Call::write, EAGAIN, 1}, {Call::poll, error, 1}}, unwaited,
                    [](platform::ErrnoSystem& s) {
                        s.writeStream(platform::Stream::output, "Give Time (0 to 1900 AD):", 25);
                        return script.streamWritten;
                    });
        // A file that cannot tell who it is is the same as no other.
        sweep.check({{Call::fstat, error, 1}}, "no identity", [](platform::ErrnoSystem& s) {
            makeFile("");
            const FileHandle handle = opened(s);
            platform::FileIdentity identity;
            const bool known = s.identity(handle, identity);
            closeQuietly(s, handle);
            return known ? "an identity" : "no identity";
        });
        // A standard stream that cannot say is not a terminal.
        sweep.check({{Call::isatty, error, 1}}, "no terminal", [](platform::ErrnoSystem& s) {
            script.terminal = true;
            return s.isTerminal(platform::Stream::input) ? "a terminal" : "no terminal";
        });
    }
    // Interrupted, or with nothing yet: read again, after a wait.
    for (int error : {EINTR, EAGAIN}) {
        sweep.check({{Call::read, error, 2}}, "none 1500\r\n", [](platform::ErrnoSystem& s) {
            script.streamInput = "1500\r\n";
            char bytes[132];
            Failure failure = Failure::none;
            const std::size_t count = s.readInput(bytes, sizeof bytes, failure);
            return std::string(nameOf(failure)) + " " + std::string(bytes, count);
        });
        sweep.check({{Call::write, error, 2}}, "Give Time (0 to 1900 AD):",
                    [](platform::ErrnoSystem& s) {
                        s.writeStream(platform::Stream::output, "Give Time (0 to 1900 AD):", 25);
                        return script.streamWritten;
                    });
    }
    sweep.check({{Call::pread, EINTR, 2}}, "none 1500\r\n", [](platform::ErrnoSystem& s) {
        makeFile("1500\r\n");
        const FileHandle handle = opened(s, Access::readOnly);
        char bytes[16];
        std::size_t count = 0;
        const Failure failure = s.readAt(handle, 0, bytes, sizeof bytes, count);
        closeQuietly(s, handle);
        return std::string(nameOf(failure)) + " " + std::string(bytes, count);
    });
    // The end of the run cannot be registered.
    sweep.check({{Call::atexit, ENOMEM, 1}}, "refused", [](platform::ErrnoSystem& s) {
        return s.atOrderlyExit([] {}) ? "registered" : "refused";
    });
#if !defined(__wasi__)
    // The write signals cannot be blocked: the streams are prepared all the
    // same, and the terminal tests answered.
    sweep.check({{Call::sigprocmask, EINVAL, 1}}, "a terminal", [](platform::ErrnoSystem& s) {
        script.terminal = true;
        s.prepareStandardStreams();
        return s.isTerminal(platform::Stream::input) ? "a terminal" : "no terminal";
    });
    // The trap's handler cannot be installed: nothing is armed.
    sweep.check({{Call::sigaction, EINVAL, 1}}, "refused", [](platform::ErrnoSystem& s) {
        return s.armFloatingPointTraps([](platform::FloatingPointException) {}) ? "armed" : "refused";
    });
#endif
}

#if defined(__wasi__)
// The move to the directory the program was started in (PWD).  Where it
// fails, no name relative to that directory is opened, created or removed:
// each such call fails with the move's reason, and nothing is made or lost
// in another directory.  A name from the root is still the file it names.
// Without PWD the program works where the C library starts it.
void sweepTheStart(Sweep& sweep) {
    for (const Mapped& m : openErrors()) {
        const std::string failure = nameOf(m.failure);
        sweep.check({{Call::chdir, m.error, 1}}, failure + ", nothing made",
                    [](platform::ErrnoSystem& s) {
                        FileHandle handle;
                        const Failure created = s.createNew(fileName, Access::readWrite, handle);
                        return std::string(nameOf(created)) + (fileThere() ? ", a file made" : ", nothing made");
                    });
        sweep.check({{Call::chdir, m.error, 1}}, failure + " " + failure + " kept\r\n",
                    [](platform::ErrnoSystem& s) {
                        makeFile("kept\r\n");
                        FileHandle handle;
                        const Failure opened = s.openExisting(fileName, Access::readWrite, handle);
                        const Failure removed = s.remove(fileName);
                        return std::string(nameOf(opened)) + " " + nameOf(removed) + " " + fileBytes();
                    });
    }
    sweep.check({{Call::chdir, EACCES, 1}}, "none new", [](platform::ErrnoSystem& s) {
        char directory[4096];
        if (::getcwd(directory, sizeof directory) == nullptr) return std::string("no directory");
        FileHandle handle;
        const Failure failure =
            s.createNew((std::string(directory) + "/" + fileName).c_str(), Access::readWrite, handle);
        closeQuietly(s, handle);
        return std::string(nameOf(failure)) + (fileThere() ? " new" : " missing");
    });
    sweep.check({{Call::getenv, 0, 1}}, "none new", [](platform::ErrnoSystem& s) {
        FileHandle handle;
        const Failure failure = s.createNew(fileName, Access::readWrite, handle);
        closeQuietly(s, handle);
        return std::string(nameOf(failure)) + (fileThere() ? " new" : " missing");
    });
}

// The pause that stands in where the host cannot wait for a descriptor:
// where it fails, the caller tries again at once, and every byte still
// comes and goes.
void sweepThePause(Sweep& sweep) {
    for (int error : {EINTR, EINVAL, ENOTCAPABLE}) {
        sweep.check({{Call::write, EAGAIN, 1}, {Call::poll, EIO, 1}, {Call::nanosleep, error, 1}},
                    "Give Time (0 to 1900 AD):", [](platform::ErrnoSystem& s) {
                        s.writeStream(platform::Stream::output, "Give Time (0 to 1900 AD):", 25);
                        return script.streamWritten;
                    });
        sweep.check({{Call::read, EAGAIN, 1}, {Call::poll, EIO, 1}, {Call::nanosleep, error, 1}},
                    "none 1500\r\n", [](platform::ErrnoSystem& s) {
                        script.streamInput = "1500\r\n";
                        char bytes[132];
                        Failure failure = Failure::none;
                        const std::size_t count = s.readInput(bytes, sizeof bytes, failure);
                        return std::string(nameOf(failure)) + " " + std::string(bytes, count);
                    });
        sweep.check({{Call::pwrite, EAGAIN, 1}, {Call::poll, EIO, 1}, {Call::nanosleep, error, 1}},
                    "none new\r\n", [](platform::ErrnoSystem& s) {
                        makeFile("");
                        const FileHandle handle = opened(s);
                        const Failure failure = s.writeAt(handle, 0, "new\r\n", 5);
                        closeQuietly(s, handle);
                        return std::string(nameOf(failure)) + " " + fileBytes();
                    });
    }
}
#endif

}  // namespace

Result sweepEveryCall() {
    Sweep sweep;
    sweepOpenings(sweep);
    sweepWrites(sweep);
    sweepReads(sweep);
#if defined(__wasi__)
    sweepTheStart(sweep);
    sweepThePause(sweep);
#endif
    return sweep.result;
}

}  // namespace sweep
