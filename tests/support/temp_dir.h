// A temporary directory that is the current directory while it lives.
#pragma once

#include <string>

namespace support {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

std::string readFile(const std::string& name);
void writeFile(const std::string& name, const std::string& bytes);
bool fileExists(const std::string& name);

}  // namespace support
