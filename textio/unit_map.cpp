#include "textio/unit_map.h"

#include <cstring>

#include "textio/integer_text.h"

namespace textio {

UnitMap::UnitMap(Terminator& terminator)
    : terminator_(terminator), console_(terminator.system()) {
    consoleIn_.connectConsole(console_);
    consoleOut_.connectConsole(console_);
}

bool UnitMap::onConsole(int unitNumber) {
    if (unitNumber == consoleOutputUnit || unitNumber == consoleInputUnit) return true;
    return unitNumber == 0 && unitZeroOnConsole();
}

bool UnitMap::takeArgument(std::string_view& argument) {
    if (nextArgument_ >= argumentCount_) return false;
    argument = arguments_[nextArgument_++];
    return true;
}

// Asks on the console for the name of `unitNumber`'s file; returns the
// characters typed on one line, at most maxNameLength of them.
std::size_t UnitMap::askFileName(int unitNumber, char* storage) {
    char prompt[80] = "File name missing or blank - please enter file name\r\nUNIT ";
    std::size_t length = std::strlen(prompt);
    length += formatInteger(unitNumber, 1, prompt + length);
    prompt[length++] = '?';
    prompt[length++] = ' ';
    console_.showPrompt({prompt, length});

    consoleIn_.prepareInput(terminator_);
    return consoleIn_.readRecord(terminator_, storage, maxNameLength);
}

// A blank name is replaced by the next unused argument of the command line,
// or else asked for on the console until one that is not blank is typed.
std::string_view UnitMap::nameForBlank(int unitNumber, char* storage) {
    std::string_view argument;
    while (takeArgument(argument)) {
        argument = withoutBlanks(argument);
        if (!argument.empty() && argument.size() <= maxNameLength) {
            std::memcpy(storage, argument.data(), argument.size());
            return {storage, argument.size()};
        }
    }
    for (;;) {
        std::string_view name = withoutBlanks({storage, askFileName(unitNumber, storage)});
        if (!name.empty()) return name;
    }
}

// The name a unit is opened by, in `storage` and ended by a zero byte: the
// given name without its surrounding blanks, or for a blank one the name
// that replaces it.
std::string_view UnitMap::nameToOpen(int unitNumber, const char* name, std::size_t length,
                                     char (&storage)[maxNameLength + 1]) {
    std::string_view given =
        withoutBlanks({name == nullptr ? "" : name, name == nullptr ? 0 : length});
    if (given.size() > maxNameLength || given.find('\0') != std::string_view::npos) {
        terminator_.raise(error::invalidNameOrSetting, StatementKind::open, given);
    }
    std::memcpy(storage, given.data(), given.size());
    std::string_view fileName = given.empty() ? nameForBlank(unitNumber, storage)
                                              : std::string_view(storage, given.size());
    storage[fileName.size()] = '\0';
    return fileName;
}

// Connects the unit in the first free slot; a unit connected before is closed first.
void UnitMap::connect(int unitNumber, std::string_view fileName, Device device,
                      const OpenedFile& opened) {
    if (unitNumber == 0 && unitZeroOnConsole()) console_.endLine();  // its records go elsewhere now
    Unit& unit = table_.take(terminator_, unitNumber);
    switch (device) {
    case Device::console: unit.connectConsole(console_, fileName); break;
    case Device::null: unit.connectNullDevice(fileName); break;
    case Device::none:
    case Device::absent:
        unit.connectFile(fileName, opened.handle, opened.created,
                         opened.identityKnown ? &opened.identity : nullptr);
        break;
    }
}

void UnitMap::open(int unitNumber, const char* name, std::size_t length) {
    char storage[maxNameLength + 1] = {};
    const std::string_view fileName = nameToOpen(unitNumber, name, length, storage);
    if (!table_.hasRoomFor(unitNumber)) {
        terminator_.raise(error::unitTableFull, StatementKind::open, fileName);
    }
    const Device device = deviceNamed(fileName);
    if (device == Device::absent) terminator_.raise(error::fileNotFound, StatementKind::open, fileName);
    OpenedFile opened;
    if (device == Device::none) {
        opened = openOrCreate(terminator_, storage, fileName);
        // A file whose identity the system cannot tell is the same as no
        // other.  Each file's identity is asked for once, at its opening.
        platform::Files& files = terminator_.system();
        opened.identityKnown = files.identity(opened.handle, opened.identity);
        UnitSlot* same = nullptr;
        if (opened.identityKnown) {
            same = table_.findFile([&](const OpenFile& file) {
                return file.identity() != nullptr && *file.identity() == opened.identity;
            });
        }
        if (same != nullptr) {
            files.close(opened.handle);  // opened only to be compared
            // The file this unit is connected to already: the connection stays as it is.
            if (same->number == unitNumber) return;
            terminator_.raise(error::connectedToOtherUnit, StatementKind::open, fileName);
        }
    }
    connect(unitNumber, fileName, device, opened);
}

void UnitMap::close(int unitNumber, const char* status, std::size_t length) {
    const CloseStatus how = closeStatus(status, length);
    UnitSlot* slot = table_.find(unitNumber);
    if (how == CloseStatus::invalid) {
        terminator_.raise(error::invalidNameOrSetting, StatementKind::close,
                          slot != nullptr ? slot->unit.fileName() : consoleIn_.fileName());
    }
    if (unitNumber == 0 && unitZeroOnConsole()) console_.endLine();
    if (slot != nullptr) table_.close(terminator_, *slot, how == CloseStatus::remove);
}

Unit& UnitMap::unitFor(int unitNumber, BufferUse use) {
    Unit& console = use == BufferUse::output ? consoleOutput() : consoleIn_;
    if (onConsole(unitNumber)) return console;
    UnitSlot* slot = table_.find(unitNumber);
    if (slot == nullptr) {
        open(unitNumber, "", 0);
        slot = table_.find(unitNumber);
    }
    if (slot->unit.isConsole()) return console;
    return slot->unit;
}

Unit& UnitMap::startOutputStatement(int unitNumber) {
    Unit& unit = unitFor(unitNumber, BufferUse::output);
    unit.prepareOutput(terminator_);
    return unit;
}

Unit& UnitMap::startInputStatement(int unitNumber) {
    Unit& unit = unitFor(unitNumber, BufferUse::input);
    unit.prepareInput(terminator_);
    return unit;
}

void UnitMap::closeAll() {
    table_.closeAll(terminator_);
    console_.endLine();
}

}  // namespace textio
