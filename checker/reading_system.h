// The machine as the checker's unit meets it: the native system, but the
// reads of the one file the checker reads are shown to its source text as
// they happen, so that the text it checks is the bytes the unit read, one
// read of the file.  A FIFO, a pipe and the standard input are thereby
// checked as the program reads them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "checker/source_text.h"
#include "platform/system.h"

namespace checker {

class ReadingSystem final : public platform::System {
public:
    ReadingSystem(platform::System& native, SourceText& source) : native_(native), source_(source) {}

    // The unit reads `handle`.
    void watch(platform::FileHandle handle) { watched_ = handle; }
    // The unit reads the standard input: reads of `handle` are the stream's.
    void watchStandardInput(platform::FileHandle handle) {
        watched_ = handle;
        standardInput_ = true;
    }
    // From `offset` on the file is read only to look at what the program
    // never reads: at most `bound` bytes more, and no further than a read
    // that gave less than it was asked for, since the next could wait for
    // a writer where the program has finished.  Past that the unit meets
    // the end of the data.
    void lookBeyond(std::uint64_t offset, std::uint64_t bound) {
        looking_ = true;
        lookedTo_ = offset + bound;
    }
    // The bound was met: the file may go on after lookedTo().
    bool boundMet() const { return boundMet_; }
    // A read of the watched file gave nothing: its data ended there.
    bool endMet() const { return endMet_; }
    std::uint64_t lookedTo() const { return lookedTo_; }

    // --- The native system, but for the reads of the watched file -------
    void prepareStandardStreams() override { native_.prepareStandardStreams(); }
    bool isTerminal(platform::Stream stream) override { return native_.isTerminal(stream); }
    std::size_t readInput(char* buffer, std::size_t size, platform::Failure& failure) override {
        return native_.readInput(buffer, size, failure);
    }
    platform::Failure writeStream(platform::Stream stream, const char* bytes, std::size_t count) override {
        return native_.writeStream(stream, bytes, count);
    }
    platform::Failure openExisting(const char* name, platform::Access access,
                                   platform::FileHandle& handle) override {
        return native_.openExisting(name, access, handle);
    }
    platform::Failure createNew(const char* name, platform::Access access,
                                platform::FileHandle& handle) override {
        return native_.createNew(name, access, handle);
    }
    platform::Failure readAt(platform::FileHandle handle, std::uint64_t position, char* buffer,
                             std::size_t size, std::size_t& count) override;
    platform::Failure writeAt(platform::FileHandle handle, std::uint64_t position, const char* bytes,
                              std::size_t count) override {
        return native_.writeAt(handle, position, bytes, count);
    }
    platform::Failure cutAt(platform::FileHandle handle, std::uint64_t position) override {
        return native_.cutAt(handle, position);
    }
    platform::Failure close(platform::FileHandle handle) override {
        if (standardInput_ && handle.value == watched_.value) return platform::Failure::none;
        return native_.close(handle);
    }
    platform::Failure remove(const char* name) override { return native_.remove(name); }
    platform::Failure rename(const char* from, const char* to) override { return native_.rename(from, to); }
    platform::Failure describe(const char* name, platform::FileKind& kind,
                               platform::FileIdentity& identity) override {
        return native_.describe(name, kind, identity);
    }
    bool identity(platform::FileHandle handle, platform::FileIdentity& identity) override {
        return native_.identity(handle, identity);
    }
    bool canTrapFloatingPoint() override { return native_.canTrapFloatingPoint(); }
    bool armFloatingPointTraps(platform::TrapHandler handler) override {
        return native_.armFloatingPointTraps(handler);
    }
    bool clearFloatingPointFlags() override { return native_.clearFloatingPointFlags(); }
    bool raisedFloatingPointException(platform::FloatingPointException& exception) override {
        return native_.raisedFloatingPointException(exception);
    }
    bool atOrderlyExit(platform::ExitRoutine routine) override { return native_.atOrderlyExit(routine); }

protected:
    void endProcess(int status) override { native_.exitProcess(status); }

private:
    platform::System& native_;
    SourceText& source_;
    platform::FileHandle watched_{};
    bool standardInput_ = false;
    bool looking_ = false;
    bool lastReadShort_ = false;
    bool boundMet_ = false;
    bool endMet_ = false;
    std::uint64_t lookedTo_ = 0;
};

}  // namespace checker
