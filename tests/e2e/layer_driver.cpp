// A test fixture that drives the layer through a scripted sequence of
// statements, read from the file "script" in the current directory, one
// statement a line:
//   open U NAME | close U [STATUS] | write U [ITEM[|ITEM...]] | readline U
//   divide | overflow | invalid | underflow | stop | return
// readline takes one record from unit U and writes it to the console.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/native_system.h"
#include "textio/io_api.h"
#include "textio/run.h"

namespace {

volatile double zero = 0.0;
volatile double huge = 1e308;
volatile double tiny = 1e-308;
volatile double sink = 0.0;

void writeItems(textio::Runtime& run, int unit, const std::string& rest) {
    std::vector<std::string> items;
    if (!rest.empty()) {
        std::stringstream split(rest);
        std::string item;
        while (std::getline(split, item, '|')) items.push_back(item);
    }
    std::vector<textio::TextItem> list;
    for (const std::string& item : items) list.push_back({item.data(), item.size()});
    textio::writeFreeFormText(run, unit, list.data(), list.size());
}

void readLine(textio::Runtime& run, int unitNumber) {
    static char record[1 << 16];
    textio::Unit& unit = run.units().startInputStatement(unitNumber);
    std::string line = " got:";
    line.append(record, unit.readRecord(run, record, sizeof record));
    textio::Unit& out = run.units().startOutputStatement(textio::consoleOutputUnit);
    out.appendToRecord(run, line.data(), line.size());
    out.endOutputRecord(run);
}

// The whole script, read through the C library: a C++ library without
// file streams (WebAssembly's) runs the driver too.
std::string readScript() {
    std::string text;
    std::FILE* file = std::fopen("script", "rb");
    if (file == nullptr) return text;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
    std::fclose(file);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    static platform::NativeSystem system;
    static textio::Runtime run(system);
    run.setCommandLine(argc, argv);
    textio::startRun(run);

    std::stringstream script(readScript());
    std::string line;
    while (std::getline(script, line)) {
        std::stringstream words(line);
        std::string verb;
        words >> verb;
        int unit = 0;
        if (verb == "open" || verb == "close" || verb == "write" || verb == "readline") words >> unit;
        std::string rest;
        std::getline(words, rest);
        if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
        if (verb == "open") textio::openUnit(run, unit, rest.data(), rest.size());
        else if (verb == "close") textio::closeUnit(run, unit, rest.data(), rest.size());
        else if (verb == "write") writeItems(run, unit, rest);
        else if (verb == "readline") readLine(run, unit);
        else if (verb == "divide") sink = textio::checkedQuotient(1.0, zero);
        else if (verb == "overflow") sink = textio::checkedProduct(huge, 10.0);
        else if (verb == "invalid") sink = textio::checkedQuotient(zero, zero);
        else if (verb == "underflow") sink = textio::checkedProduct(tiny, tiny);
        else if (verb == "stop") textio::stopRun(run);
        else if (verb == "return") return 0;
    }
    return 0;
}
