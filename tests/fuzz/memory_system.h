// What the fuzzers share: a platform with one file and the standard input
// kept in memory, and a failure handler that counts and unwinds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/system.h"
#include "textio/terminator.h"
#include "textio/run.h"
#include "tests/support/standard_input.h"

namespace fuzzing {

// Keeps the whole platform in memory: every path and handle leads to one byte string, so a fuzz
// target can fill it beforehand, run statements through a textio::Runtime and inspect the bytes
// afterwards. File reads and writes bring their own position, so no file cursor is kept here. A
// run-time error leaves through countAndUnwind, which counts it in failures and throws Raised for
// the target to catch.
class MemorySystem final : public platform::System {
public:
    std::string file;        // every file opened is this one
    // Only a view: the bytes must outlive the reads made through it.
    std::string_view input;  // the standard input
    bool terminal = false;   // both standard streams; a terminal gives one line per read, ended CR LF

    bool isTerminal(platform::Stream) override { return terminal; }
    std::size_t readInput(char* buffer, std::size_t size, platform::Failure& failure) override {
        failure = platform::Failure::none;
        return input_.read(input, terminal, buffer, size);
    }
    platform::Failure writeStream(platform::Stream, const char*, std::size_t) override {
        // Output is dropped, so a console statement leaves the file empty.
        return platform::Failure::none;
    }
    platform::Failure openExisting(const char*, platform::Access, platform::FileHandle& handle) override {
        handle.value = 3;
        return platform::Failure::none;
    }
    platform::Failure createNew(const char*, platform::Access, platform::FileHandle&) override {
        // Agrees with openExisting, which finds the file under any name, even while it is empty.
        return platform::Failure::exists;
    }
    platform::Failure readAt(platform::FileHandle, std::uint64_t position, char* buffer,
                             std::size_t size, std::size_t& count) override {
        // Clamping makes a read past the end succeed with count 0. Of 10 bytes, 4 wanted at 8 give
        // 2, and at 12 give none.
        const std::size_t start = std::min<std::size_t>(position, file.size());
        count = std::min(size, file.size() - start);
        std::memcpy(buffer, file.data() + start, count);
        return platform::Failure::none;
    }
    platform::Failure writeAt(platform::FileHandle, std::uint64_t position, const char* bytes,
                              std::size_t count) override {
        // Must come before the copy, which needs the room. The maximum keeps bytes behind an
        // overwrite: with 10 bytes, 4 written at 2 leave 10, at 8 make 12. A gap before the
        // position fills with zero bytes.
        file.resize(std::max<std::size_t>(file.size(), position + count));
        std::memcpy(file.data() + position, bytes, count);
        return platform::Failure::none;
    }
    platform::Failure cutAt(platform::FileHandle, std::uint64_t position) override {
        // Only shortens; a position past the end changes nothing.
        file.resize(std::min<std::size_t>(file.size(), position));
        return platform::Failure::none;
    }
    platform::Failure close(platform::FileHandle) override { return platform::Failure::none; }
    platform::Failure remove(const char*) override { return platform::Failure::none; }
    platform::Failure rename(const char*, const char*) override { return platform::Failure::none; }
    platform::Failure describe(const char*, platform::FileKind& kind, platform::FileIdentity& identity) override {
        kind = platform::FileKind::regular;
        // The same pair as for an open handle below, so a path and a handle compare as one file.
        identity = {1, 1};
        return platform::Failure::none;
    }
    bool standardInputIdentity(platform::FileIdentity&) override { return false; }
    bool identity(platform::FileHandle, platform::FileIdentity& identity) override {
        identity = {1, 1};
        return true;
    }
    void prepareStandardStreams() override {}
    bool canTrapFloatingPoint() override { return true; }
    bool armFloatingPointTraps(platform::TrapHandler) override { return true; }  // nothing is armed
    bool clearFloatingPointFlags() override { return true; }
    bool raisedFloatingPointException(platform::FloatingPointException&) override { return false; }
    bool atOrderlyExit(platform::ExitRoutine) override { return true; }

protected:
    void endProcess(int) override { __builtin_trap(); }  // a statement never ends the process

private:
    support::StandardInput input_;
};

struct Raised {};
// Not reset here: a target zeroes it before each input, since one process runs many.
inline int failures = 0;

[[noreturn]] inline void countAndUnwind(textio::Runtime&, const textio::RunTimeError&) {
    ++failures;
    throw Raised{};
}

}  // namespace fuzzing
