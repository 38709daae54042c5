/*
 * Moves blocks between a file and a unit's window, with blockStart_ as the file offset they share.
 * A refill carries it past the block held, a turn to output only past the bytes taken, a write
 * past the bytes written. On a file opened with contents, beginOutput must come before writeBlock,
 * since it makes the cut.
 */
#include "textio/open_file.h"

namespace textio {

platform::Failure OpenFile::readNextBlock(platform::Files& files, ByteWindow& window,
                                          RefillResult& result) {
    blockStart_ += window.outsideBytesHeld();
    char* space = window.inputSpace();
    if (dataEnded_) {
        result = RefillResult::ended;
        return platform::Failure::none;
    }
    std::size_t count = 0;
    const platform::Failure failure =
        files.readAt(handle_, blockStart_, space, window.capacity(), count);
    // A file that another process is still writing may give more later; its
    // reader has met the end already, and what follows is no part of this input.
    if (failure == platform::Failure::none && count == 0) dataEnded_ = true;
    // A failed read also gives ended, so the caller must look at the failure first; dataEnded_
    // stays false and a later refill reads again.
    result = failure == platform::Failure::none ? window.acceptInput(count) : RefillResult::ended;
    return failure;
}

platform::Failure OpenFile::beginOutput(platform::Files& files, ByteWindow& window) {
    if (window.use() == BufferUse::input) {
        // Counted before endInput gives up the input: with blockStart_ 4096 and 100 bytes taken,
        // output starts at 4196.
        blockStart_ += window.outsideBytesTaken();
        window.endInput();
    }
    if (!alreadyCut_) {
        const platform::Failure failure = files.cutAt(handle_, blockStart_);
        if (failure != platform::Failure::none) return failure;
        alreadyCut_ = true;
    }
    window.beginOutput();
    return platform::Failure::none;
}

platform::Failure OpenFile::writeBlock(platform::Files& files, ByteWindow& window) {
    const std::string_view held = window.held();
    if (held.empty()) return platform::Failure::none;
    const platform::Failure failure = files.writeAt(handle_, blockStart_, held.data(), held.size());
    // After a failure the offset stays, so the next block takes the dropped one's place.
    if (failure == platform::Failure::none) blockStart_ += held.size();
    window.clearOutput();
    return failure;
}

platform::Failure OpenFile::close(platform::Files& files, ByteWindow& window, bool keep) {
    platform::Failure failure = platform::Failure::none;
    // While the cut is still owed, nothing held may go over the old contents.
    if (keep && alreadyCut_ && window.holdsUnwritten()) failure = writeBlock(files, window);
    window.clearOutput();
    const platform::Failure closing = files.close(handle_);
    return failure != platform::Failure::none ? failure : closing;
}

}  // namespace textio
