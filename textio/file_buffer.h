// The buffer of a unit: a window of bytes with the position of the next one
// to take or to fill.  Over a file it is one 1024-byte block, read and
// written whole at the block's place in the file; the console units use the
// same window, 132 bytes, over the standard streams (console.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/system.h"
#include "textio/failures.h"

namespace textio {

class Runtime;

inline constexpr std::size_t consoleBufferSize = 132;
inline constexpr std::size_t fileBufferSize = 1024;

// The input bytes a buffer still holds, for readers that scan a value in place.
struct InputSpan {
    const char* begin;
    const char* end;
};

enum class BufferUse { none, input, output };

enum class RefillResult { data, ended };

class FileBuffer {
public:
    FileBuffer() = default;
    explicit FileBuffer(std::size_t capacity) : capacity_(capacity) {}

    // --- The file behind the buffer -------------------------------------
    // `alreadyCut`: the file was created by the opening, so no old contents
    // can follow the new records and the first output need not cut it.
    void connect(platform::FileHandle handle, bool alreadyCut) {
        handle_ = handle;
        alreadyCut_ = alreadyCut;
    }
    platform::FileHandle handle() const { return handle_; }

    // --- Input ----------------------------------------------------------
    bool holdsInput() const { return taken_ < filled_; }
    unsigned char take() { return static_cast<unsigned char>(bytes_[taken_++]); }
    // The byte taken last is given again by the next take.
    void untake() {
        if (taken_ > 0) --taken_;
    }
    InputSpan pending() const { return {bytes_.data() + taken_, bytes_.data() + filled_}; }
    void consume(std::size_t count) { taken_ += count; }
    void dropPending() { taken_ = filled_; }
    // Forgets the input it holds (the console, before each new typed line).
    void emptyInput();

    // Reads the next block of the file.  At the end of the data, data whose
    // last byte was not a line feed get one, so that their last record ends
    // too; that line feed is no byte of the file.
    RefillResult refillFromFile(platform::System& system, platform::Failure& failure);
    // The console's refill: the caller reads into inputSpace(), then accepts the count.
    char* inputSpace();
    std::size_t capacity() const { return capacity_; }
    RefillResult acceptInput(std::size_t count);

    // --- Output ---------------------------------------------------------
    // Output goes on where input stopped.  The first output on a file opened
    // with its contents cuts the file there, so no tail of the old contents
    // survives the new records.
    platform::Failure beginFileOutput(platform::System& system);
    void beginConsoleOutput();
    // How many bytes fit before the buffer is full, and filling them.
    std::size_t room() const { return capacity_ - filled_; }
    void append(const char* bytes, std::size_t count);
    std::string_view held() const { return {bytes_.data(), filled_}; }
    void clearOutput() { filled_ = 0; }
    bool holdsUnwritten() const { return use_ == BufferUse::output && filled_ > 0; }
    // Writes the bytes held at the block's place.  A block that could not be
    // written is dropped: it is reported once, and never tried again.
    platform::Failure writeBlock(platform::System& system);
    // Writes what is held (when the file is kept), then closes the file.
    // The first failure of the two is the result.
    platform::Failure close(platform::System& system, bool keep);

    BufferUse use() const { return use_; }
    // Input that follows output on a file starts after what was written.
    void beginFileInput() {
        use_ = BufferUse::input;
        taken_ = filled_ = 0;
    }

private:
    // The bytes taken so far that came from the file.
    std::size_t fileBytesTaken() const { return suppliedLineFeed_ ? 0 : taken_; }
    std::size_t fileBytesHeld() const { return suppliedLineFeed_ ? 0 : filled_; }
    void noteLastTaken() {
        if (taken_ > 0) lastTaken_ = bytes_[taken_ - 1];
    }

    std::array<char, fileBufferSize> bytes_{};
    std::size_t capacity_ = fileBufferSize;
    std::size_t taken_ = 0;   // input: the next byte to take
    std::size_t filled_ = 0;  // input: the end of the valid bytes; output: the bytes held
    BufferUse use_ = BufferUse::none;
    std::uint64_t blockStart_ = 0;  // where bytes_[0] belongs in the file
    platform::FileHandle handle_{};
    bool alreadyCut_ = false;
    bool suppliedLineFeed_ = false;  // the buffer holds only the line feed supplied at the end
    char lastTaken_ = '\n';          // the last byte taken before the current fill
};

// A failed write, cut or close of a file: 6421, or 6422 for lack of space,
// as a failure of statement `kind`.  Every file output result passes here.
void checkFileOutput(Runtime& run, platform::Failure failure, StatementKind kind,
                     std::string_view fileName);

}  // namespace textio
