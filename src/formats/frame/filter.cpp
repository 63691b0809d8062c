#include "formats/frame/filter.hpp"

namespace qm {

Status filter_frame::patch(int64_t offset, const_bytes data, int32_t error) const {
    // A file that has grown past 2 GB has no position to come back to, and no size to put into a field.
    const int32_t end = IO_tell(io);
    if (end < 0 || IO_seek(io, entry + offset) < 0) return fail(error, 0, data.size());
    const Status written = write_exactly(io, data, error);
    IO_seek(io, end);
    return written;
}

int32_t QM_CALL filter_page_count_one(IO_descriptor* /*io*/, void* /*options*/, int32_t* count, void** /*context*/) {
    *count = 1;
    return QM_SUCCESS;
}

}  // namespace qm
