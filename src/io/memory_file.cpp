/*
 * Serves a descriptor's stream from a growing buffer in memory. The constructor puts the object's
 * own address into its descriptor as the file and installs three static functions, which turn that
 * address back into the object. They share one position for reading and writing. The object must
 * therefore stay where it is while its descriptor or a copy is in use.
 */
#include "io/memory_file.hpp"

#include "core/arithmetic.hpp"

namespace qm {
namespace {

memory_file& file_behind(QM_file file) { return *reinterpret_cast<memory_file*>(file); }

}  // namespace

memory_file::memory_file(const IO_descriptor& like) : io(like) {
    IO_use_file(io, reinterpret_cast<QM_file>(this));
    io.read = read;
    io.write = write;
    io.seek = seek;
}

int32_t QM_CALL memory_file::read(QM_file file, void* data, int32_t count) {
    memory_file& self = file_behind(file);
    // The remainder is negative after a seek beyond the end, and then nothing is read.
    count = std::min(count, self.size_ - self.position_);
    if (count <= 0) return 0;
    std::memcpy(data, &self.storage_[self.position_], count);
    self.position_ += count;
    return count;
}

int32_t QM_CALL memory_file::write(QM_file file, const void* data, int32_t count) {
    memory_file& self = file_behind(file);
    // Added in 64 bits, so that a sum above INT32_MAX is seen and refused instead of overflowing.
    const int64_t end = int64_t{self.position_} + count;
    if (count <= 0 || end > INT32_MAX) return 0;

    const int64_t room = std::ssize(self.storage_);
    // Growing by at least half keeps many small writes from resizing each time: at 1000 bytes, a
    // write that ends at 1001 makes room for 1500.
    if (end > room && self.storage_.resize(std::max<int64_t>(end, saturated<int32_t>(room + room / 2))).failed())
        return 0;
    std::memcpy(&self.storage_[self.position_], data, count);
    self.position_ += count;
    self.size_ = std::max(self.size_, self.position_);
    return count;
}

int32_t QM_CALL memory_file::seek(QM_file file, int32_t offset, int32_t origin) {
    memory_file& self = file_behind(file);
    // An origin that is neither end nor current counts as the start. Positions beyond the end are
    // allowed.
    const int64_t start = origin == QM_SEEK_END ? self.size_ : origin == QM_SEEK_CURRENT ? self.position_ : 0;
    if (start + offset < 0 || start + offset > INT32_MAX) return -1;
    return self.position_ = static_cast<int32_t>(start + offset);
}

}  // namespace qm
