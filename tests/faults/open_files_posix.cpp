/*
 * Lists /proc/self/fd, where Linux shows an entry per open descriptor; the listing's own
 * descriptor is among them, so a difference between two counts tells more than one count.
 */
#include <filesystem>
#include <string>

#include "faults/open_files.hpp"

namespace qm::test {

size_t open_file_count() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

std::string open_files_shown() {
    std::string shown;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ignored;
        shown += " " + std::filesystem::read_symlink(entry.path(), ignored).string();
    }
    return shown;
}

}  // namespace qm::test
