#pragma once

#include <string>
#include <string_view>

#include "support/images.hpp"

namespace qm::test {

/// A new, empty folder that is removed with all it holds. `folder / "page.tif"` names a file in it.
class temporary_folder {
public:
    temporary_folder();
    ~temporary_folder();
    temporary_folder(const temporary_folder&) = delete;
    temporary_folder& operator=(const temporary_folder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const;

    /// The names of what it holds, sorted.
    std::vector<std::string> names() const;

private:
    std::string path_;
};

/// Both throw when they fail.
byte_vector read_file(const std::string& name);
void write_file(const std::string& name, const byte_vector& contents);

bool file_exists(const std::string& name);

/// A file or folder of the source tree, by its path from the top: `source_path("fuzz/seeds")`.
std::string source_path(std::string_view relative);

inline byte_vector bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace qm::test
