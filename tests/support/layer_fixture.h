// A unit-layer fixture for tests: a test platform whose standard streams are
// in memory, real files in a temporary directory that is the current
// directory, and statements in a line each.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/test_system.h"
#include "textio/io_api.h"
#include "textio/run.h"

namespace support {

struct LayerFixture : ::testing::Test {
    support::TempDir dir;
    support::TestSystem system;
    textio::Runtime run{system, support::throwRaisedError};

    void open(int unit, const std::string& name) { textio::openUnit(run, unit, name.data(), name.size()); }
    void close(int unit, const std::string& status = "") {
        textio::closeUnit(run, unit, status.data(), status.size());
    }
    void write(int unit, std::vector<std::string> items) {
        std::vector<textio::TextItem> list;
        for (const std::string& item : items) list.push_back({item.data(), item.size()});
        textio::writeFreeFormText(run, unit, list.data(), list.size());
    }
    // Every byte the unit delivers until the data end.
    std::string drain(int unit) {
        textio::Unit& u = run.units().startInputStatement(unit);
        std::string bytes;
        try {
            for (;;) bytes += static_cast<char>(u.nextChar(run));
        } catch (const support::RaisedError& raised) {
            EXPECT_EQ(raised.errorNumber, 6501);
        }
        return bytes;
    }
};

}  // namespace support
