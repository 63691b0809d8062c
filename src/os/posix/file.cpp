/*
 * Carries out file access on POSIX descriptors and swaps finished files into place by renaming.
 * Reads and writes share one loop that goes on after short transfers. Replacement and temporary
 * files both start from a uniquely named new file, whose descriptor and name then pass to the
 * object that moves or removes it.
 */
#include "os/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace qm {
namespace {

static_assert(QM_SEEK_START == SEEK_SET && QM_SEEK_CURRENT == SEEK_CUR && QM_SEEK_END == SEEK_END);

constexpr mode_t everyone_reads_and_writes = 0666;

// A handle outside the range of int becomes -1, which the system refuses, instead of being cut to
// a number that may belong to another open file.
int descriptor_of(QM_file file) { return file >= 0 && file <= INT_MAX ? static_cast<int>(file) : -1; }

QM_file open_with(const char* name, int flags) {
    return name ? open(name, flags | O_CLOEXEC, everyone_reads_and_writes) : QM_NO_FILE;
}

/// Opens a new file named `stem` and six letters that the system picks, which it adds to `stem`.
int open_unique(std::string& stem) {
    constexpr size_t picked_letters = 6;
    stem.append(picked_letters, 'X');
    return mkostemp(stem.data(), O_CLOEXEC);
}

/// The system may move fewer bytes than asked without having met the end.
template <class Byte, class Move>
int32_t transfer(QM_file file, Byte* data, int32_t count, Move move) {
    int32_t done = 0;
    while (done < count) {
        const ssize_t moved = move(descriptor_of(file), data + done, count - done);
        // Zero means the end of the file when reading. An interrupted call is repeated; any other
        // error ends the loop, and the bytes moved so far are still reported.
        if (moved > 0) {
            done += static_cast<int32_t>(moved);
        } else if (moved == 0 || errno != EINTR) {
            break;
        }
    }
    return done;
}

}  // namespace

QM_file OS_file_create(const char* name) { return open_with(name, O_RDWR | O_CREAT | O_TRUNC); }

QM_file OS_file_open(const char* name, uint32_t access) {
    if (!(access & QM_ACCESS_WRITE)) return open_with(name, O_RDONLY);
    return open_with(name, O_CREAT | (access & QM_ACCESS_READ ? O_RDWR : O_WRONLY));
}

int32_t OS_file_close(QM_file file) { return close(descriptor_of(file)) == 0; }

int32_t OS_file_seek(QM_file file, int32_t offset, int32_t origin) {
    if (origin < QM_SEEK_START || origin > QM_SEEK_END) return -1;
    const off_t position = lseek(descriptor_of(file), offset, origin);
    // A failed lseek gives -1, which passes this test and is returned as it is.
    return position <= INT32_MAX ? static_cast<int32_t>(position) : -1;
}

int32_t OS_file_read(QM_file file, void* data, int32_t count) {
    return transfer(file, static_cast<char*>(data), count, read);
}

int32_t OS_file_write(QM_file file, const void* data, int32_t count) {
    return transfer(file, static_cast<const char*>(data), count, write);
}

bool OS_file_truncate(QM_file file, int32_t size) {
    // Seeking first means that a refused position, such as a negative size, leaves the file uncut.
    return OS_file_seek(file, size, QM_SEEK_START) >= 0 && ftruncate(descriptor_of(file), size) == 0;
}

bool OS_file_exists(const char* name) { return name && access(name, F_OK) == 0; }

bool OS_file_remove(const char* name) { return name && unlink(name) == 0; }

std::optional<replacement_file> replacement_file::beside(const char* name) {
    // A symbolic link stays; the file that it names is replaced.
    char resolved[PATH_MAX];
    struct stat existing{};
    if (!name || !realpath(name, resolved) || stat(resolved, &existing) != 0) return std::nullopt;
    if (!S_ISREG(existing.st_mode) || access(resolved, W_OK) != 0) return std::nullopt;

    std::string target = resolved;
    // The new file shares the target's folder because rename cannot cross file systems: "/a/b.txt"
    // gives "/a/.qm" plus six letters.
    std::string own_name = target.substr(0, target.rfind('/')) + "/.qm";
    const int descriptor = open_unique(own_name);
    if (descriptor < 0) return std::nullopt;

    // Only a privileged process can give a file away, and not every file system keeps modes.
    [[maybe_unused]] const int is_foreign = fchown(descriptor, existing.st_uid, existing.st_gid);
    // mkostemp makes a file for its owner alone, so the old permissions are copied over.
    fchmod(descriptor, existing.st_mode & ACCESSPERMS);
    return replacement_file(owned_file(descriptor), std::move(own_name), std::move(target));
}

std::string OS_temp_folder() {
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

temporary_file::temporary_file(const char* prefix) {
    std::string own_name = OS_temp_folder() + '/' + prefix;
    const int descriptor = open_unique(own_name);
    if (descriptor < 0) {
        problem_ = failure::file;
        return;
    }
    file_ = owned_file(descriptor);
    // Set after success alone, so that the destructor removes no file that was not made here.
    name_ = std::move(own_name);
}

bool replacement_file::take_place() const { return std::rename(name_.c_str(), target_.c_str()) == 0; }

}  // namespace qm
