// The unit map: what a unit number stands for.  It owns the console and its
// two units, the table of units connected by name, and the command line's
// file names, and it alone routes a number to its unit: the console
// numbers, unit 0 on the console while no file is connected to it, the
// implicit open of an unconnected number.  Opening (a blank name taken from
// the command line or asked for on the console) and closing connect and
// disconnect here.  The statements above take their unit from here.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/system.h"
#include "textio/byte_window.h"
#include "textio/console.h"
#include "textio/terminator.h"
#include "textio/file_opening.h"
#include "textio/unit.h"
#include "textio/unit_table.h"

namespace textio {

class UnitMap {
public:
    // Connects the console units; nothing is written yet.  Every failure
    // goes to `terminator`.
    explicit UnitMap(Terminator& terminator);
    UnitMap(const UnitMap&) = delete;
    UnitMap& operator=(const UnitMap&) = delete;

    Terminator& terminator() const { return terminator_; }
    Console& console() { return console_; }

    // The arguments of the command line, used only for blank file names:
    // each is taken once, in order.
    void setCommandLine(int count, char** arguments) {
        argumentCount_ = count;
        arguments_ = arguments;
    }

    // Connects `unit` to the named file: opened with its contents if it
    // exists, else created empty; read-write, else read-only, else write-only.
    void open(int unit, const char* name, std::size_t length);
    // `status` as closeStatus takes it.
    void close(int unit, const char* status, std::size_t length);
    // Whether a file or device is connected to `unit` by name.
    bool connected(int unit) { return table_.find(unit) != nullptr; }

    // The unit a statement on `unitNumber` works on (`use` says which of the
    // console's units a console number means); an unconnected number other
    // than 0 is opened with a blank name first.
    Unit& unitFor(int unitNumber, BufferUse use);

    // The start of a statement, for every statement that works on a unit:
    // the unit routed from its number and prepared.  For output the cut
    // owed before a file's first output is made and an empty record begun
    // (Unit::prepareOutput); for input the console is made ready to read
    // (Unit::prepareInput).
    Unit& startOutputStatement(int unitNumber);
    Unit& startInputStatement(int unitNumber);

    // The end of the run: closes every unit connected to a file, in slot
    // order, keeping each, then ends a pending console line.
    void closeAll();

private:
    // Output on a shared console goes through the input's unit: one console
    // window has one buffer and one line, so a read sees the prompt's line end.
    Unit& consoleOutput() { return console_.shared() ? consoleIn_ : consoleOut_; }
    // Unit 0 is the console while no file is connected to it.
    bool unitZeroOnConsole() { return !connected(0); }
    bool onConsole(int unitNumber);
    bool takeArgument(std::string_view& argument);
    std::size_t askFileName(int unitNumber, char* storage);
    std::string_view nameForBlank(int unitNumber, char* storage);
    std::string_view nameToOpen(int unitNumber, const char* name, std::size_t length,
                                char (&storage)[maxNameLength + 1]);
    void connect(int unitNumber, std::string_view fileName, Device device,
                 const OpenedFile& opened);

    Terminator& terminator_;
    Console console_;
    Unit consoleIn_;
    Unit consoleOut_;
    UnitTable table_;
    int argumentCount_ = 0;
    char** arguments_ = nullptr;
    int nextArgument_ = 1;
};

}  // namespace textio
