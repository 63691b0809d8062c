#include "pipeline/save.hpp"

#include <algorithm>

#include "core/buffer.hpp"
#include "core/controls.hpp"
#include "display/groups.hpp"
#include "io/save_callbacks.hpp"
#include "os/file.hpp"
#include "pipeline/detect.hpp"
#include "pipeline/file_info.hpp"
#include "pipeline/registry.hpp"
#include "pipeline/target_file.hpp"
#include "quillmark/save.h"

namespace qm {
namespace {

constexpr uint32_t saved_display_group = 0;

Result<filter> require_writer(const save_request& request, int32_t error_without, const char* file_name = nullptr) {
    const filter found = QM_TRY(require_filter(saved_format_id(request.format), file_name));
    if (!found.write) return fail(error_without);
    return found;
}

/// However the writer ends, an incomplete file leaves an error on the stack.
Status call_writer(const filter& writer, IO_descriptor& io, const save_request& request) {
    const error_mark mark;
    const int32_t result = writer.write(&io, option_copy(writer.options()).data(), request.page, request.tile,
                                        saved_compression(request.format), request.context);

    QM_TRY(mark.status());
    if (IO_has_overflowed(io)) return fail(QM_ERR_FILE_WRITE);
    if (result < 0) return fail(result);
    return result > 0 && writer.is_built_in() ? fail(QM_ERR_INTERRUPTED, result) : Status();
}

/// The library's writers add a page to memory without touching the pages before until they succeed. A module's
/// writer may go back over them, as over a file, where the edit is undone; in memory a failure puts back a copy.
Status run_writer(const filter& writer, IO_descriptor& io, const save_request& request) {
    const uint32_t used = io.memory && !io.counts_only ? IO_mem_file_size_get(io) : 0;
    if (writer.is_built_in() || used == 0) return call_writer(writer, io, request);

    auto earlier = QM_TRY(buffer<uint8_t>::create(used));
    std::copy_n(io.memory, used, earlier.data());
    const Status status = guarded([&] { return call_writer(writer, io, request); });
    if (status.failed()) std::copy_n(earlier.data(), used, io.memory);
    return status;
}

/// A file that the writer does not take for one of its own holds no page to add to, nor does one of its own that it
/// counts no page in, as a stopped save leaves. The writer would start its file over it, and what was longer would keep
/// its old bytes behind the new end, so it is replaced whole instead. A count that runs out of memory fails the save;
/// one that meets a page it cannot read is left to the writer, which adds behind the pages that it can read and
/// refuses to write over the others.
Result<bool> has_pages_for(const filter& writer, const char* name, const save_request& request) {
    if (request.holds_pages || !writer.is_built_in() || !OS_file_exists(name)) return true;
    const named_file file{name};
    if (!filter_accepts(writer, file).value_or(true)) return false;

    const error_mark before_counting;
    const Result<int32_t> count = page_count_as(writer, file);
    if (count.ok()) return count.value() > 0;
    if (count.status().code() == QM_ERR_NO_MEMORY) return count.status();
    before_counting.drop();
    return true;
}

std::optional<rect> shown_area(image_record& image) {
    const rect_xywh shown = rect_intersect(dspl_image_rect_get(image, saved_display_group), whole_rect(image.pixels));
    if (rect_is_empty(shown) || shown == whole_rect(image.pixels)) return std::nullopt;
    return rect{shown.x, shown.y, shown.x + shown.width - 1, shown.y + shown.height - 1};
}

Status write_image(const filter& writer, IO_descriptor& io, image_record& image, const save_request& request) {
    const std::optional<rect> area = shown_area(image);
    save_CB_data block{{&image, area, !io.counts_only}, {find_image(image.alpha), area, true}};
    present_for_saving(io, block);
    return run_writer(writer, io, request);
}

Status save_image(IO_descriptor& io, image_record& image, const save_request& request) {
    return write_image(QM_TRY(require_writer(request, QM_ERR_READ_ONLY)), io, image, request);
}

Status save_from_callbacks(IO_descriptor& io, const save_request& request, QM_row_get_callback row_callback,
                           void* row_context, QM_header_get_callback header_callback, void* header_context) {
    const filter writer = QM_TRY(require_writer(request, QM_ERR_IMAGE_FORMAT));
    QM_TRY(require(row_callback));
    QM_TRY(require(header_callback));
    io.row_get = row_callback;
    io.row_get_context = row_context;
    io.DIB_get = header_callback;
    io.DIB_get_context = header_context;
    return run_writer(writer, io, request);
}

/// A caller's rows by address, for the writers that take them so and for those that want a copy.
struct rows_by_address {
    QM_row_address_callback callback;
    void* user;

