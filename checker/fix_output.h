// --fix: a clean coefficient file written from an export of the table, so
// that no file is ever lost or half-written on the way.  The export's
// layout is mended by mendExport (export_layout.h); here the clean text is
// put where the user asked, safely:
//   - OUT is absent or a regular file: a directory or a device is refused;
//   - OUT is never the export itself, by any name or link (by identity);
//   - an existing OUT is replaced only with --force;
//   - the text goes to a new file beside OUT, which is read back through
//     the program's reader and held against the values the export meant
//     (each cell's own text, a decimal comma made a point, converted by the
//     layer's conversion, in cell order) before it is renamed over OUT in
//     one step.  A write, a close or a rename that fails leaves OUT as it
//     was and removes the new file;
//   - OUT "-" is the standard output, where a lost write is a failure.
// Every system call goes through the platform.
//
// Exit status: 0 written and clean, 1 written with warnings that no fix can
// mend (rounded values, g00 not 1), 2 nothing written.
#pragma once

#include <string_view>

#include "platform/system.h"

namespace checker {

struct FixRequest {
    std::string_view input;  // the export's name, "-" for the standard input
    std::string_view output;  // OUT, "-" for the standard output
    bool force = false;       // an existing OUT may be replaced
};

// Runs --fix and ends the process with its status.
[[noreturn]] void runFix(platform::System& native, const FixRequest& request);

}  // namespace checker
