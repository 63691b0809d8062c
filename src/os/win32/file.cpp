/*
 * Opens, reads, writes and replaces files, with bare handles for the C calls and owners for files
 * that the library makes for itself. An existing file is rewritten in three steps:
 * replacement_file::beside() makes a new file in the target's folder, the caller fills and closes
 * it, and take_place() puts it where the target was. The closing matters, since the new file is
 * opened without sharing and could not be renamed while open.
 */
#include "os/file.hpp"

#include <windows.h>

#include <cstring>

namespace qm {
namespace {

// The public constants go to Windows without translation, so their values have to agree.
static_assert(QM_SEEK_START == FILE_BEGIN && QM_SEEK_CURRENT == FILE_CURRENT && QM_SEEK_END == FILE_END);
static_assert(QM_ACCESS_READ == GENERIC_READ && QM_ACCESS_WRITE == GENERIC_WRITE);

constexpr DWORD read_and_write = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD not_shared = 0;

HANDLE handle_of(QM_file file) { return reinterpret_cast<HANDLE>(file); }

/// Keeps the system from showing a box for an empty drive.
class without_error_boxes {
public:
    without_error_boxes() = default;
    without_error_boxes(const without_error_boxes&) = delete;
    ~without_error_boxes() { SetErrorMode(previous_); }

private:
    // Setting the mode returns the old one, which the destructor puts back because the mode holds
    // for the whole process.
    UINT previous_ = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
};

QM_file open_with(const char* name, DWORD access, DWORD sharing, DWORD disposition) {
    if (!name) return QM_NO_FILE;
    const without_error_boxes quiet;
    return reinterpret_cast<QM_file>(
        CreateFileA(name, access, sharing, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Opening for writing without sharing fails if the file is missing, read-only or in use. Devices
// and links are turned down as well: a rename over a link would replace the link and not the file
// it leads to.
bool can_overwrite(const char* name) {
    const owned_file file(open_with(name, read_and_write, not_shared, OPEN_EXISTING));
    return file && GetFileType(handle_of(file.get())) == FILE_TYPE_DISK &&
           !(GetFileAttributesA(name) & FILE_ATTRIBUTE_REPARSE_POINT);
}

/// A new, empty file in `folder`, named by the system. Its name has its room before the system makes the file: from
/// then on nothing may fail until someone owns the file, or it would stay behind.
std::optional<std::string> unique_file_in(const char* folder, const char* prefix) {
    std::string name(MAX_PATH, '\0');
    // The number 0 lets the system choose a free name and create the file under it.
    if (!GetTempFileNameA(folder, prefix, 0, name.data())) return std::nullopt;
    name.resize(std::strlen(name.c_str()));
    return name;
}

}  // namespace

QM_file QM_CALL OS_file_create(const char* name) { return open_with(name, read_and_write, not_shared, CREATE_ALWAYS); }

QM_file QM_CALL OS_file_open(const char* name, uint32_t access) {
    // Writing creates a missing file and keeps the contents of an existing one; reading alone
    // needs the file to exist.
    return open_with(name, access, FILE_SHARE_READ, access & GENERIC_WRITE ? OPEN_ALWAYS : OPEN_EXISTING);
}

int32_t QM_CALL OS_file_close(QM_file file) { return file != QM_NO_FILE && CloseHandle(handle_of(file)); }

int32_t QM_CALL OS_file_seek(QM_file file, int32_t offset, int32_t origin) {
    const DWORD position = SetFilePointer(handle_of(file), offset, nullptr, origin);
    // The failure value 0xFFFFFFFF and positions past 2,147,483,647 both exceed INT32_MAX and give
    // -1.
    return position <= INT32_MAX ? static_cast<int32_t>(position) : -1;
}

int32_t QM_CALL OS_file_read(QM_file file, void* data, int32_t count) {
    DWORD done = 0;
    if (count > 0) ReadFile(handle_of(file), data, count, &done, nullptr);
    // A failure shows only as a count smaller than the one asked for; at the end of the file the
    // count is 0.
    return static_cast<int32_t>(done);
}

int32_t QM_CALL OS_file_write(QM_file file, const void* data, int32_t count) {
    DWORD done = 0;
    if (count > 0) WriteFile(handle_of(file), data, count, &done, nullptr);
    return static_cast<int32_t>(done);
}

// Leaves the file position at the new end. A negative size already fails in the seek.
bool OS_file_truncate(QM_file file, int32_t size) {
    return OS_file_seek(file, size, QM_SEEK_START) >= 0 && SetEndOfFile(handle_of(file));
}

bool OS_file_exists(const char* name) {
    const without_error_boxes quiet;
    return name && GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES;
}

bool OS_file_remove(const char* name) { return name && DeleteFileA(name); }

std::optional<replacement_file> replacement_file::beside(const char* name) {
    if (!can_overwrite(name)) return std::nullopt;

    char target[MAX_PATH];
    char* base_name = nullptr;
    const DWORD length = GetFullPathNameA(name, MAX_PATH, target, &base_name);
    // A length of MAX_PATH or more means that the path did not fit; a null base name means that
    // the path ends in a separator and names a folder.
    if (length == 0 || length >= MAX_PATH || !base_name) return std::nullopt;

    std::string target_name = target;
    // In the target's own folder the new file is on the same volume, which ReplaceFile needs.
    std::optional<std::string> own_name = unique_file_in(std::string(target, base_name).c_str(), "qm");
    if (!own_name) return std::nullopt;
    owned_file file(OS_file_create(own_name->c_str()));
    if (file) return replacement_file(std::move(file), std::move(*own_name), std::move(target_name));
    // The system has already created the file under this name, so it would stay behind empty.
    OS_file_remove(own_name->c_str());
    return std::nullopt;
}

std::string OS_temp_folder() {
    char folder[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, folder);
    return length == 0 || length >= MAX_PATH ? std::string() : std::string(folder, length);
}

temporary_file::temporary_file(const char* prefix) {
    const std::string folder = OS_temp_folder();
    if (folder.empty()) {
        problem_ = failure::folder;
        return;
    }
    std::optional<std::string> own_name = unique_file_in(folder.c_str(), prefix);
    if (!own_name) {
        problem_ = failure::name;
        return;
    }
    name_ = std::move(*own_name);
    // The attribute asks the system to keep the contents in memory if it can, since the file is
    // short-lived.
    file_ = owned_file(reinterpret_cast<QM_file>(CreateFileA(name_.c_str(), read_and_write, not_shared, nullptr,
                                                             CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr)));
    if (!file_) problem_ = failure::file;
}

// ReplaceFile keeps the old file's permissions and dates, but not every file system has it.
bool replacement_file::take_place() const {
    return ReplaceFileA(target_.c_str(), name_.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) ||
           MoveFileExA(name_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace qm