    static const uint8_t* QM_CALL address(void* context, int32_t y, uint32_t size, int32_t* status) {
        const auto& rows = *static_cast<const rows_by_address*>(context);
        return rows.callback(rows.user, y, size, status);
    }

    static int32_t QM_CALL copy(void* context, uint8_t* row, int32_t y, uint32_t size) {
        int32_t status = QM_SUCCESS;
        const uint8_t* source = address(context, y, size, &status);
        if (!source) return status != QM_SUCCESS ? status : fail(QM_ERR_PIXELS_READ, y).code();
        std::copy_n(source, size, row);
        return QM_SUCCESS;
    }
};

/// Runs `save(io)` on memory.
Status in_memory(bytes memory, uint32_t& used, auto save) {
    IO_descriptor io = IO_template_copy();
    IO_write_to_memory(io, memory, used);
    const Status status = guarded([&] { return save(io); });
    used = IO_mem_file_size_get(io);
    return status;
}

Status in_callers_memory(void* memory, uint32_t used, uint32_t size, uint32_t* used_after, auto save) {
    const bytes room(static_cast<uint8_t*>(memory), memory ? std::min<uint32_t>(size, INT32_MAX) : 0);
    const Status status = in_memory(room, used, save);
    write_optional(used_after, used);
    return status;
}

/// Sets the image controls in order, up to the first that fails.
Status set_controls(std::span<const std::pair<int32_t, int32_t>> controls) {
    for (const auto& [code, value] : controls) QM_TRY(iQM_image_control_set(code, value));
    return {};
}

}  // namespace

Status iQM_save_file(image_record& image, const char* name, const save_request& request, existing_pages pages) {
    QM_TRY(require(name));
    const filter writer = QM_TRY(require_writer(request, QM_ERR_READ_ONLY, name));
    IO_descriptor io = IO_template_copy();
    const auto write = [&] { return write_image(writer, io, image, request); };

    // The module behind a tiled source holds the file open, and writes it by its own means.
    const auto fallback =
        image.info.type == QM_INFO_TILED_SOURCE ? if_unwritable::open_for_reading : if_unwritable::refuse;
    if (writer.appends_pages && pages == existing_pages::kept && QM_TRY(has_pages_for(writer, name, request)))
        return edit_file(io, name, fallback, write);
    return writer.is_built_in() ? replace_file(io, name, fallback, write) : overwrite_file(io, name, fallback, write);
}

Status iQM_save_FD(image_record& image, QM_file file, const save_request& request) {
    IO_descriptor io = IO_template_copy();
    IO_use_file(io, file);
    return save_image(io, image, request);
}

Status iQM_save_mem(image_record& image, bytes memory, uint32_t& used, const save_request& request) {
    return in_memory(memory, used, [&](IO_descriptor& io) { return save_image(io, image, request); });
}

Result<uint32_t> iQM_save_file_size_calc(image_record& image, uint32_t format) {
    IO_descriptor io = IO_template_copy();
    IO_count_only(io);
    QM_TRY(save_image(io, image, {format}));
    return IO_mem_file_size_get(io);
}

namespace {

Status save_to_callers_memory(image_record& image, void* memory, uint32_t used, uint32_t size,
                              const save_request& request, uint32_t* used_after) {
    return in_callers_memory(memory, used, size, used_after,
                             [&](IO_descriptor& io) { return save_image(io, image, request); });
}

Status write_saved_size(image_record& image, uint32_t format, uint32_t* size) {
    QM_TRY(write_required(size, 0));
    *size = QM_TRY(iQM_save_file_size_calc(image, format));
    return {};
}

/// The caller's handle is the stream; without an image there are no attributes to ask for.
Status iQM_save_FD_CB(QM_file file, const save_request& request, QM_row_get_callback row_callback,
                      QM_header_get_callback header_callback, void* user) {
    IO_descriptor io = IO_template_copy();
    IO_use_file(io, file);
    io.attribute_get = nullptr;
    return save_from_callbacks(io, request, row_callback, user, header_callback, user);
}

Status iQM_save_mem_CB(void* memory, uint32_t used, uint32_t size, const save_request& request,
                       QM_row_get_callback row_callback, QM_header_get_callback header_callback, void* user,
                       uint32_t* used_after) {
    const auto save = [&](IO_descriptor& io) {
        return save_from_callbacks(io, request, row_callback, user, header_callback, user);
    };
    return in_callers_memory(memory, used, size, used_after, save);
}

/// A writer that takes rows by address gets them so; the others get copies.
Status iQM_save_mem_CB_direct(void* memory, uint32_t used, uint32_t size, const save_request& request,
                              QM_row_address_callback row_callback, QM_header_get_callback header_callback, void* user,
                              uint32_t* used_after) {
    rows_by_address rows{row_callback, user};
    const auto save = [&](IO_descriptor& io) -> Status {
        QM_TRY(require(row_callback));
        io.row_address_get = rows_by_address::address;
        return save_from_callbacks(io, request, rows_by_address::copy, &rows, header_callback, user);
    };
    return in_callers_memory(memory, used, size, used_after, save);
}

/// The JPEG and TGA writers share the request.
Status set_thumbnail_controls(int32_t enabled, int32_t width, int32_t height) {
    const std::pair<int32_t, int32_t> controls[] = {
        {QM_CONTROL_JPEG_THUMBNAIL, enabled},       {QM_CONTROL_TGA_THUMBNAIL, enabled},
        {QM_CONTROL_JPEG_THUMBNAIL_WIDTH, width},   {QM_CONTROL_TGA_THUMBNAIL_WIDTH, width},
        {QM_CONTROL_JPEG_THUMBNAIL_HEIGHT, height}, {QM_CONTROL_TGA_THUMBNAIL_HEIGHT, height},
    };
    return set_controls(controls);
}

}  // namespace

QM_API int32_t QM_CALL QM_save_file(HQUIL image, const char* name, uint32_t format) {
    return framed(image, [&](image_record& record) { return iQM_save_file(record, name, {format}); });
}

QM_API int32_t QM_CALL QM_fltr_save_file(HQUIL image, const char* name, uint32_t format, int32_t page,
                                         int32_t overwrite) {
    return framed(image, [&](image_record& record) {
        return iQM_save_file(record, name, {format, page},
                             overwrite ? existing_pages::overwritten : existing_pages::kept);
    });
}

QM_API int32_t QM_CALL QM_save_FD(HQUIL image, QM_file file, int32_t page, int32_t tile, uint32_t format) {
    return framed(image, [&](image_record& record) { return iQM_save_FD(record, file, {format, page, tile}); });
}

QM_API int32_t QM_CALL QM_save_mem(HQUIL image, void* memory, uint32_t used, uint32_t size, int32_t page, int32_t tile,
                                   uint32_t format, uint32_t* used_after) {
    return framed(image, [&](image_record& record) {
        return save_to_callers_memory(record, memory, used, size, {format, page, tile}, used_after);
    });
}

QM_API int32_t QM_CALL QM_save_file_size_calc(HQUIL image, uint32_t format, uint32_t* size) {
    return framed(image, [&](image_record& record) { return write_saved_size(record, format, size); });
}

QM_API int32_t QM_CALL QM_save_FD_CB(QM_file file, int32_t page, int32_t tile, uint32_t format,
                                     QM_row_get_callback row_callback, QM_header_get_callback header_callback,
                                     void* user) {
    return framed([&] { return iQM_save_FD_CB(file, {format, page, tile}, row_callback, header_callback, user); });
}

QM_API int32_t QM_CALL QM_save_mem_CB(void* memory, uint32_t used, uint32_t size, int32_t page, int32_t tile,
                                      uint32_t format, QM_row_get_callback row_callback,
                                      QM_header_get_callback header_callback, void* user, uint32_t* used_after) {
    return framed([&] {
        return iQM_save_mem_CB(memory, used, size, {format, page, tile}, row_callback, header_callback, user,
                               used_after);
    });
}

QM_API int32_t QM_CALL QM_save_mem_CB_direct(void* memory, uint32_t used, uint32_t size, int32_t page, int32_t tile,
                                             uint32_t format, QM_row_address_callback row_callback,
                                             QM_header_get_callback header_callback, void* user, uint32_t* used_after) {
    return framed([&] {
        return iQM_save_mem_CB_direct(memory, used, size, {format, page, tile}, row_callback, header_callback, user,
                                      used_after);
    });
}

QM_API int32_t QM_CALL QM_save_thumbnail_set(int32_t enabled, int32_t width, int32_t height) {
    return framed([&] { return set_thumbnail_controls(enabled, width, height); });
}

QM_API int32_t QM_CALL QM_save_JPEG_quality_set(int32_t quality) {
    return framed([&] { return iQM_image_control_set(QM_CONTROL_JPEG_QUALITY, quality); });
}

QM_API int32_t QM_CALL QM_save_JPEG_quality_get(int32_t* quality) {
    return framed([&] { return iQM_image_control_get(QM_CONTROL_JPEG_QUALITY, quality); });
}

}  // namespace qm
