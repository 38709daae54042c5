// The two texts the free-form reader interprets: the repeat count before an
// asterisk, and the number text of a real value with its conversion to a
// double.  Pure functions on a run of bytes; they report a status and leave
// the raising of run-time errors to the reader.
#pragma once

#include <cstdint>
#include <string_view>

namespace textio {

enum class RepeatCountStatus {
    ok,
    zero,            // 0, or no digits at all ("", "+", "16#")
    negative,        // a "-" sign before a count that is not 0
    notInteger,      // a character that is not part of the count, or a digit not below the base
    tooLarge,        // above 2147483647
    secondBaseMark,  // a second "#"
    baseOutOfRange,  // a base outside 2 to 36
};

// Reads the repeat count of `text`: an optional sign, then decimal digits, or
// a base form "b#digits" with a decimal base b from 2 to 36 ("#" alone means
// base 16) and digits 0-9, a-z (either case) below the base.  Characters are
// checked from left to right and the first fault found is reported; the value
// tests (zero, then negative, then too large) come after the whole text is
// seen.  `count` is set only for ok.
RepeatCountStatus readRepeatCount(std::string_view text, std::int32_t& count);

enum class NumberTextStatus {
    ok,
    notANumber,  // the text is not a number text from its first to its last byte
    tooLarge,    // the value does not round to a finite double
};

// Converts a number text: an optional sign; digits with an optional "." and
// more digits, or "." and digits; an optional exponent, one of E e D d with an
// optional sign and digits, or a sign and digits alone (1.5-3).  At most 24
// significant digits take part: later integer digits count as zeros, later
// fraction digits are dropped.  The result is the double nearest to that
// decimal value (ties to even); too small gives a subnormal or a signed zero.
// When the text is not a number text in full but a number text before the
// fault is too large (1e999x), tooLarge is reported.  `value` is set only for
// ok.  Raises no floating-point exception but inexact: the exact fast path
// is one correctly rounded operation far from the range's ends, and every
// other value is found in integer arithmetic (nearest_double).
NumberTextStatus convertNumberText(std::string_view text, double& value);

// The exact conversion alone, the fast path passed over: the same status and
// value as convertNumberText for every text, only slower.  For holding the
// fast path against it.
NumberTextStatus convertNumberTextExactly(std::string_view text, double& value);

// The common case of the conversion, in the same one pass over the bytes from
// `first` up to at most `last`: scans the longest number text there and, when
// the exact fast path decides its value (at most 19 significand digits,
// leading zeros included, that are all zeros or form a significand of at
// most 2^53 with a power of ten from 10^-22 to 10^22), stores it in `value`
// and returns the end of the number text.  Returns nullptr when it does not
// decide; the caller then hands the whole value text to convertNumberText,
// which takes the same scan and the same fast path, and so gives the same
// result for every text this function decides.  Whether the number text is
// the whole value text (the byte at the returned end ends the value) is the
// caller's to check.  Raises no floating-point exception but inexact.
const char* convertCommonNumber(const char* first, const char* last, double& value);

}  // namespace textio
