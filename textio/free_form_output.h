// Free-form output of text items.
#pragma once

#include <cstddef>
#include <initializer_list>

namespace textio {

class Runtime;

struct TextItem {
    const char* characters;
    std::size_t length;
};

inline constexpr std::size_t freeFormLineWidth = 79;

// One free-form output statement: a leading blank, then the items side by
// side, at most 79 characters of text to a record.  No items: a record of one blank.
void writeFreeFormText(Runtime& run, int unit, std::initializer_list<TextItem> items);
void writeFreeFormText(Runtime& run, int unit, const TextItem* items, std::size_t count);

}  // namespace textio
