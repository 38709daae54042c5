// Console input: terminal reads, the prompt's line end, the limits of a typed line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/layer_fixture.h"

namespace {

using support::expectFailure;
using textio::consoleInputUnit;
using textio::consoleOutputUnit;

using ConsoleInput = support::LayerFixture;

// The terminal setting changes when the prompt's CR LF is written, not the bytes of the whole
// exchange: at a terminal the input statement writes it before reading, with redirected streams it
// comes after the input has been read.
TEST_F(ConsoleInput, ReadingAtATerminalEndsThePromptLineFirst) {
    for (bool terminals : {true, false}) {
        support::TestSystem console;
        console.inputTerminal = console.outputTerminal = terminals;
        console.input = "42\n";
        textio::Runtime fresh(console, support::throwRaisedError);
        textio::writeFreeFormText(fresh, consoleOutputUnit, {{"Prompt:", 7}});
        textio::Unit& in = textio::startInputStatement(fresh, consoleInputUnit);
        EXPECT_EQ(console.output, terminals ? "Prompt:\r\n" : "Prompt:");
        std::string line;
        for (unsigned char c = in.nextChar(fresh); c != '\n'; c = in.nextChar(fresh)) {
            line += static_cast<char>(c);
        }
        // A line typed at a terminal arrives with a CR before its LF, although the test supplied
        // 42 and an LF; redirected input gives its bytes as they stand.
        EXPECT_EQ(line, terminals ? "42\r" : "42");
        // The loop has consumed the LF. Putting it back lets endInputRecord end this record and
        // not look for the end of a further one.
        in.unreadChar();
        in.endInputRecord(fresh);  // the typed line end ended the console line
        textio::writeFreeFormText(fresh, consoleOutputUnit, {{" ", 1}});
        textio::closeAllUnits(fresh);
        EXPECT_EQ(console.output, "Prompt:\r\n \r\n") << "the same bytes either way";
    }
}

TEST_F(ConsoleInput, InputLimits) {
    struct Case {
        bool terminal;
        std::string input;
        int errorNumber;  // 0: the first line is delivered whole
    };
    const std::vector<Case> cases = {
        {true, std::string(130, '1') + "\n", 0},
        {true, std::string(131, '1') + "\n", 6407},
        {false, std::string(300, '1') + "\n", 0},
        {true, "12\x1a\n", 6501},
        // Ctrl-Z last on a line ends the data however the console is fed.
        {false, "12\x1a\r\n", 6501},
        {false, "\x1a\r\n", 6501},
        {false, "", 6501},
        {true, "", 6501},
    };
    for (const Case& c : cases) {
        support::TestSystem console;
        console.inputTerminal = console.outputTerminal = c.terminal;
        console.input = c.input;
        textio::Runtime fresh(console, support::throwRaisedError);
        textio::Unit& in = textio::startInputStatement(fresh, consoleInputUnit);
        // A line read through to its LF throws a RaisedError numbered 0, the number the table
        // gives for 130 typed characters and for 300 redirected ones. That marker has no file
        // name, so CON is checked for the other cases alone.
        auto raised = expectFailure([&] {
            while (in.nextChar(fresh) != '\n') {
            }
            throw support::RaisedError{'-', 0, textio::StatementKind::none, "", ""};
        });
        EXPECT_EQ(raised.errorNumber, c.errorNumber) << c.input.size() << " bytes";
        if (c.errorNumber != 0) {
            EXPECT_EQ(raised.fileName, "CON");
        }
    }
}

}  // namespace
