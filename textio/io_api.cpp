/*
 * Each call is forwarded to the unit map or statement class that does the work, with the run
 * supplying the units and, for edited output, the working memory.
 */
#include "textio/io_api.h"

namespace textio {

void openUnit(Runtime& run, int unit, const char* name, std::size_t length) {
    run.units().open(unit, name, length);
}

void closeUnit(Runtime& run, int unit, const char* status, std::size_t length) {
    run.units().close(unit, status, length);
}

FreeFormOutput beginFreeFormOutput(Runtime& run, int unit) { return {run.units(), unit}; }

void writeFreeFormText(Runtime& run, int unit, const TextItem* items, std::size_t count) {
    FreeFormOutput statement = beginFreeFormOutput(run, unit);
    // With a count of 0 the loop is passed over, yet the statement still begins and ends.
    for (std::size_t i = 0; i < count; ++i) statement.outputText(items[i]);
    statement.end();
}

void writeFreeFormText(Runtime& run, int unit, std::initializer_list<TextItem> items) {
    // The list's array outlives this call, so passing bare pointers into it is enough.
    writeFreeFormText(run, unit, items.begin(), items.size());
}

EditedOutput beginEditedOutput(Runtime& run, int unit, const char* format, int length) {
    // Edited statements of one run are handed the same memory, so end one before beginning the
    // next.
    return {run.units(), run.editedOutputMemory(), unit, format, length};
}

FreeFormReader beginFreeFormInput(Runtime& run, int unit) { return {run.units(), unit}; }

Unit& startOutputStatement(Runtime& run, int unit) {
    Unit& routed = run.units().unitFor(unit, BufferUse::output);
    routed.prepareOutput(run);
    return routed;
}

Unit& startInputStatement(Runtime& run, int unit) {
    Unit& routed = run.units().unitFor(unit, BufferUse::input);
    // Preparation acts on the unit the map returned, so the lookup must come first.
    routed.prepareInput(run);
    return routed;
}

}  // namespace textio
