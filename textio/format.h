// Format strings: the stored layouts of edited output, "(" items ")", and
// the CompiledFormat made from one at the start of every statement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace textio {

// A stored layout: its characters and their count, or -1 for all the
// characters up to the first zero byte.  Reading ends at the parenthesis that
// closes the layout, so layouts may be stored one behind another.
struct FormatString {
    const char* characters = nullptr;
    int length = -1;
};

// Faults of the format text.  Each is stored where the faulty item would have
// gone and is reported, as error number 6000 plus its code, only when output
// reaches it.
namespace formatFault {
inline constexpr int numberExpected = 980;        // after F, or after the full stop of Fw.
inline constexpr int noOpeningParenthesis = 981;  // the first character that is not a blank or tab
inline constexpr int misplacedRepeatCount = 983;  // before quoted text, a comma, a full stop or ")"
inline constexpr int fullStopExpected = 987;      // after the width of F
inline constexpr int textEndsEarly = 988;         // no closing quote, or no ")"
inline constexpr int itemExpected = 989;          // a comma, a full stop or a character that begins no item
inline constexpr int numberTooLarge = 991;        // above 2147483647
}  // namespace formatFault

// Fw.d, with the repeat count when one is written (0 when none): the field
// takes that many values, one after another; 0 and 1 both mean one.
struct FixedField {
    std::int32_t repeatCount = 0;
    std::int32_t width = 0;
    std::int32_t decimals = 0;
};

enum class OperationKind : std::uint8_t { quotedText, fixedField, endOfFormat, fault };

struct FormatOperation {
    OperationKind kind = OperationKind::endOfFormat;
    FixedField field;            // fixedField
    std::size_t textStart = 0;   // quotedText: where its characters begin in CompiledFormat::text
    std::size_t textLength = 0;  // quotedText
    int faultCode = 0;           // fault
};

// The operations of one format in the order of its items.  The last one is
// the end of the format, or a fault in place of the first faulty item.
struct CompiledFormat {
    std::vector<FormatOperation> operations;
    std::string text;  // the characters of every quoted text, one after another, a doubled quote once
    bool hasFixedField = false;

    std::string_view quotedText(const FormatOperation& operation) const {
        return std::string_view(text).substr(operation.textStart, operation.textLength);
    }
};

// Makes `compiled` from `format`, reusing its storage.  Never fails on the
// text itself (faults become operations); may throw std::bad_alloc.
void compileFormat(FormatString format, CompiledFormat& compiled);

}  // namespace textio
