/*
 * Loads an image by running a reader against callbacks that fill an image record, then either
 * hands the record over as an owned image or leaves its handle with the caller. The exports pass
 * through framed_load, the internal calls through take_image, and both meet in load_page or
 * load_thumbnail. These open a source_stream and give build_image a function that detects the
 * format and runs the reader. The load_CB_data that build_image sets up is what the callbacks
 * share, so the reader may run only inside build_image.
 */
#include "pipeline/load.hpp"

#include "core/text.hpp"
#include "pipeline/detect.hpp"
#include "pipeline/load_options.hpp"
#include "pipeline/url_load.hpp"
#include "quillmark/load.h"

namespace qm {
namespace {

// Only a named file can be a URL; memory and open handles give false. load_page relies on this, as
// its std::get would throw for another kind of source.
bool is_URL(const load_source& source) {
    constexpr std::array<std::string_view, 3> schemes{"HTTP://", "FTP://", "GOPHER://"};
    const auto* named = std::get_if<named_file>(&source);
    const std::string_view name = named && named->name ? named->name : "";
    return std::ranges::any_of(
        schemes, [&](std::string_view scheme) { return equal_ignoring_case(name.substr(0, scheme.size()), scheme); });
}

Status load_page(HQUIL& image, const load_source& source, const page_selection& selection) {
    // The selection is not passed on here, so page and tile play no part in a load from a URL.
    if (is_URL(source)) return iQM_load_url(std::get<named_file>(source).name, image);
    // The stream must outlive build_image, because both the descriptor and the function that reads
    // refer to it.
    source_stream stream(source, leaving::as_found);
    return build_image(image, stream.io, load_options::applied, [&] { return read_detected(stream, selection); });
}

Status read_thumbnail(source_stream& stream) {
    // This has to run inside build_image's read function, which comes after the contexts were set.
    // Without a context the alpha callbacks of the load options return 0 at once, so they create
    // no alpha image for a thumbnail.
    stream.io.alpha_create_context = stream.io.alpha_row_set_context = nullptr;
    const filter found = QM_TRY(require_detected(stream));
    if (!found.thumbnail) return fail(QM_ERR_THUMBNAIL_UNSUPPORTED, found.index);

    // The filter's thumbnail function adjusts a copy of the options, and the ordinary reader then
    // runs with that copy.
    option_copy options(found.options());
    found.thumbnail(options.data());
    return run_reader(found, stream.io, options, {});
}

Status load_thumbnail(HQUIL& image, const load_source& source) {
    source_stream stream(source, leaving::as_found);
    return build_image(image, stream.io, load_options::applied, [&] { return read_thumbnail(stream); });
}

/// Gives the rows that never arrived a record, and spare room back.
Status finish(const load_CB_data& block) {
    // Either layer may be absent: block.alpha can be a null pointer, and a handle may have no
    // record. Such a layer is skipped and is no error.
    for (const HQUIL* handle : {block.image, block.alpha}) {
        if (image_record* image = handle ? find_image(*handle) : nullptr) QM_TRY(image->pixels.compact_runs());
    }
    return {};
}

// Runs a load with a local handle and turns the result into an owner. A reader can end without an
// error and without having delivered a header; the handle then finds no record, and the caller
// gets QM_ERR_NO_RASTER instead of an empty owner.
Result<owned_image> take_image(auto load) {
    HQUIL handle = nullptr;
    QM_TRY(load(handle));
    if (image_record* image = find_image(handle)) return owned_image(image);
    return fail(QM_ERR_NO_RASTER);
}

int32_t load_export(const load_source& source, const page_selection& selection, HQUIL* image) {
    return framed_load(image, [&](HQUIL& output) { return load_page(output, source, selection); });
}

int32_t thumbnail_export(const load_source& source, HQUIL* image) {
    return framed_load(image, [&](HQUIL& output) { return load_thumbnail(output, source); });
}

/// A module's block is filled only when it gives both the descriptor and the block.
void init_load_CB_data(HQUIL* image, IO_descriptor* io, load_CB_data* block) {
    if (require(io).ok() && write_required(block, plain_load_CB_data(image)).ok()) apply_load_options(*io, *block);
}

}  // namespace

Status run_reader(const filter& reader, IO_descriptor& io, option_copy& options, const page_selection& selection) {
    if (!reader.read) return fail(QM_ERR_NO_READER);
    // The mark must be set before the reader runs, so that the status covers just the errors
    // pushed from here on. The reader's own return value is not looked at.
    const error_mark mark;
    reader.read(&io, options.data(), selection.page, selection.tile, selection.context);
    return mark.status();
}

Status read_detected(source_stream& stream, const page_selection& selection) {
    const filter found = QM_TRY(require_detected(stream));
    option_copy options(found.options());
    return run_reader(found, stream.io, options, selection);
}

Status build_image(HQUIL& image, IO_descriptor& io, load_options options, const std::function<Status()>& read) {
    image = nullptr;
    load_CB_data block = plain_load_CB_data(&image);
    if (options == load_options::applied) apply_load_options(io, block);
    // One block serves all four image callbacks, while attributes get the handle itself. The
    // contexts are set before `read` runs, so `read` can still replace or clear them.
    io.DIB_create_context = io.row_set_context = io.alpha_create_context = io.alpha_row_set_context = &block;
    io.attribute_set_context = &image;

    // The status is kept and not returned at once, since the block must be freed after a failed
    // read too.
    Status status = guarded(read);
    // This must come before discard: the converters live in the image's tag and are found through
    // the handle.
    load_CB_data_free(block);
    if (status.ok()) status = guarded([&] { return finish(block); });
    if (status.failed()) discard(image);
    return status;
}

// The handle is made null before the record is deleted, so nobody sees a handle to a dying image.
// A handle whose record is already gone just becomes null.
void discard(HQUIL& image) {
    if (image_record* record = find_image(std::exchange(image, nullptr))) iQM_image_delete(*record);
}

Result<owned_image> iQM_load(const load_source& source, const page_selection& selection) {
    return take_image([&](HQUIL& image) { return load_page(image, source, selection); });
}

Result<owned_image> iQM_load_thumbnail(const load_source& source) {
    return take_image([&](HQUIL& image) { return load_thumbnail(image, source); });
}

QM_API int32_t QM_CALL QM_load_file(const char* name, HQUIL* image) { return load_export(named_file{name}, {}, image); }

// The tile keeps its default of 1.
QM_API int32_t QM_CALL QM_fltr_load_file(const char* name, int32_t page, HQUIL* image) {
    return load_export(named_file{name}, {page}, image);
}

QM_API int32_t QM_CALL QM_load_FD(QM_file file, int32_t offset, int32_t page, int32_t tile, HQUIL* image) {
    return load_export(file_at{file, offset}, {page, tile}, image);
}

QM_API int32_t QM_CALL QM_load_mem(const void* data, uint32_t size, int32_t page, int32_t tile, HQUIL* image) {
    return load_export(memory_source(data, size), {page, tile}, image);
}

QM_API int32_t QM_CALL QM_load_thumbnail(const char* name, HQUIL* image) {
    return thumbnail_export(named_file{name}, image);
}

QM_API int32_t QM_CALL QM_load_thumbnail_FD(QM_file file, int32_t offset, HQUIL* image) {
    return thumbnail_export(file_at{file, offset}, image);
}

QM_API int32_t QM_CALL QM_load_thumbnail_mem(const void* data, uint32_t size, HQUIL* image) {
    return thumbnail_export(memory_source(data, size), image);
}

QM_API void QM_CALL QPb_QPr_load_CB_data_init(HQUIL* image, QM_IO_descriptor* io, QM_load_CB_data* block) {
    init_load_CB_data(image, io, block);
}

}  // namespace qm
