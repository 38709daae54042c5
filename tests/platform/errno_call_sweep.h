// Every call of the errno family's table failed with every error that the
// side's mapping names, each on the path where the side makes that call,
// against the failure the layer must be given.  Run by a GoogleTest case
// natively and by a program of its own under Node.js for WASI; both work in
// the current directory, which they give to the sweep empty.
#pragma once

#include <string>
#include <vector>

namespace sweep {

struct Result {
    int cases = 0;
    std::vector<std::string> mismatches;  // one line each: call, error, what came, what was due
};

Result sweepEveryCall();

}  // namespace sweep
