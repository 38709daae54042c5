#include "textio/open_close.h"

#include <cstring>
#include <string_view>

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

// Unit 0 is the console while no file is connected to it.
bool fallsBackToConsole(Runtime& run, int unitNumber) {
    return unitNumber == 0 && run.units().find(0) == nullptr;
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
        failure = run.system().openExisting(name, access, opened.handle);
        if (failure == platform::Failure::none) return opened;
        if (failure == platform::Failure::notFound) {
            missing = true;
            break;
        }
        // Any other cause than the access would only be hidden by a weaker mode.
        if (failure != platform::Failure::accessDenied) break;
    }
    if (missing) {
        for (platform::Access access : accessOrder) {
            failure = run.system().createNew(name, access, opened.handle);
            if (failure == platform::Failure::none) {
                opened.created = true;
                return opened;
            }
            if (failure == platform::Failure::exists) break;  // made by someone else meanwhile
        }
    }
    run.raiseFileFailure(FileOperation::open, failure, StatementKind::open, shownName);
}

// The unit already connected to the file just opened: a file whose identity
// the system cannot tell is the same as no other.
UnitSlot* slotOnSameFile(Runtime& run, platform::FileHandle opened) {
    platform::FileIdentity identity;
    if (!run.system().identity(opened, identity)) return nullptr;
    return run.units().findFile([&](const OpenFile& file) {
        platform::FileIdentity other;
        return run.system().identity(file.handle(), other) && other == identity;
    });
}

// Asks on the console for the name of `unitNumber`'s file; returns the
// characters typed on one line, at most maxNameLength of them.
std::size_t askFileName(Runtime& run, int unitNumber, char* storage) {
    run.console().endLine();
    char prompt[80] = "File name missing or blank - please enter file name\r\nUNIT ";
    std::size_t length = std::strlen(prompt);
    length += formatInteger(unitNumber, 1, prompt + length);
    prompt[length++] = '?';
    prompt[length++] = ' ';
    run.console().show({prompt, length});

    Unit& console = run.consoleInput();
    console.startInputStatement(run);
    std::size_t typed = 0;
    for (unsigned char c = console.nextChar(run); c != '\n'; c = console.nextChar(run)) {
        if (c != '\r' && typed < maxNameLength) storage[typed++] = static_cast<char>(c);
    }
    console.unreadChar();  // the line feed ends the record
    console.endInputRecord(run);
    return typed;
}

// A blank name is replaced by the next unused argument of the command line,
// or else asked for on the console until one that is not blank is typed.
std::string_view nameForBlank(Runtime& run, int unitNumber, char* storage) {
    std::string_view argument;
    while (run.takeArgument(argument)) {
        argument = trimmed(argument);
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

// The name a unit is opened by, in `storage` and ended by a zero byte: the
// given name without its surrounding blanks, or for a blank one the name
// that replaces it.
std::string_view nameToOpen(Runtime& run, int unitNumber, const char* name, std::size_t length,
                            char (&storage)[maxNameLength + 1]) {
    std::string_view given = trimmed({name == nullptr ? "" : name, name == nullptr ? 0 : length});
    if (given.size() > maxNameLength || given.find('\0') != std::string_view::npos) {
        run.raise(error::invalidNameOrSetting, StatementKind::open, given);
    }
    std::memcpy(storage, given.data(), given.size());
    std::string_view fileName = given.empty() ? nameForBlank(run, unitNumber, storage)
                                              : std::string_view(storage, given.size());
    storage[fileName.size()] = '\0';
    return fileName;
}

// What a name connects a unit to.
struct Connection {
    Device device = Device::none;
    Opened opened;  // Device::none: the file
};

// Looks what the name stands for and opens its file.  False when the file is
// the one the unit is already connected to: the connection stays as it is.
bool connectionFor(Runtime& run, int unitNumber, const char* name, std::string_view fileName,
                   Connection& connection) {
    connection.device = deviceNamed(fileName);
    if (connection.device == Device::absent) {
        run.raise(error::fileNotFound, StatementKind::open, fileName);
    }
    if (connection.device != Device::none) return true;
    connection.opened = openOrCreate(run, name, fileName);
    if (UnitSlot* same = slotOnSameFile(run, connection.opened.handle)) {
        run.system().close(connection.opened.handle);  // opened only to be compared
        if (same->number == unitNumber) return false;
        run.raise(error::connectedToOtherUnit, StatementKind::open, fileName);
    }
    return true;
}

// Connects the unit in the first free slot; a unit connected before is closed first.
void connect(Runtime& run, int unitNumber, std::string_view fileName,
             const Connection& connection) {
    if (UnitSlot* existing = run.units().find(unitNumber)) {
        run.units().close(run, *existing, false);
    } else if (unitNumber == 0) {
        run.console().endLine();  // unit 0 was the console until now
    }
    UnitSlot* slot = run.units().firstFree();
    slot->used = true;
    slot->number = unitNumber;
    switch (connection.device) {
    case Device::console: slot->unit.connectConsole(run.console(), fileName); break;
    case Device::null: slot->unit.connectNullDevice(fileName); break;
    case Device::none:
    case Device::absent:
        slot->unit.connectFile(fileName, connection.opened.handle, connection.opened.created);
        break;
    }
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
    const std::string_view fileName = nameToOpen(run, unitNumber, name, length, storage);
    if (run.units().find(unitNumber) == nullptr && run.units().firstFree() == nullptr) {
        run.raise(error::unitTableFull, StatementKind::open, fileName);
    }
    Connection connection;
    if (connectionFor(run, unitNumber, storage, fileName, connection)) {
        connect(run, unitNumber, fileName, connection);
    }
}

void closeUnit(Runtime& run, int unitNumber, const char* status, std::size_t length) {
    CloseStatus how = closeStatus(status, length);
    UnitSlot* slot = run.units().find(unitNumber);
    if (how == CloseStatus::invalid) {
        run.raise(error::invalidNameOrSetting, StatementKind::close,
                  slot != nullptr ? slot->unit.fileName() : run.consoleInput().fileName());
    }
    if (fallsBackToConsole(run, unitNumber)) run.console().endLine();
    if (slot != nullptr) run.units().close(run, *slot, how == CloseStatus::remove);
}

Unit& unitForStatement(Runtime& run, int unitNumber, BufferUse use) {
    Unit& console = use == BufferUse::output ? run.consoleOutput() : run.consoleInput();
    if (unitNumber == consoleOutputUnit || unitNumber == consoleInputUnit) return console;
    if (fallsBackToConsole(run, unitNumber)) return console;
    UnitSlot* slot = run.units().find(unitNumber);
    if (slot == nullptr) {
        openUnit(run, unitNumber, "", 0);
        slot = run.units().find(unitNumber);
    }
    if (slot->unit.isConsole()) return console;
    return slot->unit;
}

Unit& startOutputStatement(Runtime& run, int unitNumber) {
    Unit& unit = unitForStatement(run, unitNumber, BufferUse::output);
    unit.startOutputStatement(run);
    return unit;
}

Unit& startInputStatement(Runtime& run, int unitNumber) {
    Unit& unit = unitForStatement(run, unitNumber, BufferUse::input);
    unit.startInputStatement(run);
    return unit;
}

}  // namespace textio
