// The layer's face: every call a program makes, and the only header of the
// layer it includes.  It declares, and shows nothing behind it: the run and
// each statement under way are handles whose insides are the layer's.  A
// statement has one shape: it begins on a unit, takes one call per item,
// and ends; the run holds the statement while it is under way, and the
// memory it uses is the run's, reused.
//
//     textio::EditedOutput& row = textio::beginEditedOutput(run, 0, format, -1);
//     for (double value : values) textio::outputReal(row, value);
//     textio::end(row);
//
// No call returns a failure: a failing statement ends the run inside the
// call, with its report (and the end of the run) as the layer makes them.
// Nothing of the platform shows here: the run is made on the system the
// program runs on.
#pragma once

#include <cstddef>
#include <initializer_list>

namespace textio {

// The run: the console and its units, the table of units, the statements'
// memory and the statement under way.
class Runtime;
// The statements under way.
class FreeFormOutput;
class EditedOutput;
class FreeFormReader;

// The console's own unit numbers, the only way the program names the
// console (unit 0 is the console as well while no file is connected to it).
inline constexpr int consoleOutputUnit = -34000;
inline constexpr int consoleInputUnit = -33000;

// One text item of free-form output: its characters and their count.
struct TextItem {
    const char* characters;
    std::size_t length;
};

// --- The run ----------------------------------------------------------------
// Before the program's first statement: makes the run on the system the
// program runs on, with the command line whose arguments name the files of
// blank names, and starts it (the floating-point traps, or the check by
// flags or values, and the end of the run at the platform's orderly exit).
// A failure here ends the process with exit status 255.  The run lives
// until the process ends.
Runtime& startRun(int argumentCount, char** arguments);
// The program's final statement: the closing message, then the end of the
// run with exit status 0.
[[noreturn]] void stopRun(Runtime& run);

// --- Opening and closing ------------------------------------------------
// Connects `unit` to the named file: opened with its contents if it exists,
// else created empty; read-write, else read-only, else write-only.  A blank
// name is taken from the command line or asked for on the console.
void openUnit(Runtime& run, int unit, const char* name, std::size_t length);
// `status` is "KEEP", "DELETE" or absent (length 0); case and trailing blanks do not matter.
void closeUnit(Runtime& run, int unit, const char* status, std::size_t length);

// --- Statements ---------------------------------------------------------
// Free-form output of text: a leading blank, then the items side by side,
// at most 79 characters of text to a record.
FreeFormOutput& beginFreeFormOutput(Runtime& run, int unit);
void outputText(FreeFormOutput& statement, TextItem item);
void end(FreeFormOutput& statement);
// The whole statement in one call: begin, each item, end.
void writeFreeFormText(Runtime& run, int unit, std::initializer_list<TextItem> items);
void writeFreeFormText(Runtime& run, int unit, const TextItem* items, std::size_t count);

// Edited output of real values by a stored format; `length` -1 reads the
// format up to its first zero byte.  Each value goes to the next field; a
// fault of the format is reported only where output reaches it.
EditedOutput& beginEditedOutput(Runtime& run, int unit, const char* format, int length);
void outputReal(EditedOutput& statement, double value);
void end(EditedOutput& statement);

// Free-form input of real values: each call takes the value of the next
// variable (a null value leaves it as it was).
FreeFormReader& beginFreeFormInput(Runtime& run, int unit);
void inputReal(FreeFormReader& statement, double& variable);
void end(FreeFormReader& statement);

// --- Checked arithmetic -------------------------------------------------
// The operations whose invalid operation, division by zero or overflow the
// run reports (M6101, M6103, M6104) at the operation itself.
double checkedSum(double left, double right);
double checkedDifference(double left, double right);
double checkedProduct(double left, double right);
double checkedQuotient(double left, double right);

}  // namespace textio
