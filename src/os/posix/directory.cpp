/*
 * Lists a folder's files, makes the levels of a path and compares files through POSIX calls.
 * Listing puts each entry through the name pattern first and asks the system for its type after
 * that.
 */
#include "os/directory.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "os/pattern.hpp"

namespace qm {
namespace {

constexpr mode_t everyone_may_enter = 0777;

struct folder_closer {
    void operator()(DIR* folder) const { closedir(folder); }
};

// stat follows symbolic links, so a link to an ordinary file counts and a dangling one does not.
bool is_ordinary_file(const std::string& path) {
    struct stat found{};
    return stat(path.c_str(), &found) == 0 && S_ISREG(found.st_mode);
}

}  // namespace

char OS_path_separator() { return '/'; }

std::optional<std::vector<std::string>> OS_folder_files(const std::string& folder, std::string_view pattern) {
    const std::unique_ptr<DIR, folder_closer> listing(opendir(folder.empty() ? "." : folder.c_str()));
    if (!listing) return std::nullopt;

    std::vector<std::string> names;
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + '/';
    while (const dirent* entry = readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (file_name_matches(name, pattern) && is_ordinary_file(prefix + entry->d_name)) names.emplace_back(name);
    }
    return names;
}

bool OS_folders_create(const std::string& path) {
    // The search starts at 1 so that a leading slash is not taken for an empty level: "/a/b" gives
    // "/a", then "/a/b".
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string level = path.substr(0, end);
        // A level that may not be touched can still be passed through, so the loop goes on to the
        // next.
        if (mkdir(level.c_str(), everyone_may_enter) != 0 && errno != EEXIST && errno != EACCES) return false;
        if (end == std::string::npos) return true;
    }
}

bool OS_same_file(const std::string& first, const std::string& second) {
    struct stat one{}, other{};
    return stat(first.c_str(), &one) == 0 && stat(second.c_str(), &other) == 0 && one.st_dev == other.st_dev &&
           one.st_ino == other.st_ino;
}

std::string OS_path_normal_case(std::string path) { return path; }

}  // namespace qm
