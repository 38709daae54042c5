// What a file name stands for and how its file is opened: the device names,
// the order of access modes tried, and the status a close is given.  It
// knows nothing of unit numbers; the unit map connects what it opens.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/system.h"
#include "textio/terminator.h"

namespace textio {

// The name without its leading and trailing blanks.
std::string_view withoutBlanks(std::string_view text);

enum class Device { none, console, null, absent };

// The device a name stands for: its part before the last full stop, in any
// case.  `absent`: a device this platform does not have.
Device deviceNamed(std::string_view name);

struct OpenedFile {
    platform::FileHandle handle;
    bool created = false;
    // Which file it is, asked of the system once, at the opening.
    bool identityKnown = false;
    platform::FileIdentity identity;
};

// Opens the file `name` (ended by a zero byte) with its contents if it
// exists, else creates it empty; each in read-write, then read-only, then
// write-only access.  A failure is the open statement's, on `shownName`.
OpenedFile openOrCreate(Terminator& terminator, const char* name, std::string_view shownName);

enum class CloseStatus { keep, remove, invalid };

// "KEEP", "DELETE" or absent (length 0); case and trailing blanks do not matter.
CloseStatus closeStatus(const char* status, std::size_t length);

}  // namespace textio
