// The machine as the checker's unit meets it: the native system, but the
// reads of the one file the checker reads are shown to its source text as
// they happen, so that the text it checks is the bytes the unit read, one
// read of the file.  A FIFO, a pipe and the standard input are thereby
// checked as the program reads them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "checker/source_text.h"
#include "checker/forwarding_system.h"

namespace checker {

class ReadingSystem final : public ForwardingSystem {
public:
    ReadingSystem(platform::System& native, SourceText& source) : ForwardingSystem(native), source_(source) {}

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

    // --- The system beneath, but for the reads of the watched file ------
    platform::Failure readAt(platform::FileHandle handle, std::uint64_t position, char* buffer,
                             std::size_t size, std::size_t& count) override;
    platform::Failure close(platform::FileHandle handle) override {
        if (standardInput_ && handle.value == watched_.value) return platform::Failure::none;
        return beneath().close(handle);
    }

private:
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
