// Loads that hand the header and the rows to the caller's callbacks.
#include "pipeline/load.hpp"
#include "quillmark/load.h"

namespace qm {
namespace {

/// Stands between a reader and the caller, who sees only packed rows.
class caller_bridge {
public:
    caller_bridge(QM_row_set_callback row_callback, QM_header_set_callback header_callback, void* user)
        : row_callback_(row_callback), header_callback_(header_callback), user_(user) {}

    // `io` keeps a bare pointer to this bridge, so the bridge must neither move nor die while the
    // reader runs. Both contexts are the same pointer, because both static functions cast theirs
    // back to caller_bridge.
    void install(IO_descriptor& io) {
        io.DIB_create = load_CB_bridge_DIB_create;
        io.row_set = load_CB_bridge_raster_set;
        io.DIB_create_context = io.row_set_context = this;
        io.attribute_set = nullptr;
        refuse_planes(io);
    }

private:
    // The reader knows only a plain function and a context, so the object arrives as `bridge` and
    // the Status leaves as a code.
    static int32_t QM_CALL load_CB_bridge_DIB_create(void* bridge, const bitmap_header* header,
                                                     const palette_entry* palette) {
        return guarded([&] { return static_cast<caller_bridge*>(bridge)->pass_header(*header, palette); }).code();
    }

    static int32_t QM_CALL load_CB_bridge_raster_set(void* bridge, const uint8_t* row, int32_t y, uint32_t size) {
        return guarded([&] { return static_cast<caller_bridge*>(bridge)->pass_row({row, size}, y); }).code();
    }

    // The header is taken by value, so the change of storage below stays hidden from the reader.
    Status pass_header(bitmap_header header, const palette_entry* palette) {
        QM_TRY(require(header_callback_));
        // A width left from an earlier header would make pass_row() expand plain rows as if they
        // were run records.
        record_width_.reset();
        if (header.storage == QM_STORAGE_RUNS) {
            record_width_ = header.width;
            // The caller is told of plain storage because pass_row() expands each record to bits
            // before handing it on.
            header.storage = QM_STORAGE_PLAIN;
        }
        return Status::from_code(header_callback_(user_, &header, palette));
    }

    // The caller gets a copy, since the row may lie in the very memory that is being loaded from.
    Status pass_row(const_bytes row, int32_t y) {
        QM_TRY(require(row_callback_));
        // For a run record the size passed on is that of the expanded row at 1 bit per pixel, not
        // that of the record.
        const uint64_t size = record_width_ ? row_stride(*record_width_, 1) : row.size();
        // The buffer grows but does not shrink, so it may be longer than the row. The caller has
        // to go by the size it is given, and the next row overwrites the contents.
        if (row_.size() < size) QM_TRY(row_.resize(static_cast<int64_t>(size)));
        if (record_width_) {
            runs_row_to_bits(QM_TRY(delivered_record(row, *record_width_)), row_);
        } else {
            std::ranges::copy(row, row_.begin());
        }
        // What the callback returns travels back to the reader as the result of row_set.
        return Status::from_code(row_callback_(user_, row_.data(), y, static_cast<uint32_t>(size)));
    }

    QM_row_set_callback row_callback_;
    QM_header_set_callback header_callback_;
    void* user_;
    std::optional<int32_t> record_width_;  // when the reader delivers run records
    buffer<uint8_t> row_;
};

Status read_to_caller(const load_source& source, const page_selection& selection, caller_bridge& bridge) {
    source_stream stream(source, leaving::as_found);
    // The callbacks have to be in place before read_detected() starts, as the reader delivers
    // through them.
    bridge.install(stream.io);
    return read_detected(stream, selection);
}

// The bridge is a parameter by value and goes on by reference, so the address stored by install()
// stays good until the reading is over.
int32_t load_to_caller(const load_source& source, const page_selection& selection, caller_bridge bridge) {
    return framed([&] { return read_to_caller(source, selection, bridge); });
}

}  // namespace

QM_API int32_t QM_CALL QM_load_FD_CB(QM_file file, int32_t offset, int32_t page, int32_t tile,
                                     QM_row_set_callback row_callback, QM_header_set_callback header_callback,
                                     void* user) {
    return load_to_caller(file_at{file, offset}, {page, tile}, {row_callback, header_callback, user});
}

QM_API int32_t QM_CALL QM_load_mem_CB(const void* data, uint32_t size, int32_t page, int32_t tile,
                                      QM_row_set_callback row_callback, QM_header_set_callback header_callback,
                                      void* user) {
    return load_to_caller(memory_source(data, size), {page, tile}, {row_callback, header_callback, user});
}

}  // namespace qm
