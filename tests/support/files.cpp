/*
 * Gives tests files to work with: a folder of their own that lives as long as its object, reading
 * and writing of whole files, and paths into the source tree. Failed reads and writes throw, while
 * a failed removal of the folder is ignored.
 */
#include "support/files.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

namespace qm::test {

namespace fs = std::filesystem;

temporary_folder::temporary_folder() {
    std::random_device random;
    // create_directory returns false when the name is taken, so another number is drawn. Other
    // failures throw and end the loop.
    do {
        path_ = (fs::temp_directory_path() / ("quillmark-" + std::to_string(random()))).string();
    } while (!fs::create_directory(path_));
}

temporary_folder::~temporary_folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string temporary_folder::operator/(std::string_view name) const { return (fs::path(path_) / name).string(); }

std::vector<std::string> temporary_folder::names() const {
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(path_))
        found.push_back(entry.path().filename().string());
    std::ranges::sort(found);
    return found;
}

byte_vector read_file(const std::string& name) {
    byte_vector contents(fs::file_size(name));
    std::ifstream file(name, std::ios::binary);
    // Switching exceptions on also throws for a failure that has already happened, so this catches
    // a file that did not open.
    file.exceptions(std::ios::failbit);
    file.read(reinterpret_cast<char*>(contents.data()), std::ssize(contents));
    return contents;
}

void write_file(const std::string& name, const byte_vector& contents) {
    std::ofstream file(name, std::ios::binary);
    file.exceptions(std::ios::failbit | std::ios::badbit);
    file.write(reinterpret_cast<const char*>(contents.data()), std::ssize(contents));
}

bool file_exists(const std::string& name) { return fs::exists(name); }

std::string source_path(std::string_view relative) { return (fs::path(SOURCE_FOLDER) / relative).string(); }

}  // namespace qm::test
