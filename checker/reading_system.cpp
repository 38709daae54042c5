/*
 * Passes reads of the watched file to the standard input or the system beneath, hands the bytes to
 * the source text, and ends the data early once looking beyond the table.
 */
#include "checker/reading_system.h"

#include <algorithm>

namespace checker {

platform::Failure ReadingSystem::readAt(platform::FileHandle handle, std::uint64_t position,
                                        char* buffer, std::size_t size, std::size_t& count) {
    if (handle.value != watched_.value) return beneath().readAt(handle, position, buffer, size, count);
    count = 0;
    if (looking_) {
        if (position >= lookedTo_) boundMet_ = true;
        if (position >= lookedTo_ || lastReadShort_) return platform::Failure::none;
        // The position is below lookedTo_ here, so the subtraction cannot wrap: at 900 with a
        // bound of 1000, a request for 4096 bytes becomes 100.
        size = static_cast<std::size_t>(std::min<std::uint64_t>(size, lookedTo_ - position));
    }
    platform::Failure failure = platform::Failure::none;
    if (standardInput_) {
        count = beneath().readInput(buffer, size, failure);
    } else {
        failure = beneath().readAt(handle, position, buffer, size, count);
    }
    lastReadShort_ = count < size;
    endMet_ = endMet_ || (count == 0 && size > 0 && failure == platform::Failure::none);
    source_.received(position, buffer, count);
    return failure;
}

}  // namespace checker
