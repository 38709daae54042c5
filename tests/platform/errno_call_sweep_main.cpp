// The sweep of every call of the errno family's table, as a program of its
// own for the WebAssembly build, whose tests run under Node.js without
// GoogleTest: each mismatch on a line of its own, then the count of cases;
// exit status 1 if any case did not give its failure.
#include <cstdio>

#include "tests/platform/errno_call_sweep.h"

int main() {
    const sweep::Result result = sweep::sweepEveryCall();
    for (const std::string& line : result.mismatches) std::printf("mismatch: %s\n", line.c_str());
    std::printf("%d cases, %zu mismatches\n", result.cases, result.mismatches.size());
    return result.mismatches.empty() ? 0 : 1;
}
