// Files by name and by handle. A handle is a HANDLE on Windows and a file descriptor elsewhere. Nothing here pushes an
// error.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "quillmark/io.h"

namespace qm {

/// @name The default file functions of a stream
/// @{
/// Creates or truncates a file for reading and writing. QM_NO_FILE on failure.
QM_file QM_CALL OS_file_create(const char* name);

/// With QM_ACCESS_WRITE a missing file is created. QM_NO_FILE on failure.
QM_file QM_CALL OS_file_open(const char* name, uint32_t access);

/// Non-zero on success.
int32_t QM_CALL OS_file_close(QM_file file);

/// The new position, or -1.
int32_t QM_CALL OS_file_seek(QM_file file, int32_t offset, int32_t origin);

/// The number of bytes transferred.
int32_t QM_CALL OS_file_read(QM_file file, void* data, int32_t count);
int32_t QM_CALL OS_file_write(QM_file file, const void* data, int32_t count);
/// @}

/// Cuts the file to `size` bytes and leaves its position at the new end.
bool OS_file_truncate(QM_file file, int32_t size);

bool OS_file_exists(const char* name);

/// The system's folder for temporary files as the system gives it, or empty when it gives none.
std::string OS_temp_folder();
bool OS_file_remove(const char* name);

/// Closes its handle.
class owned_file {
public:
    explicit owned_file(QM_file handle = QM_NO_FILE) : handle_(handle) {}
    owned_file(owned_file&& other) noexcept : handle_(std::exchange(other.handle_, QM_NO_FILE)) {}
    owned_file& operator=(owned_file other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    ~owned_file() { close(); }

    explicit operator bool() const { return handle_ != QM_NO_FILE; }
    QM_file get() const { return handle_; }

    /// False when the system reports that data were lost.
    bool close() { return !*this || OS_file_close(std::exchange(handle_, QM_NO_FILE)) != 0; }

private:
    QM_file handle_;
};

/// A new file beside an existing one, which takes that file's place on commit() and is removed otherwise.
class replacement_file {
public:
    /// Nothing unless `name` is an ordinary file that may be overwritten, in a folder that takes a new file.
    static std::optional<replacement_file> beside(const char* name);

    replacement_file(replacement_file&&) = default;
    ~replacement_file() {
        if (!file_) return;
        file_.close();
        OS_file_remove(name_.c_str());
    }

    QM_file get() const { return file_.get(); }

    /// On failure the existing file is as it was.
    bool commit() {
        if (file_.close() && take_place()) return true;

        // Windows can fail halfway, with the old file gone. The new one is then the only copy.
        if (OS_file_exists(target_.c_str())) OS_file_remove(name_.c_str());
        return false;
    }

private:
    replacement_file(owned_file file, std::string name, std::string target)
        : file_(std::move(file)), name_(std::move(name)), target_(std::move(target)) {}

    bool take_place() const;

    owned_file file_;
    std::string name_;
    std::string target_;
};

/// How writing a whole file by name ended.
enum class whole_write { done, not_created, not_written };

/// Makes the named file hold `contents` alone. Where a file can be made beside an existing one, the existing file stays
/// as it was until the new one is whole; elsewhere the file is emptied and written over.
inline whole_write OS_file_write_whole(const char* name, std::span<const uint8_t> contents) {
    const auto write = [&](QM_file file) {
        const auto size = static_cast<int32_t>(contents.size());
        return size == 0 || OS_file_write(file, contents.data(), size) == size;
    };
    if (auto replacement = replacement_file::beside(name)) {
        return write(replacement->get()) && replacement->commit() ? whole_write::done : whole_write::not_written;
    }
    owned_file file(OS_file_create(name));
    if (!file) return whole_write::not_created;
    return write(file.get()) && file.close() ? whole_write::done : whole_write::not_written;
}

/// A new file of its own in the system's folder for temporary files. It is removed with this.
class temporary_file {
public:
    /// The step at which making one failed.
    enum class failure { none, folder, name, file };

    /// The system may use only the first letters of the prefix.
    explicit temporary_file(const char* prefix);
    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;
    ~temporary_file() {
        file_.close();
        if (!name_.empty()) OS_file_remove(name_.c_str());
    }

    failure problem() const { return problem_; }
    QM_file get() const { return file_.get(); }
    const std::string& name() const { return name_; }

    /// Keeps the file, for opening by name. False when the system reports that data were lost.
    bool close() { return file_.close(); }

private:
    owned_file file_;
    std::string name_;
    failure problem_ = failure::none;
};

}  // namespace qm
