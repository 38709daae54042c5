// One fixed-point field Fw.d: the text of one value with d decimals.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace textio {

// Fw.d, with the repeat count when one is written (0 when none): the field
// takes that many values, one after another; 0 and 1 both mean one.
struct FixedField {
    std::int32_t repeatCount = 0;
    std::int32_t width = 0;
    std::int32_t decimals = 0;
};

// A field's text is built here; no memory is taken per value or per field.
inline constexpr std::size_t fieldBufferSize = 520;
using FieldBuffer = std::array<char, fieldBufferSize>;

struct FieldText {
    std::size_t length = 0;     // characters of the text, at the start of the buffer
    std::size_t fullStops = 0;  // a marker's full stops, following the text
    bool marker = false;        // an infinity or a NaN: exactly w characters, never asterisks
    bool built = true;          // false: the text would not fit the buffer (see below)
};

// The text of `value` in a field of width `width` with `decimals` decimals:
// at most 16 significant digits (further positions show 0), a minus sign only
// when a digit other than 0 is shown, no 0 before the point unless no digit
// would stand at all, and exactly `decimals` characters after the point.
// An infinity or a NaN is its marker followed by full stops, `width`
// characters in all, the marker cut short if the field is narrower.
//
// A finite value whose text would be longer than the 520-character buffer
// is not built: `built` is false and the field is then `width` asterisks, as
// for every text wider than its field.  That is a field needing 520 or more
// digit positions (digits before the point plus the decimals), 519 or more
// with a minus sign.  Only a field wider than 520 characters can tell this
// apart from the exact text, which would otherwise have fitted it.
FieldText renderFixedField(double value, int width, int decimals, FieldBuffer& buffer);

}  // namespace textio
