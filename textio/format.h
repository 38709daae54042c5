// Format strings: the stored layouts of edited output, "(" items ")", and
// the CompiledFormat made from one at the start of every statement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textio/fixed_field.h"
#include "textio/growing_array.h"

namespace textio {

// A stored layout: its characters and their count, or -1 for all the
// characters up to the first zero byte.  Reading ends at the parenthesis that
// closes the layout, so layouts may be stored one behind another.
struct FormatString {
    const char* characters = nullptr;
    int length = -1;
};

enum class OperationKind : std::uint8_t { quotedText, fixedField, endOfFormat, fault };

struct FormatOperation {
    OperationKind kind = OperationKind::endOfFormat;
    FixedField field;            // fixedField
    std::size_t textStart = 0;   // quotedText: where its characters begin in CompiledFormat::text
    std::size_t textLength = 0;  // quotedText
    int faultNumber = 0;         // fault: its error number, raised when output reaches it
};

// The operations of one format in the order of its items.  The last one is
// the end of the format, or a fault in place of the first faulty item.
struct CompiledFormat {
    GrowingArray<FormatOperation> operations;
    GrowingArray<char> text;  // the characters of every quoted text, one after another, a doubled quote once
    bool hasFixedField = false;

    std::string_view quotedText(const FormatOperation& operation) const {
        return {text.data() + operation.textStart, operation.textLength};
    }
};

// Makes `compiled` from `format`, reusing its storage.  Never fails on the
// text itself (faults become operations); false when there was no memory
// for it, `compiled` then being of no use.
bool compileFormat(FormatString format, CompiledFormat& compiled);

}  // namespace textio
