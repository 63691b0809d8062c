/*
 * Turns each of the three kinds of load source into a descriptor whose stream stands where the
 * file begins. The constructor opens a name, moves a caller's handle or wraps memory. The
 * destructor closes only what was opened by name, and seeks a caller's handle back to the position
 * noted, if there is one.
 */
#include "pipeline/source.hpp"

namespace qm {
namespace {

/// An offset that leads nowhere must not find the file that happens to lie at the position.
void move_by(IO_descriptor& io, int32_t offset) {
    if (IO_seek(io, offset, QM_SEEK_CURRENT) < 0 && offset != 0) IO_seek(io, 0, QM_SEEK_END);
}

}  // namespace

source_stream::source_stream(const load_source& source, leaving position) {
    if (const auto* named = std::get_if<named_file>(&source)) {
        is_named_ = true;
        io.file_name = named->name;
        IO_use_file(io, io.open(named->name, QM_ACCESS_READ));
        if (is_open() && named->offset != 0) move_by(io, named->offset);
    } else if (const auto* file = std::get_if<file_at>(&source)) {
        IO_use_file(io, file->handle);
        // Read before the move for as_found and after it for at_file_start. With after_data it
        // stays -1, so the destructor leaves the handle where reading ended.
        if (position == leaving::as_found) final_position_ = IO_tell(io);
        move_by(io, file->offset);
        if (position == leaving::at_file_start) final_position_ = IO_tell(io);
    } else {
        IO_read_from_memory(io, std::get<const_bytes>(source));
    }
}

source_stream::~source_stream() {
    if (is_named_ && is_open()) io.close(io.stream);
    if (final_position_ >= 0) IO_seek(io, final_position_);
}

Status source_stream::require_open() const {
    return is_open() ? Status() : fail(io.file_name ? QM_ERR_FILE_OPEN : QM_ERR_POINTER);
}

}  // namespace qm
