// Arbitrary bytes as an export: the layout's analysis never fails, whole
// or as a beginning; where it mends, the text is 381 lines of 18 number
// texts that the layer converts, and that text is a clean coefficient
// file already, which the analysis gives back unchanged with no cause.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "checker/export_layout.h"
#include "textio/number_text.h"

namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

// 381 lines ended CR LF, each of 18 number texts between single blanks.
void requireCleanLayout(const std::string& text) {
    std::size_t lines = 0;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find("\r\n", from);
        require(end != std::string::npos);
        const std::string_view line(text.data() + from, end - from);
        std::size_t values = 0;
        for (std::size_t start = 0; start <= line.size();) {
            std::size_t blank = line.find(' ', start);
            if (blank == std::string_view::npos) blank = line.size();
            double value = 0.0;
            require(textio::convertNumberText(line.substr(start, blank - start), value) ==
                    textio::NumberTextStatus::ok);
            ++values;
            start = blank + 1;
        }
        require(values == 18);
        ++lines;
        from = end + 2;
    }
    require(lines == 381);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)checker::layoutOf(bytes, false);
    const checker::MendResult mended = checker::mendExport(bytes);
    require(mended.mended() != mended.text.empty());
    for (const checker::LayoutCause& cause : mended.causes) require(cause.line >= 1 && cause.column >= 1);
    if (mended.mended()) {
        requireCleanLayout(mended.text);
        const checker::MendResult again = checker::mendExport(mended.text);
        require(again.clean() && again.text == mended.text);
    }
    return 0;
}
