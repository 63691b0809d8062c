#include "pipeline/target_file.hpp"

#include <ranges>
#include <vector>

#include "core/buffer.hpp"
#include "core/frame.hpp"
#include "os/file.hpp"

namespace qm {
namespace {

/// While it lives, it keeps the old bytes of an open file that are written over through the descriptor.
class undo_journal {
public:
    explicit undo_journal(IO_descriptor& io)
        : io_(io),
          file_(io.stream),
          old_size_(OS_file_seek(file_, 0, QM_SEEK_END)),
          write_(std::exchange(io.write, write_with_journal)),
          outer_(std::exchange(innermost, this)) {
        OS_file_seek(file_, 0, QM_SEEK_START);
    }
    undo_journal(const undo_journal&) = delete;
    undo_journal& operator=(const undo_journal&) = delete;
    ~undo_journal() {
        io_.write = write_;
        innermost = outer_;
    }

    void undo() const {
        if (old_size_ < 0 || io_.stream != file_) return;
        OS_file_truncate(file_, old_size_);
        for (const auto& [position, old_bytes] : std::views::reverse(entries_)) {
            OS_file_seek(file_, position, QM_SEEK_START);
            OS_file_write(file_, old_bytes.data(), static_cast<int32_t>(old_bytes.size()));
        }
    }

private:
    struct overwritten {
        int32_t position;
        buffer<uint8_t> old_bytes;
    };

    // A file function gets no context, so it finds its journal by the thread.
    static inline thread_local undo_journal* innermost = nullptr;

    static int32_t QM_CALL write_with_journal(QM_file file, const void* data, int32_t count) {
        undo_journal& journal = *innermost;
        if (file == journal.file_ && guarded([&] { return journal.keep(count); }).failed()) return 0;
        return journal.write_(file, data, count);
    }

    Status keep(int32_t count) {
        const int32_t position = OS_file_seek(file_, 0, QM_SEEK_CURRENT);
        if (position < 0 || position >= old_size_) return {};

        count = std::min(count, old_size_ - position);
        auto old_bytes = QM_TRY(buffer<uint8_t>::create(count));
        const int32_t read = OS_file_read(file_, old_bytes.data(), count);
        OS_file_seek(file_, position, QM_SEEK_START);
        if (read < count) return fail(QM_ERR_FILE_READ, count, read);
        entries_.push_back({position, std::move(old_bytes)});
        return {};
    }

    IO_descriptor& io_;
    QM_file file_;
    int32_t old_size_;
    QM_file_write_callback write_;
    undo_journal* outer_;
    std::vector<overwritten> entries_;
};

/// A file that a failed work made stays as far as the work got, for the caller to look at or remove: removing it by
/// name here could remove a file that someone else made under that name meanwhile.
Status work_on(IO_descriptor& io, const char* name, QM_file file, if_unwritable fallback, const file_work& work) {
    if (file == QM_NO_FILE && fallback == if_unwritable::open_for_reading) file = io.open(name, QM_ACCESS_READ);
    if (file == QM_NO_FILE) return fail(QM_ERR_OPEN_FAILURE);
    io.file_name = name;
    IO_use_file(io, file);

    const Status status = guarded(work);
    io.close(io.stream);
    return status;
}

}  // namespace

Status replace_file(IO_descriptor& io, const char* name, if_unwritable fallback, const file_work& write) {
    std::optional<replacement_file> replacement = replacement_file::beside(name);
    if (!replacement) return overwrite_file(io, name, fallback, write);

    io.file_name = name;
    IO_use_file(io, replacement->get());
    QM_TRY(write());
    return replacement->commit() ? Status() : fail(QM_ERR_SAVE_FAILURE);
}

Status overwrite_file(IO_descriptor& io, const char* name, if_unwritable fallback, const file_work& write) {
    return work_on(io, name, io.create(name), fallback, write);
}

Status edit_file(IO_descriptor& io, const char* name, if_unwritable fallback, const file_work& edit) {
    const bool is_new = !OS_file_exists(name);
    // Made before the file is opened: making it may run out of memory, which would leave the file open.
    const file_work journaled = [&] {
        if (is_new) return edit();
        undo_journal journal(io);
        const Status status = guarded(edit);
        if (status.failed()) journal.undo();
        return status;
    };
    return work_on(io, name, io.open(name, QM_ACCESS_READ | QM_ACCESS_WRITE), fallback, journaled);
}

}  // namespace qm
