// Loading data without a header: the caller's arguments go to the reader through its option block.
#include "pipeline/load.hpp"
#include "quillmark/load.h"

namespace qm {
namespace {

// The caller's arguments on their way to the reader. `compression` does double duty: it chooses
// the filter and decides how the option block is laid out.
struct raw_layout {
    int32_t width, height, bits;
    uint32_t flags;
    int32_t compression;
};

// Every code other than the two G3 forms ends as G4, unknown ones included, so this never fails.
int32_t fax_format(int32_t compression) {
    return compression == QM_COMPRESSION_G3      ? QM_FORMAT_G3
           : compression == QM_COMPRESSION_G3_2D ? QM_FORMAT_G3_2D
                                                 : QM_FORMAT_G4;
}

int32_t raw_format(int32_t compression) {
    switch (compression) {
        case QM_COMPRESSION_NONE: return QM_FORMAT_RAW;
        case QM_COMPRESSION_ABIC_BITONAL: return QM_FORMAT_ABIC_BITONAL;
        case QM_COMPRESSION_ABIC_GRAY: return QM_FORMAT_ABIC_GRAY;
        case QM_COMPRESSION_JBIG: return QM_FORMAT_JBIG;
        // The fax codes arrive here, and so does any unknown code, which is then read as G4.
        default: return fax_format(compression);
    }
}

// Starts from the reader's own options and overwrites only what the caller determines, so the
// other entries keep their defaults.
option_copy options_for(const filter& reader, const raw_layout& layout) {
    option_copy options(reader.options());
    const auto flags = static_cast<int32_t>(layout.flags);
    // True just for a fax reader. For QM_COMPRESSION_NONE, say, fax_format gives G4 while the
    // reader's format is QM_FORMAT_RAW, so the second layout is taken.
    if (reader.format == fax_format(layout.compression)) {
        options.overwrite(0, {layout.width, layout.height, flags, 1});
    } else {
        // In this layout the compression comes first and the sizes start at entry 2. Entry 1 is
        // left out on purpose of the two calls and keeps the reader's value.
        options.overwrite(0, {layout.compression});
        options.overwrite(2, {layout.width, layout.height, layout.bits, flags, 1});
    }
    return options;
}

// The format is given and not detected, as the data has no header to tell it. The failures before
// build_image leave `image` untouched, so the caller must have made the handle null; framed_load
// does that for the exports.
Status load_headerless(HQUIL& image, const load_source& source, int32_t format, const raw_layout& layout) {
    // Handles below 1 are refused before a stream is made of them. Names and memory pass this
    // test.
    if (const auto* file = std::get_if<file_at>(&source); file && file->handle < 1) return fail(QM_ERR_FILE_OPEN);
    source_stream stream(source, leaving::after_data);
    // No detection step runs here that could notice a source that did not open, so it is checked
    // before a filter is looked up.
    QM_TRY(stream.require_open());

    const filter reader = QM_TRY(require_filter(format));
    option_copy options = options_for(reader, layout);
    // The function refers to locals, which is sound because build_image calls it before returning.
    // The page stays at its default of 1 and only the tile differs from an ordinary load.
    return build_image(image, stream.io, load_options::applied,
                       [&] { return run_reader(reader, stream.io, options, {.tile = 0}); });
}

int32_t fax_export(const load_source& source, const raw_layout& layout, HQUIL* image) {
    return framed_load(
        image, [&](HQUIL& output) { return load_headerless(output, source, fax_format(layout.compression), layout); });
}

/// Empty memory is refused before any filter sees it.
Status load_raw(HQUIL& image, const load_source& source, const raw_layout& layout) {
    // Gives null for files, so the test for emptiness concerns memory alone.
    const auto* memory = std::get_if<const_bytes>(&source);
    if (memory && memory->empty()) return fail(QM_ERR_OUT_OF_LIMITS);
    return load_headerless(image, source, raw_format(layout.compression), layout);
}

int32_t raw_export(const load_source& source, const raw_layout& layout, HQUIL* image) {
    return framed_load(image, [&](HQUIL& output) { return load_raw(output, source, layout); });
}

}  // namespace

Status load_fax_memory(HQUIL& image, const_bytes data, int32_t width, int32_t height, uint32_t fill_order,
                       int32_t compression) {
    // load_headerless does not check for empty data, so this is done here, with the same error as
    // in load_raw.
    if (data.empty()) return fail(QM_ERR_OUT_OF_LIMITS);
    // Fax data has one bit per pixel, and the fill order travels in the place of the flags.
    return load_headerless(image, data, fax_format(compression), {width, height, 1, fill_order, compression});
}

QM_API int32_t QM_CALL QM_load_CCITT_FD(QM_file file, int32_t width, int32_t height, int32_t compression,
                                        uint32_t flags, HQUIL* image) {
    // The layout takes the flags before the compression, the reverse of this function's
    // parameters. Both are integers, so mind the order when changing either.
    return fax_export(file_at{file}, {width, height, 1, flags, compression}, image);
}

QM_API int32_t QM_CALL QM_load_CCITT_mem(const void* data, uint32_t size, int32_t width, int32_t height,
                                         int32_t compression, uint32_t flags, HQUIL* image) {
    return fax_export(memory_source(data, size), {width, height, 1, flags, compression}, image);
}

QM_API int32_t QM_CALL QM_load_raw_file(const char* name, int32_t offset, int32_t width, int32_t height, int32_t bits,
                                        uint32_t flags, int32_t compression, HQUIL* image) {
    // The offset belongs to the source and not to the layout, so the reader's options do not
    // contain it.
    return raw_export(named_file{name, offset}, {width, height, bits, flags, compression}, image);
}

QM_API int32_t QM_CALL QM_load_raw_FD(QM_file file, int32_t width, int32_t height, int32_t bits, uint32_t flags,
                                      int32_t compression, HQUIL* image) {
    return raw_export(file_at{file}, {width, height, bits, flags, compression}, image);
}

QM_API int32_t QM_CALL QM_load_raw_mem(const void* data, uint32_t size, int32_t width, int32_t height, int32_t bits,
                                       uint32_t flags, int32_t compression, HQUIL* image) {
    // Goes through load_raw, so a size of 0 ends in QM_ERR_OUT_OF_LIMITS before a filter is looked
    // up.
    return raw_export(memory_source(data, size), {width, height, bits, flags, compression}, image);
}

}  // namespace qm
