/*
 * Lists, creates and compares files and folders by their Windows paths. Listing and creating work
 * on the text of a path, while the comparison opens both files and asks the system who they are,
 * so that two spellings of one file still match.
 */
#include "os/directory.hpp"

#include <windows.h>

#include <array>
#include <memory>
#include <optional>

#include "os/pattern.hpp"

namespace qm {
namespace {

constexpr char separator = '\\';

struct search_closer {
    void operator()(HANDLE search) const { FindClose(search); }
};

bool names_drive(const std::string& path) {
    constexpr char drive_mark = ':';
    return path.size() >= 2 && path_letter_folded(path[0]) >= 'a' && path_letter_folded(path[0]) <= 'z' &&
           path[1] == drive_mark;
}

/// The volume and the number that the system gives a file, which no other file on the volume has.
std::optional<std::array<DWORD, 3>> identity_of(const std::string& path) {
    constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // Opening without access rights is enough to ask for the identity, and works on files whose
    // contents may not be read.
    constexpr DWORD no_access = 0;
    const HANDLE file =
        CreateFileA(path.c_str(), no_access, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION found{};
    const bool known = GetFileInformationByHandle(file, &found) != 0;
    CloseHandle(file);
    if (!known) return std::nullopt;
    return std::array{found.dwVolumeSerialNumber, found.nFileIndexHigh, found.nFileIndexLow};
}

}  // namespace

char OS_path_separator() { return separator; }

std::optional<std::vector<std::string>> OS_folder_files(const std::string& folder, std::string_view pattern) {
    std::string search = folder;
    // "C:\in" and "*.bmp" become "C:\in\*.bmp"; an empty folder gets no separator, so the search
    // stays in the current directory.
    if (!search.empty() && search.back() != separator) search += separator;
    search += pattern;

    WIN32_FIND_DATAA found{};
    const HANDLE first = FindFirstFileA(search.c_str(), &found);
    if (first == INVALID_HANDLE_VALUE) {
        const DWORD reason = GetLastError();
        // A folder without a match is an empty list; other failures, such as a missing folder,
        // give no list at all.
        if (reason == ERROR_FILE_NOT_FOUND || reason == ERROR_NO_MORE_FILES) return std::vector<std::string>{};
        return std::nullopt;
    }
    // Closes the search even if adding a name throws.
    const std::unique_ptr<void, search_closer> owner(first);
    std::vector<std::string> names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(found.cFileName);
    } while (FindNextFileA(first, &found));
    return names;
}

bool OS_folders_create(const std::string& path) {
    if (!names_drive(path)) return false;
    // Creates the levels from the top down. For "C:\a\b" the levels are "C:", which is skipped for
    // its two characters, then "C:\a" and "C:\a\b"; in the last pass end is npos and substr takes
    // the whole path.
    for (size_t end = path.find(separator);; end = path.find(separator, end + 1)) {
        const std::string level = path.substr(0, end);
        if (level.size() > 2 && !CreateDirectoryA(level.c_str(), nullptr)) {
            const DWORD reason = GetLastError();
            // A level that exists may also answer with a denied access, as the root of a drive
            // can, so the walk goes on.
            if (reason != ERROR_ALREADY_EXISTS && reason != ERROR_ACCESS_DENIED) return false;
        }
        if (end == std::string::npos) return true;
    }
}

bool OS_same_file(const std::string& first, const std::string& second) {
    const auto one = identity_of(first);
    // A file that cannot be identified equals nothing, not even another such file.
    return one && one == identity_of(second);
}

std::string OS_path_normal_case(std::string path) {
    for (char& letter : path) letter = path_letter_folded(letter);
    return path;
}

}  // namespace qm
