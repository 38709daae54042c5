/*
 * Enters a new directory on construction; on destruction returns to the previous one and deletes
 * it.
 */
#include "tests/support/temp_dir.h"

#include <filesystem>

namespace support {

TempDir::TempDir() {
    path_ = makeTemporaryDirectory("talvorin-");
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Left before the removal, because Windows does not delete a process's current directory.
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace support
