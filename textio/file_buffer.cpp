/*
 * Moves one window of bytes along a file, or over the console, in either direction. The window's
 * place in the file advances past bytes read, taken or written, so that output can go on exactly
 * where input stopped. Each switch or refill notes the last byte taken before it resets the
 * positions, because the end of input is judged by that byte.
 */
#include "textio/file_buffer.h"

#include <cstring>

namespace textio {

void FileBuffer::emptyInput() {
    if (use_ == BufferUse::input) noteLastTaken();
    taken_ = filled_ = 0;
    suppliedLineFeed_ = false;
    use_ = BufferUse::input;
}

RefillResult FileBuffer::refillFromFile(platform::System& system, platform::Failure& failure) {
    if (use_ == BufferUse::input) noteLastTaken();
    // A supplied line feed counts as no file byte, so the place stays at the end of the file.
    blockStart_ += fileBytesHeld();
    taken_ = filled_ = 0;
    suppliedLineFeed_ = false;
    use_ = BufferUse::input;
    std::size_t count = 0;
    failure = system.readAt(handle_, blockStart_, bytes_.data(), capacity_, count);
    // A failed read also returns ended, so the caller must look at `failure` to tell it from the
    // end of the data.
    if (failure != platform::Failure::none) return RefillResult::ended;
    return acceptInput(count);
}

char* FileBuffer::inputSpace() {
    if (use_ == BufferUse::input) noteLastTaken();
    taken_ = filled_ = 0;
    suppliedLineFeed_ = false;
    use_ = BufferUse::input;
    return bytes_.data();
}

RefillResult FileBuffer::acceptInput(std::size_t count) {
    taken_ = 0;
    filled_ = count;
    if (count > 0) return RefillResult::data;
    // The initial value of lastTaken_ is a line feed, so an empty file ends at once. After a
    // supplied line feed has been taken, the next empty read ends here too.
    if (lastTaken_ == '\n') return RefillResult::ended;
    bytes_[0] = '\n';
    filled_ = 1;
    suppliedLineFeed_ = true;
    return RefillResult::data;
}

platform::Failure FileBuffer::beginFileOutput(platform::System& system) {
    if (use_ == BufferUse::input) {
        noteLastTaken();
        // With the block at 1024 and 100 bytes taken, output starts at 1124. Clearing the
        // positions next keeps a repeated call after a failed cut from advancing twice.
        blockStart_ += fileBytesTaken();
        taken_ = filled_ = 0;
        suppliedLineFeed_ = false;
    }
    if (!alreadyCut_) {
        const platform::Failure failure = system.cutAt(handle_, blockStart_);
        if (failure != platform::Failure::none) return failure;
        alreadyCut_ = true;
    }
    // Output already under way keeps its held bytes, so records collect in the block.
    if (use_ != BufferUse::output) {
        use_ = BufferUse::output;
        filled_ = 0;
    }
    return platform::Failure::none;
}

void FileBuffer::beginConsoleOutput() {
    if (use_ == BufferUse::input) noteLastTaken();
    use_ = BufferUse::output;
    taken_ = filled_ = 0;
    suppliedLineFeed_ = false;
}

// The caller keeps `count` within room(); nothing is checked here.
void FileBuffer::append(const char* bytes, std::size_t count) {
    if (count == 0) return;
    std::memcpy(bytes_.data() + filled_, bytes, count);
    filled_ += count;
}

platform::Failure FileBuffer::writeBlock(platform::System& system) {
    if (filled_ == 0) return platform::Failure::none;
    const platform::Failure failure = system.writeAt(handle_, blockStart_, bytes_.data(), filled_);
    if (failure == platform::Failure::none) blockStart_ += filled_;
    // After a failure the place has not moved, so the next block goes where the dropped one
    // belonged.
    filled_ = 0;
    return failure;
}

platform::Failure FileBuffer::close(platform::System& system, bool keep) {
    platform::Failure failure = platform::Failure::none;
    if (keep && alreadyCut_ && holdsUnwritten()) failure = writeBlock(system);
    filled_ = 0;
    // The file is closed even when the last write failed.
    const platform::Failure closing = system.close(handle_);
    return failure != platform::Failure::none ? failure : closing;
}

void checkFileOutput(Runtime& run, platform::Failure failure, StatementKind kind,
                     std::string_view fileName) {
    if (failure == platform::Failure::none) return;
    const int number =
        failure == platform::Failure::noSpace ? error::noSpace : error::writeAccessDenied;
    raiseRunTimeError(run, number, kind, fileName, failure);
}

}  // namespace textio
