#include "textio/open_close.h"

#include <cstring>
#include <string_view>

#include "textio/console.h"
#include "textio/failures.h"
#include "textio/integer_text.h"
#include "textio/run.h"
#include "textio/unit.h"

namespace textio {
namespace {

bool isBlank(char c) { return c == ' '; }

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
    std::size_t dot = name.rfind('.');
    std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
    if (sameLetters(stem, "CON")) return Device::console;
    if (sameLetters(stem, "NUL")) return Device::null;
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
    bool created = false;
};

// Opens the file with its contents if it exists, else creates it empty; each
// in read-write, then read-only, then write-only access.
Opened openOrCreate(Runtime& run, const char* name, std::string_view shownName) {
    Opened opened;
    platform::Failure failure = platform::Failure::none;
    bool missing = false;
    for (platform::Access access : accessOrder) {
        failure = run.system.openExisting(name, access, opened.handle);
        if (failure == platform::Failure::none) return opened;
        if (failure == platform::Failure::notFound) {
            missing = true;
            break;
        }
    }
    if (missing) {
        for (platform::Access access : accessOrder) {
            failure = run.system.createNew(name, access, opened.handle);
            if (failure == platform::Failure::none) {
                opened.created = true;
                return opened;
            }
            if (failure == platform::Failure::exists) break;  // made by someone else meanwhile
        }
    }
    raiseRunTimeError(run, openErrorNumber(failure), StatementKind::open, shownName, failure);
}

// Whether the file just opened is already connected to a unit: a file whose
// identity the system cannot tell is the same as no other.
UnitSlot* slotOnSameFile(Runtime& run, platform::FileHandle opened) {
    platform::FileIdentity identity;
    if (!run.system.identity(opened, identity)) return nullptr;
    for (UnitSlot& slot : run.units.slots) {
        if (!slot.used || slot.unit.kind != UnitKind::file) continue;
        platform::FileIdentity other;
        if (run.system.identity(slot.unit.buffer.handle(), other) && other == identity) {
            return &slot;
        }
    }
    return nullptr;
}

// Asks on the console for the name of `unitNumber`'s file.
std::size_t askFileName(Runtime& run, int unitNumber, char* storage) {
    run.console.endLine();
    char prompt[80] = "File name missing or blank - please enter file name\r\nUNIT ";
    std::size_t length = std::strlen(prompt);
    length += formatInteger(unitNumber, 1, prompt + length);
    prompt[length++] = '?';
    prompt[length++] = ' ';
    run.system.writeStream(platform::Stream::output, prompt, length);

    run.console.beginInput();
    Unit& console = run.console.input();
    std::size_t typed = 0;
    for (unsigned char c = nextChar(run, console); c != '\n'; c = nextChar(run, console)) {
        if (c != '\r' && typed < maxNameLength) storage[typed++] = static_cast<char>(c);
    }
    run.console.typedLineEnded();
    return typed;
}

// A blank name is replaced by the next unused argument of the command line,
// or else asked for on the console until one that is not blank is typed.
std::string_view nameForBlank(Runtime& run, int unitNumber, char* storage) {
    while (run.nextArgument < run.argumentCount) {
        std::string_view argument = trimmed(run.arguments[run.nextArgument++]);
        if (!argument.empty() && argument.size() <= maxNameLength) {
            std::memcpy(storage, argument.data(), argument.size());
            return {storage, argument.size()};
        }
    }
    for (;;) {
        std::string_view name = trimmed({storage, askFileName(run, unitNumber, storage)});
        if (!name.empty()) return name;
    }
}

// Closes a file unit: writes what its buffer holds (unless it is deleted),
// closes the file and frees the slot.  The slot is free before a failure is
// raised, so the end of the run does not meet the unit again.
void closeSlot(Runtime& run, UnitSlot& slot, bool deleteFile) {
    Unit& unit = slot.unit;
    slot.used = false;
    if (unit.kind != UnitKind::file) return;
    const platform::Failure failure = unit.buffer.close(run.system, !deleteFile);
    if (deleteFile) run.system.remove(unit.name.data());
    checkFileOutput(run, failure, StatementKind::close, unit.fileName());
}

enum class CloseStatus { keep, remove, invalid };

CloseStatus closeStatus(const char* status, std::size_t length) {
    std::string_view text(status == nullptr ? "" : status, status == nullptr ? 0 : length);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    if (text.empty() || sameLetters(text, "KEEP")) return CloseStatus::keep;
    if (sameLetters(text, "DELETE")) return CloseStatus::remove;
    return CloseStatus::invalid;
}

}  // namespace

void openUnit(Runtime& run, int unitNumber, const char* name, std::size_t length) {
    char storage[maxNameLength + 1] = {};
    std::string_view given = trimmed({name == nullptr ? "" : name, name == nullptr ? 0 : length});
    if (given.size() > maxNameLength || given.find('\0') != std::string_view::npos) {
        raiseRunTimeError(run, error::invalidNameOrSetting, StatementKind::open, given);
    }
    std::memcpy(storage, given.data(), given.size());
    std::string_view fileName = given.empty() ? nameForBlank(run, unitNumber, storage)
                                              : std::string_view(storage, given.size());
    storage[fileName.size()] = '\0';

    UnitSlot* existing = run.units.find(unitNumber);
    if (existing == nullptr && run.units.firstFree() == nullptr) {
        raiseRunTimeError(run, error::unitTableFull, StatementKind::open, fileName);
    }

    Unit unit;
    unit.setName(fileName);
    switch (deviceNamed(fileName)) {
    case Device::absent:
        raiseRunTimeError(run, error::fileNotFound, StatementKind::open, fileName);
    case Device::console: unit.kind = UnitKind::console; break;
    case Device::null:
        unit.kind = UnitKind::nullDevice;
        unit.buffer = FileBuffer(consoleBufferSize);
        break;
    case Device::none: {
        const Opened opened = openOrCreate(run, storage, fileName);
        if (UnitSlot* same = slotOnSameFile(run, opened.handle)) {
            run.system.close(opened.handle);  // opened only to be compared
            // Opening a unit again on its own file leaves the connection as it is.
            if (same->number == unitNumber) return;
            raiseRunTimeError(run, error::connectedToOtherUnit, StatementKind::open, fileName);
        }
        unit.kind = UnitKind::file;
        unit.buffer.connect(opened.handle, opened.created);
        break;
    }
    }

    if (existing != nullptr) {
        closeSlot(run, *existing, false);
    } else if (unitNumber == 0) {
        run.console.endLine();  // unit 0 was the console until now
    }
    UnitSlot* slot = run.units.firstFree();
    slot->used = true;
    slot->number = unitNumber;
    slot->unit = unit;
}

void closeUnit(Runtime& run, int unitNumber, const char* status, std::size_t length) {
    CloseStatus how = closeStatus(status, length);
    UnitSlot* slot = run.units.find(unitNumber);
    if (how == CloseStatus::invalid) {
        raiseRunTimeError(run, error::invalidNameOrSetting, StatementKind::close,
                          slot != nullptr ? slot->unit.fileName() : run.console.input().fileName());
    }
    if (slot == nullptr) {
        if (unitNumber == 0) run.console.endLine();
        return;
    }
    closeSlot(run, *slot, how == CloseStatus::remove);
}

void closeAllUnits(Runtime& run) {
    for (UnitSlot& slot : run.units.slots) {
        if (slot.used) closeSlot(run, slot, false);
    }
    run.console.endLine();
}

}  // namespace textio
