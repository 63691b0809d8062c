// Folders: the files in one that match a pattern, and making every level of a path. Nothing here pushes an error.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

/// What stands between the levels of a path: "\" on Windows, "/" elsewhere.
char OS_path_separator();

/// The names of the ordinary files in `folder` (directories left out) that match `pattern`, in which "*" stands for any
/// run of characters and "?" for any one, letters of either case being alike. Nothing when the folder cannot be read.
std::optional<std::vector<std::string>> OS_folder_files(const std::string& folder, std::string_view pattern);

/// Creates each missing level of `path`. False when a level could not be made for another reason than that it exists
/// or may not be touched; a path on Windows must then begin with its drive.
bool OS_folders_create(const std::string& path);

/// Whether both paths name one existing file, however each is spelt.
bool OS_same_file(const std::string& first, const std::string& second);

/// The form in which the system's listings are compared: lower case where file names ignore case (Windows), else as
/// given.
std::string OS_path_normal_case(std::string path);

}  // namespace qm
