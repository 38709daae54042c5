// Arbitrary bytes as the data of a unit, read by one free-form statement of
// many real variables.  The first byte chooses the unit: a file, redirected
// console input, or a terminal delivering one line per read.  Every input
// must end either with its values or with exactly one run-time error.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/system.h"
#include "textio/free_form_reader.h"
#include "textio/runtime.h"
#include "textio/units.h"

namespace {

// A platform whose one file and standard input both hold the fuzzer's bytes.
class FuzzSystem final : public platform::System {
public:
    FuzzSystem(std::string_view data, bool terminal) : data_(data), terminal_(terminal) {}

    bool isTerminal(platform::Stream) override { return terminal_; }
    std::size_t readInput(char* buffer, std::size_t size, platform::Failure& failure) override {
        failure = platform::Failure::none;
        std::size_t count = std::min(size, data_.size() - inputPosition_);
        if (terminal_) {
            // One typed line per read, as a terminal gives it.
            const std::size_t end = data_.find('\n', inputPosition_);
            if (end != std::string_view::npos) count = std::min(count, end + 1 - inputPosition_);
        }
        std::memcpy(buffer, data_.data() + inputPosition_, count);
        inputPosition_ += count;
        return count;
    }
    void writeStream(platform::Stream, const char*, std::size_t) override {}
    platform::Failure openExisting(const char*, platform::Access, platform::FileHandle& handle) override {
        handle.value = 3;
        return platform::Failure::none;
    }
    platform::Failure createNew(const char*, platform::Access, platform::FileHandle&) override {
        return platform::Failure::exists;
    }
    platform::Failure readAt(platform::FileHandle, std::uint64_t position, char* buffer,
                             std::size_t size, std::size_t& count) override {
        const std::size_t start = std::min<std::size_t>(position, data_.size());
        count = std::min(size, data_.size() - start);
        std::memcpy(buffer, data_.data() + start, count);
        return platform::Failure::none;
    }
    platform::Failure writeAt(platform::FileHandle, std::uint64_t, const char*, std::size_t) override {
        return platform::Failure::none;
    }
    platform::Failure cutAt(platform::FileHandle, std::uint64_t) override {
        return platform::Failure::none;
    }
    void close(platform::FileHandle) override {}
    platform::Failure remove(const char*) override { return platform::Failure::none; }
    platform::FileIdentity identity(platform::FileHandle) override { return {1, 1}; }
    bool armFloatingPointTraps(platform::TrapHandler) override { return true; }
    bool atOrderlyExit(platform::ExitRoutine) override { return true; }

protected:
    void endProcess(int) override { __builtin_trap(); }  // the reader never ends the process

private:
    std::string_view data_;
    bool terminal_;
    std::size_t inputPosition_ = 0;
};

struct Raised {};
int failures = 0;

[[noreturn]] void countAndUnwind(textio::Runtime&, const textio::RunTimeError&) {
    ++failures;
    throw Raised{};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    const unsigned choice = bytes[0] % 3;  // 0 file, 1 redirected console, 2 terminal
    const std::string_view data(reinterpret_cast<const char*>(bytes) + 1, size - 1);

    FuzzSystem system(data, choice == 2);
    textio::Runtime run(system, countAndUnwind);
    failures = 0;
    int unit = textio::consoleInputUnit;
    double variables[64];
    for (double& variable : variables) variable = -1.0;
    try {
        if (choice == 0) {
            unit = 7;
            textio::openUnit(run, unit, "data.inp", 8);
        }
        textio::FreeFormReader reader(run);
        reader.beginRead(unit);
        for (double& variable : variables) reader.readReal(variable);
        reader.endRead();
    } catch (const Raised&) {
        if (failures != 1) __builtin_trap();
        return 0;
    }
    if (failures != 0) __builtin_trap();
    for (double variable : variables) {
        if (!std::isfinite(variable)) __builtin_trap();  // no text gives an infinity or a NaN
    }
    return 0;
}
