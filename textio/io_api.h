// The layer's face: every call a program makes, and the only header of the
// layer it includes.  A statement has one shape: it begins on a unit, takes
// one call per item, and ends; the statement object lives only that long,
// and the memory it uses is the run's, reused.
//
//     textio::EditedOutput row = textio::beginEditedOutput(run, 0, format, -1);
//     for (double value : values) row.outputReal(value);
//     row.end();
//
// The run's lifecycle (Runtime, startRun, stopRun, failStartUp) and the
// checked arithmetic (checkedSum and its kin) are part of the face.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "textio/checked_arithmetic.h"
#include "textio/edited_output.h"
#include "textio/free_form_output.h"
#include "textio/free_form_reader.h"
#include "textio/run.h"
#include "textio/unit.h"

namespace textio {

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
FreeFormOutput beginFreeFormOutput(Runtime& run, int unit);
// The whole statement in one call: begin, each item, end.
void writeFreeFormText(Runtime& run, int unit, std::initializer_list<TextItem> items);
void writeFreeFormText(Runtime& run, int unit, const TextItem* items, std::size_t count);

// Edited output of real values by a stored format; `length` -1 reads the
// format up to its first zero byte.
EditedOutput beginEditedOutput(Runtime& run, int unit, const char* format, int length);

// Free-form input of real values.
FreeFormReader beginFreeFormInput(Runtime& run, int unit);

// --- A unit's own records, for statements made of single characters ------
// The unit an output statement on `unit` writes to, with an empty record
// begun (Unit::prepareOutput).
Unit& startOutputStatement(Runtime& run, int unit);
// The unit an input statement on `unit` reads from, prepared for reading
// (Unit::prepareInput).
Unit& startInputStatement(Runtime& run, int unit);

}  // namespace textio
