/*
 * Byte-exact file access and collision-free directories for the tests, on the standard library's
 * streams and filesystem calls.
 */
#include "tests/support/files.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace support {

// A random name: process ids repeat (under Wine often), so a name derived
// from one would not do.
std::string makeTemporaryDirectory(const std::string& prefix) {
    std::random_device seed;
    std::mt19937_64 random(static_cast<std::uint64_t>(seed()) << 32 | seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = base / (prefix + std::to_string(random()));
        // False means a directory of that name already exists, so another number is drawn and two
        // tests never share one; other errors usually throw at once.
        if (std::filesystem::create_directory(candidate)) return candidate.string();
    }
    throw std::runtime_error("no new temporary directory");
}

std::string readFile(const std::string& path) {
    // Binary mode keeps CR LF as two bytes; text mode on Windows would drop the CR and hide wrong
    // record ends.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace support
