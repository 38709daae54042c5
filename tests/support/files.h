// Files and temporary directories for the tests, in-process and end to end.
#pragma once

#include <string>

namespace support {

// A new empty directory under the system's temporary directory, named
// `prefix` and a random number.
std::string makeTemporaryDirectory(const std::string& prefix);

// The whole file as bytes; empty when it cannot be read.
std::string readFile(const std::string& path);
// Makes the file hold exactly `bytes`.
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

}  // namespace support
