// The byte window of a unit: its bytes with the position of the next one to
// take or to fill.  Over a file it is one 1024-byte block; the console's
// and the null device's window is the console window (consoleBufferSize).
// The window knows nothing of where its bytes come from or go to.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace textio {

inline constexpr std::size_t fileBufferSize = 1024;
// The console window: at most 132 bytes, a typed line with its CR LF or a
// part of a record shown.
inline constexpr std::size_t consoleBufferSize = 132;

// The input bytes a window still holds, for readers that scan a value in place.
struct InputSpan {
    const char* begin;
    const char* end;
};

enum class BufferUse { none, input, output };

enum class RefillResult { data, ended };

class ByteWindow {
public:
    // An empty window of `capacity` bytes, used for nothing yet.
    void reset(std::size_t capacity);
    std::size_t capacity() const { return capacity_; }
    BufferUse use() const { return use_; }

    // --- Input ----------------------------------------------------------
    bool holdsInput() const { return taken_ < filled_; }
    std::size_t taken() const { return taken_; }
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
    // A refill: the caller reads up to capacity() bytes into inputSpace(),
    // then accepts the count.  At the end of the data, data whose last byte
    // was not a line feed get one, so that their last record ends too.
    char* inputSpace();
    RefillResult acceptInput(std::size_t count);
    // The bytes taken, and the bytes held, that came from outside (not the
    // line feed supplied at the end).
    std::size_t outsideBytesTaken() const { return suppliedLineFeed_ ? 0 : taken_; }
    std::size_t outsideBytesHeld() const { return suppliedLineFeed_ ? 0 : filled_; }
    // Input ends: the window is empty, still marked as used for input.
    void endInput();
    // Input follows output: it starts after what was written.
    void beginInputAfterOutput() {
        use_ = BufferUse::input;
        taken_ = filled_ = 0;
    }

    // --- Output ---------------------------------------------------------
    // The window is used for output from here on; output it already holds is kept.
    void beginOutput() {
        if (use_ != BufferUse::output) {
            use_ = BufferUse::output;
            filled_ = 0;
        }
    }
    // How many bytes fit before the window is full, and filling them.
    std::size_t room() const { return capacity_ - filled_; }
    void append(const char* bytes, std::size_t count);
    std::string_view held() const { return {bytes_.data(), filled_}; }
    void clearOutput() { filled_ = 0; }
    bool holdsUnwritten() const { return use_ == BufferUse::output && filled_ > 0; }

private:
    void noteLastTaken() {
        if (taken_ > 0) lastTaken_ = bytes_[taken_ - 1];
    }

    std::array<char, fileBufferSize> bytes_;  // written before read: no clearing
    std::size_t capacity_ = fileBufferSize;
    std::size_t taken_ = 0;   // input: the next byte to take
    std::size_t filled_ = 0;  // input: the end of the valid bytes; output: the bytes held
    BufferUse use_ = BufferUse::none;
    bool suppliedLineFeed_ = false;  // the window holds only the line feed supplied at the end
    char lastTaken_ = '\n';          // the last byte taken before the current fill
};

}  // namespace textio
