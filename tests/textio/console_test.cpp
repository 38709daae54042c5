// Console input: terminal reads, the prompt's line end, the limits of a typed line.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/layer_fixture.h"

namespace {

using support::expectFailure;
using textio::consoleInputUnit;
using textio::consoleOutputUnit;

using ConsoleInput = support::LayerFixture;

TEST_F(ConsoleInput, ReadingAtATerminalEndsThePromptLineFirst) {
    for (bool terminals : {true, false}) {
        support::TestSystem console;
        console.inputTerminal = console.outputTerminal = terminals;
        console.input = "42\n";
        textio::Runtime fresh(console, support::throwRaisedError);
        textio::writeFreeFormText(fresh, consoleOutputUnit, {{"Prompt:", 7}});
        textio::Unit& in = fresh.units().startInputStatement(consoleInputUnit);
        EXPECT_EQ(console.output, terminals ? "Prompt:\r\n" : "Prompt:");
        std::string line;
        for (unsigned char c = in.nextChar(fresh); c != '\n'; c = in.nextChar(fresh)) {
            line += static_cast<char>(c);
        }
        EXPECT_EQ(line, terminals ? "42\r" : "42");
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
        textio::Unit& in = fresh.units().startInputStatement(consoleInputUnit);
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

// The bytes the console input unit gives until its data end (which must
// come, with 6501 on "CON"; redirected, they stay ended).
std::string readToTheEnd(support::TestSystem& console) {
    textio::Runtime fresh(console, support::throwRaisedError);
    textio::Unit& in = fresh.units().startInputStatement(consoleInputUnit);
    std::string delivered;
    auto raised = expectFailure([&] {
        for (;;) delivered += static_cast<char>(in.nextChar(fresh));
    });
    EXPECT_EQ(raised.errorNumber, 6501);
    EXPECT_EQ(raised.fileName, "CON");
    if (!console.inputTerminal) {
        EXPECT_EQ(expectFailure([&] { in.nextChar(fresh); }).errorNumber, 6501) << "the data stay ended";
    }
    return delivered;
}

// A line whose third byte from its end is Ctrl-Z, and which fits the
// console window, ends the data where it begins: the lines before it are
// read, nothing after it.  Redirected, a read may hold several lines or a
// part of one: the outcome is the same in one read, in two split at every
// byte, and a byte a read.
TEST_F(ConsoleInput, ACtrlZLineEndsRedirectedDataHoweverTheReadsSplitIt) {
    const std::string justFits = std::string(129, '5') + "\x1a\r\n";  // 132 bytes
    const std::string tooLong = std::string(130, '5') + "\x1a\r\n";   // 133 bytes
    const std::string longer = std::string(300, '5') + "\x1a\r\n";
    struct Case {
        std::string input;
        std::string delivered;
    };
    const std::vector<Case> cases = {
        {"1500\r\n\x1a\r\n9\r\n", "1500\r\n"},
        {"\x1a\r\n1500\r\n", ""},
        {"1\r\n2\r\n12\x1a\r\n3\r\n", "1\r\n2\r\n"},
        {"1\r\n" + justFits + "3\r\n", "1\r\n"},
        // No Ctrl-Z line: a line feed alone after it, a line longer than the
        // window (passed on as it comes), then a short one that is.
        {"\x1a\n1\r\n", "\x1a\n1\r\n"},
        {"1\r\n" + tooLong + "3\r\n", "1\r\n" + tooLong + "3\r\n"},
        {longer + "\x1a\r\n3\r\n", longer},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<std::size_t>> splits = {{}, std::vector<std::size_t>(c.input.size(), 1)};
        for (std::size_t at = 1; at < c.input.size(); ++at) splits.push_back({at});
        for (const std::vector<std::size_t>& reads : splits) {
            support::TestSystem console;
            console.input = c.input;
            console.inputReads = reads;
            EXPECT_EQ(readToTheEnd(console), c.delivered)
                << c.input.size() << " bytes, reads " << (reads.empty() ? 0 : reads.front()) << " of "
                << reads.size();
        }
    }
}

// At a terminal each read is one typed line, as it always was.
TEST_F(ConsoleInput, ACtrlZTypedLastOnALineEndsTheData) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1500\n\x1a\n9\n", "1500\r\n"},
        {"1\n12\x1a\n", "1\r\n"},
        {"\x1a\r\n1500\n", ""},
    };
    for (const auto& [typed, delivered] : cases) {
        support::TestSystem console;
        console.inputTerminal = console.outputTerminal = true;
        console.input = typed;
        EXPECT_EQ(readToTheEnd(console), delivered) << typed.size() << " bytes";
    }
}

}  // namespace
