// Arbitrary bytes as number text: the common conversion held against the
// exact one.  For any bytes the common conversion either declines, or stops
// at an end within them and gives the value the exact conversion alone gives,
// with status ok, for the text up to that end.  The whole bytes, converted
// with the fast path and past it, give the same status and value.  The
// program's traps are armed throughout: the fast path raises nothing they
// trap, and the exact one holds them through the platform.
#include <bit>
#include <cfenv>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/native_system.h"
#include "tests/support/floating_point_traps.h"
#include "textio/number_text.h"
#include "textio/platform_trap_hold.h"

namespace {

using textio::NumberTextStatus;

bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static platform::NativeSystem system;
    static textio::PlatformTrapHold traps(system);
    const char* const first = reinterpret_cast<const char*>(bytes);
    const char* const last = first + size;
    std::feclearexcept(FE_ALL_EXCEPT);
    support::enableTraps(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);

    double common = 0.0;
    const char* const end = textio::convertCommonNumber(first, last, common);
    if (end != nullptr) {
        if (end <= first || end > last) __builtin_trap();
        double exact = 0.0;
        const std::string_view decided(first, static_cast<std::size_t>(end - first));
        if (textio::convertNumberTextExactly(decided, exact, traps) != NumberTextStatus::ok) {
            __builtin_trap();
        }
        if (!sameBits(common, exact)) __builtin_trap();
    }

    const std::string_view whole(first, size);
    double viaFastPath = 1.0;
    double exactly = 1.0;
    const NumberTextStatus status = textio::convertNumberText(whole, viaFastPath, traps);
    if (textio::convertNumberTextExactly(whole, exactly, traps) != status) __builtin_trap();
    fedisableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    if (!sameBits(viaFastPath, exactly)) __builtin_trap();
    return 0;
}
