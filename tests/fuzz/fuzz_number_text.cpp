// Arbitrary bytes as number text: the common conversion held against the
// exact one, and the exact one against the C library's strtod, which is
// correctly rounded where the fuzzers run (glibc).  For any bytes the common
// conversion either declines, or stops at an end within them and gives the
// value the exact conversion alone gives, with status ok, for the text up to
// that end.  The whole bytes, converted with the fast path and past it, give
// the same status and value.  The program's traps are armed throughout the
// layer's conversions: neither path raises anything they trap.
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/support/floating_point_traps.h"
#include "textio/number_text.h"

namespace {

using textio::NumberTextStatus;

bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number text in the form strtod reads: D and d become e, and an
// exponent written with its sign alone gets its letter.  Empty when more
// than 24 significant digits take part, where the number text's own rule
// (later digits take no part) is not strtod's.
std::string libraryForm(std::string_view text) {
    std::string form;
    int significant = 0;
    bool inExponent = false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (!inExponent && isDigit(c)) {
            if (significant > 0 || c != '0') ++significant;
        } else if (!inExponent && (c == 'D' || c == 'd' || c == 'E' || c == 'e')) {
            inExponent = true;
            form += 'e';
            continue;
        } else if (!inExponent && k > 0 && (c == '+' || c == '-')) {
            inExponent = true;
            form += 'e';
        }
        form += c;
    }
    return significant > 24 ? std::string() : form;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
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
        if (textio::convertNumberTextExactly(decided, exact) != NumberTextStatus::ok) {
            __builtin_trap();
        }
        if (!sameBits(common, exact)) __builtin_trap();
    }

    const std::string_view whole(first, size);
    double viaFastPath = 1.0;
    double exactly = 1.0;
    const NumberTextStatus status = textio::convertNumberText(whole, viaFastPath);
    if (textio::convertNumberTextExactly(whole, exactly) != status) __builtin_trap();
    support::disableTraps(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    if (!sameBits(viaFastPath, exactly)) __builtin_trap();

    // The library's conversion raises overflow on its way: the traps are off.
    // A number text in full reads in full there too; one too large before a
    // fault reads up to the fault.
    const std::string form = status == NumberTextStatus::notANumber ? std::string() : libraryForm(whole);
    if (!form.empty()) {
        char* parsedEnd = nullptr;
        const double library = std::strtod(form.c_str(), &parsedEnd);
        if (status == NumberTextStatus::tooLarge) {
            if (!std::isinf(library)) __builtin_trap();
        } else if (parsedEnd != form.c_str() + form.size() || !sameBits(library, exactly)) {
            __builtin_trap();
        }
    }
    return 0;
}
