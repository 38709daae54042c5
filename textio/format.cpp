#include "textio/format.h"

#include <cstdint>
#include <limits>

#include "textio/error_numbers.h"

namespace textio {

namespace {

// Walks the characters of a FormatString, never past its given length, nor
// past the first zero byte when the length is -1.
class FormatReader {
public:
    explicit FormatReader(FormatString format)
        : characters_(format.characters != nullptr ? format.characters : ""),
          untilZeroByte_(format.length < 0 || format.characters == nullptr),
          length_(format.characters != nullptr && format.length > 0
                      ? static_cast<std::size_t>(format.length)
                      : 0) {}

    bool atEnd() const {
        return untilZeroByte_ ? characters_[position_] == '\0' : position_ >= length_;
    }
    char peek() const { return characters_[position_]; }
    void advance() { ++position_; }

    // Outside quoted text blanks and tabs are ignored everywhere.
    void skipBlanks() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t')) advance();
    }
    bool atDigit() const { return !atEnd() && peek() >= '0' && peek() <= '9'; }
    bool atLetterF() const { return !atEnd() && (peek() == 'F' || peek() == 'f'); }

    // A number at a digit, blanks and tabs between its digits allowed.
    // False when it is above 2147483647.
    bool readNumber(std::int32_t& value) {
        std::int64_t number = 0;
        while (atDigit()) {
            number = number * 10 + (peek() - '0');
            if (number > std::numeric_limits<std::int32_t>::max()) return false;
            advance();
            skipBlanks();
        }
        value = static_cast<std::int32_t>(number);
        return true;
    }

private:
    const char* characters_;
    bool untilZeroByte_;
    std::size_t length_;
    std::size_t position_ = 0;
};

bool isQuote(char c) { return c == '\'' || c == '"'; }

class Compiler {
public:
    Compiler(FormatString format, CompiledFormat& compiled) : reader_(format), compiled_(compiled) {
        compiled_.operations.clear();
        compiled_.text.clear();
        compiled_.hasFixedField = false;
    }

    // False when there was no memory for the operations or the text.
    bool run() {
        reader_.skipBlanks();
        if (reader_.atEnd() || reader_.peek() != '(') {
            fault(error::formatNoOpeningParenthesis);
            return memory_;
        }
        reader_.advance();
        while (readItem()) {
            // One comma may follow an item, also the last one before ")".
            reader_.skipBlanks();
            if (!reader_.atEnd() && reader_.peek() == ',') reader_.advance();
        }
        return memory_;
    }

private:
    // Adds one operation; reading stops when there is no memory for it.
    bool add(const FormatOperation& operation) {
        if (!compiled_.operations.push_back(operation)) memory_ = false;
        return memory_;
    }

    // Stores the fault in place of the item; reading stops.
    bool fault(int errorNumber) {
        FormatOperation operation;
        operation.kind = OperationKind::fault;
        operation.faultNumber = errorNumber;
        add(operation);
        return false;
    }

    // Reads one item; false once reading has stopped (at ")" or at a fault).
    bool readItem() {
        reader_.skipBlanks();
        if (reader_.atEnd()) return fault(error::formatTextEndsEarly);

        FixedField field;
        if (reader_.atDigit()) {
            if (!reader_.readNumber(field.repeatCount)) return fault(error::formatNumberTooLarge);
            reader_.skipBlanks();
            if (reader_.atEnd()) return fault(error::formatTextEndsEarly);
            if (!reader_.atLetterF()) {
                char c = reader_.peek();
                bool misplaced = isQuote(c) || c == ',' || c == '.' || c == ')';
                return fault(misplaced ? error::formatMisplacedRepeatCount
                                       : error::formatItemExpected);
            }
        }

        char c = reader_.peek();
        if (isQuote(c)) return readQuotedText();
        if (reader_.atLetterF()) return readFixedField(field);
        if (c == ')') {
            add(FormatOperation{});  // the end of the format
            return false;
        }
        return fault(error::formatItemExpected);
    }

    // Quoted text: the same quote closes it; that quote written twice stands for one.
    bool readQuotedText() {
        const char quote = reader_.peek();
        reader_.advance();
        FormatOperation operation;
        operation.kind = OperationKind::quotedText;
        operation.textStart = compiled_.text.size();
        for (;;) {
            if (reader_.atEnd()) return fault(error::formatTextEndsEarly);
            char c = reader_.peek();
            reader_.advance();
            if (c == quote) {
                if (reader_.atEnd() || reader_.peek() != quote) break;
                reader_.advance();
            }
            if (!compiled_.text.push_back(c)) {
                memory_ = false;
                return false;
            }
        }
        operation.textLength = compiled_.text.size() - operation.textStart;
        return add(operation);
    }

    // Fw.d: the width, the full stop and the decimals are all required.
    bool readFixedField(FixedField field) {
        reader_.advance();
        reader_.skipBlanks();
        if (!reader_.atDigit()) return fault(error::formatNumberExpected);
        if (!reader_.readNumber(field.width)) return fault(error::formatNumberTooLarge);
        reader_.skipBlanks();
        if (reader_.atEnd() || reader_.peek() != '.') return fault(error::formatFullStopExpected);
        reader_.advance();
        reader_.skipBlanks();
        if (!reader_.atDigit()) return fault(error::formatNumberExpected);
        if (!reader_.readNumber(field.decimals)) return fault(error::formatNumberTooLarge);

        FormatOperation operation;
        operation.kind = OperationKind::fixedField;
        operation.field = field;
        compiled_.hasFixedField = true;
        return add(operation);
    }

    FormatReader reader_;
    CompiledFormat& compiled_;
    bool memory_ = true;
};

}  // namespace

bool compileFormat(FormatString format, CompiledFormat& compiled) {
    return Compiler(format, compiled).run();
}

}  // namespace textio
