// The face's calls (io_api.h), on the run and the statements it holds: the
// face includes nothing of the layer, and this file includes the layer.
#include "textio/io_api.h"

#include "textio/edited_output.h"
#include "textio/free_form_output.h"
#include "textio/free_form_reader.h"
#include "textio/run.h"

namespace textio {

Runtime& startRun(int argumentCount, char** arguments) {
    // Constructed during the first call only; a later call gets this same object and sets its
    // command line again.
    static Runtime run(platform::nativeSystem());
    run.setCommandLine(argumentCount, arguments);
    // Picks the overload that takes a Runtime, so this is no recursion; the command line is
    // already set when it runs.
    startRun(run);
    return run;
}

void openUnit(Runtime& run, int unit, const char* name, std::size_t length) {
    run.units().open(unit, name, length);
}

void closeUnit(Runtime& run, int unit, const char* status, std::size_t length) {
    run.units().close(unit, status, length);
}

FreeFormOutput& beginFreeFormOutput(Runtime& run, int unit) {
    // The caller gets a reference into the run's own storage and must not delete it.
    return run.statements().freeFormOutput.emplace(run.units(), unit);
}

void outputText(FreeFormOutput& statement, TextItem item) { statement.outputText(item); }

void end(FreeFormOutput& statement) { statement.end(); }

// With `count` 0 `items` is never read, yet the statement still begins and ends.
void writeFreeFormText(Runtime& run, int unit, const TextItem* items, std::size_t count) {
    FreeFormOutput& statement = beginFreeFormOutput(run, unit);
    for (std::size_t i = 0; i < count; ++i) statement.outputText(items[i]);
    statement.end();
}

void writeFreeFormText(Runtime& run, int unit, std::initializer_list<TextItem> items) {
    // The list's array outlives this call, and the statement has ended by its return.
    writeFreeFormText(run, unit, items.begin(), items.size());
}

EditedOutput& beginEditedOutput(Runtime& run, int unit, const char* format, int length) {
    // A `length` of -1 passes through unchanged; the statement itself resolves it.
    return run.statements().editedOutput.emplace(run.units(), run.editedOutputMemory(), unit,
                                                 format, length);
}

void outputReal(EditedOutput& statement, double value) { statement.outputReal(value); }

void end(EditedOutput& statement) { statement.end(); }

FreeFormReader& beginFreeFormInput(Runtime& run, int unit) {
    return run.statements().freeFormReader.emplace(run.units(), unit);
}

// By reference, so a null value can leave the variable untouched.
void inputReal(FreeFormReader& statement, double& variable) { statement.inputReal(variable); }

void end(FreeFormReader& statement) { statement.end(); }

}  // namespace textio
