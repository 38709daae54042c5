// The console units, the table of file units, opening and closing.
#include "textio/units.h"

#include <cstring>
#include <string_view>

#include "textio/failures.h"
#include "textio/runtime.h"
#include "textio/units_internal.h"

namespace textio {
namespace {

constexpr std::string_view consoleName = "CON";

// The name may have at most maxNameLength bytes, since the array keeps one more for the
// terminator. That terminator lets closeSlot hand name.data() to the system as a C string.
void setName(Unit& unit, std::string_view name) {
    std::memcpy(unit.name.data(), name.data(), name.size());
    unit.name[name.size()] = '\0';
    unit.nameLength = name.size();
}

void makeConsole(Unit& unit) {
    unit = Unit{};
    unit.kind = UnitKind::console;
    unit.capacity = consoleBufferSize;
    setName(unit, consoleName);
}

bool isBlank(char c) { return c == ' '; }

// Narrows the view without copying, so the result points into the caller's characters and lives as
// long as they do. Inner blanks stay: "  A B " becomes "A B".
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

enum class Device { none, console, null, absent };

// The device a name stands for: its part before the last full stop, in any case.
Device deviceNamed(std::string_view name) {
    // "con.txt" has the stem "con" and is the console, but "CON.A.TXT" has the stem "CON.A" and is
    // an ordinary file. A directory in front also stays in the stem, so such a path matches no
    // device.
    std::size_t dot = name.rfind('.');
    std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
    if (sameLetters(stem, "CON")) return Device::console;
    if (sameLetters(stem, "NUL")) return Device::null;
    // Recognised so that they are not created as files; openUnit reports them as not found.
    static constexpr std::string_view others[] = {"PRN",  "AUX",  "COM1", "COM2", "COM3",
                                                  "COM4", "LPT1", "LPT2", "LPT3", "LPT4"};
    for (std::string_view other : others) {
        if (sameLetters(stem, other)) return Device::absent;
    }
    return Device::none;
}

int openErrorNumber(platform::Failure failure) {
    switch (failure) {
    case platform::Failure::notFound: return error::fileNotFound;
    case platform::Failure::exists: return error::fileExists;
    case platform::Failure::tooManyOpen: return error::tooManyOpenFiles;
    case platform::Failure::invalidName: return error::invalidNameOrSetting;
    default: return error::accessDenied;
    }
}

constexpr platform::Access accessOrder[] = {platform::Access::readWrite, platform::Access::readOnly,
                                            platform::Access::writeOnly};

struct Opened {
    platform::FileHandle handle;
    platform::Access access = platform::Access::readWrite;
    bool created = false;
};

// Opens the file with its contents if it exists, else creates it empty; each
// in read-write, then read-only, then write-only access.
Opened openOrCreate(Runtime& run, const char* name, std::string_view shownName) {
    Opened opened;
    platform::Failure failure = platform::Failure::none;
    bool missing = false;
    // A refusal may be about the access asked for, so the next one is tried. A missing file would
    // be missing for each access, so the search stops there and goes on to creation.
    for (platform::Access access : accessOrder) {
        failure = run.system.openExisting(name, access, opened.handle);
        if (failure == platform::Failure::none) {
            opened.access = access;
            return opened;
        }
        if (failure == platform::Failure::notFound) {
            missing = true;
            break;
        }
    }
    if (missing) {
        for (platform::Access access : accessOrder) {
            failure = run.system.createNew(name, access, opened.handle);
            if (failure == platform::Failure::none) {
                opened.access = access;
                opened.created = true;
                return opened;
            }
            if (failure == platform::Failure::exists) break;  // made by someone else meanwhile
        }
    }
    // Reports the last attempt's failure. A file that exists but refuses all three accesses gets
    // here without a creation being tried, so it is not reported as missing.
    raiseRunTimeError(run, openErrorNumber(failure), StatementKind::open, shownName);
}

// A blank name is replaced by the next unused argument of the command line,
// or else asked for on the console until one that is not blank is typed.
std::string_view nameForBlank(Runtime& run, int unitNumber, char* storage) {
    // The index advances before the argument is judged, so a blank or overlong one is used up too
    // and a later open starts after it.
    while (run.nextArgument < run.argumentCount) {
        std::string_view argument = trimmed(run.arguments[run.nextArgument++]);
        if (!argument.empty() && argument.size() <= maxNameLength) {
            std::memcpy(storage, argument.data(), argument.size());
            return {storage, argument.size()};
        }
    }
    for (;;) {
        endConsoleLine(run);
        char prompt[80] = "File name missing or blank - please enter file name\r\nUNIT ";
        std::size_t length = std::strlen(prompt);
        char digits[8];
        std::size_t count = 0;
        // Negation is done in unsigned arithmetic. The digits come out lowest first and are copied
        // backwards: for -12, '2' and '1' are stored, and the prompt ends in "-12? ".
        unsigned magnitude = unitNumber < 0 ? 0u - static_cast<unsigned>(unitNumber)
                                            : static_cast<unsigned>(unitNumber);
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (unitNumber < 0) prompt[length++] = '-';
        while (count > 0) prompt[length++] = digits[--count];
        prompt[length++] = '?';
        prompt[length++] = ' ';
        run.system.writeStream(platform::Stream::output, prompt, length);

        Unit& console = startInputStatement(run, consoleInputUnit);
        std::size_t typed = 0;
        for (unsigned char c = nextChar(run, console); c != '\n'; c = nextChar(run, console)) {
            // Bytes beyond maxNameLength are read but dropped, so the whole line is consumed and
            // its tail is not taken as later input.
            if (c != '\r' && typed < maxNameLength) storage[typed++] = static_cast<char>(c);
        }
        console.lineEndPending = false;
        std::string_view name = trimmed({storage, typed});
        if (!name.empty()) return name;
    }
}

// Clears just the flag; the unit's contents stay, and closeSlot goes on using its handle, buffer
// and name afterwards.
void freeSlot(UnitSlot& slot) { slot.used = false; }

// Closes a file unit: writes what its buffer holds (unless it is deleted),
// closes the file and frees the slot.  The slot is free before a failure is
// raised, so the end of the run does not meet the unit again.
void closeSlot(Runtime& run, UnitSlot& slot, bool deleteFile) {
    Unit& unit = slot.unit;
    freeSlot(slot);
    // A console or null unit has no file handle to close, so freeing its slot is enough.
    if (unit.kind != UnitKind::file) return;
    platform::Failure failure = platform::Failure::none;
    // For a written file, position is the number of bytes filled: with bufferFilePosition 2048 and
    // position 100, bytes 2048 to 2147 of the file are written.
    if (!deleteFile && unit.written && unit.holdsUnwritten) {
        failure = run.system.writeAt(unit.handle, unit.bufferFilePosition, unit.buffer.data(),
                                     unit.position);
        unit.position = 0;
        unit.holdsUnwritten = false;
    }
    // The file is closed even when the write failed, and before any removal. The failure is raised
    // last so that neither step is skipped.
    run.system.close(unit.handle);
    if (deleteFile) run.system.remove(unit.name.data());
    if (failure != platform::Failure::none) {
        raiseRunTimeError(run, writeErrorNumber(failure), StatementKind::close, unit.fileName());
    }
}

enum class CloseStatus { keep, remove, invalid };

CloseStatus closeStatus(const char* status, std::size_t length) {
    // A null status counts as empty and so means keep, whatever the length. Leading blanks are not
    // trimmed: "delete  " removes the file, while " KEEP" is invalid.
    std::string_view text(status == nullptr ? "" : status, status == nullptr ? 0 : length);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    if (text.empty() || sameLetters(text, "KEEP")) return CloseStatus::keep;
    if (sameLetters(text, "DELETE")) return CloseStatus::remove;
    return CloseStatus::invalid;
}

}  // namespace

Runtime::Runtime(platform::System& system_, FailureHandler onFailure_)
    : system(system_), onFailure(onFailure_) {
    system.prepareStandardStreams();
    inputIsTerminal = system.isTerminal(platform::Stream::input);
    outputIsTerminal = system.isTerminal(platform::Stream::output);
    makeConsole(consoleIn_);
    makeConsole(consoleOut_);
}

UnitSlot* UnitTable::find(int number) {
    for (UnitSlot& slot : slots) {
        if (slot.used && slot.number == number) return &slot;
    }
    return nullptr;
}

UnitSlot* UnitTable::firstFree() {
    for (UnitSlot& slot : slots) {
        if (!slot.used) return &slot;
    }
    return nullptr;
}

// Checks the name and the room in the table, opens the new file, and then closes what the number
// was connected to. A failure up to that point leaves the old connection in place.
void openUnit(Runtime& run, int unitNumber, const char* name, std::size_t length) {
    char storage[maxNameLength + 1] = {};
    std::string_view given = trimmed({name == nullptr ? "" : name, name == nullptr ? 0 : length});
    // A zero byte inside the name would cut it short once it is passed on as a C string.
    if (given.size() > maxNameLength || given.find('\0') != std::string_view::npos) {
        raiseRunTimeError(run, error::invalidNameOrSetting, StatementKind::open, given);
    }
    std::memcpy(storage, given.data(), given.size());
    std::string_view fileName = given.empty() ? nameForBlank(run, unitNumber, storage)
                                              : std::string_view(storage, given.size());
    storage[fileName.size()] = '\0';

    UnitSlot* existing = run.units.find(unitNumber);
    // Tested before the file is opened, so a full table does not leave a newly created file
    // behind. A number that already has a slot fits, because its own slot is freed below.
    if (existing == nullptr && run.units.firstFree() == nullptr) {
        raiseRunTimeError(run, error::unitTableFull, StatementKind::open, fileName);
    }

    Unit unit;
    setName(unit, fileName);
    Device device = deviceNamed(fileName);
    if (device == Device::absent) {
        raiseRunTimeError(run, error::fileNotFound, StatementKind::open, fileName);
    }
    if (device == Device::console) {
        // Marking the kind is enough: unitForStatement sends statements on this unit to the shared
        // console units, so its own buffer is not used.
        unit.kind = UnitKind::console;
    } else if (device == Device::null) {
        unit.kind = UnitKind::nullDevice;
        unit.capacity = consoleBufferSize;
    } else {
        Opened opened = openOrCreate(run, storage, fileName);
        // Files are compared by identity, not by name, because one file can be spelled in several
        // ways. If the identity can't be obtained, the file is treated as different from the
        // others.
        platform::FileIdentity identity;
        const bool known = run.system.identity(opened.handle, identity);
        for (UnitSlot& slot : run.units.slots) {
            if (!known || !slot.used || slot.unit.kind != UnitKind::file) continue;
            platform::FileIdentity other;
            if (!run.system.identity(slot.unit.handle, other) || other != identity) continue;
            // The handle just opened is surplus on both ways out: the same number keeps its old
            // handle, buffer and position, and another number is an error.
            run.system.close(opened.handle);
            // Opening a unit again on its own file leaves the connection as it is.
            if (slot.number == unitNumber) return;
            raiseRunTimeError(run, error::connectedToOtherUnit, StatementKind::open, fileName);
        }
        unit.kind = UnitKind::file;
        unit.capacity = fileBufferSize;
        unit.handle = opened.handle;
        unit.access = opened.access;
        unit.written = opened.created;
    }

    if (existing != nullptr) {
        closeSlot(run, *existing, false);
    } else if (unitNumber == 0) {
        endConsoleLine(run);  // unit 0 was the console until now
    }
    // Can't be null after the check above, but it need not be the slot just freed: if unit 5 held
    // slot 7 and slot 2 is free, unit 5 moves to slot 2.
    UnitSlot* slot = run.units.firstFree();
    slot->used = true;
    slot->number = unitNumber;
    slot->unit = unit;
}

void closeUnit(Runtime& run, int unitNumber, const char* status, std::size_t length) {
    CloseStatus how = closeStatus(status, length);
    UnitSlot* slot = run.units.find(unitNumber);
    // The status is judged before the connection, so a bad one fails even for an unconnected
    // number, which is then reported under the console's name.
    if (how == CloseStatus::invalid) {
        raiseRunTimeError(run, error::invalidNameOrSetting, StatementKind::close,
                          slot != nullptr ? slot->unit.fileName() : consoleName);
    }
    // Closing an unconnected number is not an error; for unit 0, which is then the console, it
    // ends the pending line.
    if (slot == nullptr) {
        if (unitNumber == 0) endConsoleLine(run);
        return;
    }
    closeSlot(run, *slot, how == CloseStatus::remove);
}

void closeAllUnits(Runtime& run) {
    for (UnitSlot& slot : run.units.slots) {
        if (slot.used) closeSlot(run, slot, false);
    }
    endConsoleLine(run);
}

Unit& unitForStatement(Runtime& run, int unitNumber, BufferUse use) {
    // The statement's direction picks the console unit, not the number: input on consoleOutputUnit
    // still gets the input unit, and BufferUse::none counts as input.
    Unit& console = use == BufferUse::output ? run.consoleOutput() : run.consoleInput();
    if (unitNumber == consoleOutputUnit || unitNumber == consoleInputUnit) return console;
    UnitSlot* slot = run.units.find(unitNumber);
    if (slot == nullptr) {
        if (unitNumber == 0) return console;
        openUnit(run, unitNumber, "", 0);
        // Looked up again because the opening has put the unit into a slot that was not known
        // before.
        slot = run.units.find(unitNumber);
    }
    // A number opened as "CON" gets the shared console unit, so its output and that of the console
    // numbers go through one buffer and one pending line end.
    if (slot->unit.kind == UnitKind::console) return console;
    return slot->unit;
}

}  // namespace textio
