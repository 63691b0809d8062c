// EPS in the filter table. Reading does not run PostScript: it loads the screen preview that the binary header
// points to.
#include <cstring>

#include "formats/eps/eps.hpp"
#include "formats/frame/built_in.hpp"
#include "formats/metafile/layout.hpp"
#include "formats/tiff/tiff.hpp"

namespace qm {
namespace {

enum class preview { none, tiff, metafile };

compression_list compressions_for(const bitmap_header& header) {
    switch (header.bits) {
        case 1: return {QM_COMPRESSION_NONE, QM_COMPRESSION_G3, QM_COMPRESSION_G4};
        case 4: return {QM_COMPRESSION_NONE};
        case 8:
        case 24: return {QM_COMPRESSION_NONE, QM_COMPRESSION_JPEG};
        default: return {};
    }
}

constexpr format_description description{
    .short_name = "EPS",
    .long_name = "Encapsulated postscript",
    .pattern = "*.eps;*.epi;*.epsf",
    .capabilities = loadable_and_savable,
    .compressions = {QM_COMPRESSION_NONE, QM_COMPRESSION_G3, QM_COMPRESSION_G4, QM_COMPRESSION_JPEG},
    .compressions_for = compressions_for,
};

bool EPS_detect(const_bytes start) { return start.size() >= 4 && load_le<uint32_t>(start.data()) == eps_magic; }

/// Leaves the stream at the preview. Its offsets count from the start of the stream.
Result<preview> EPS_header_read(IO_descriptor& io) {
    const header_bytes<eps_header_size> stored(io);
    if (!stored.is_whole()) return fail(QM_ERR_HEADER_READ, eps_header_size, stored.count());
    const const_bytes fields = stored.all();

    if (const uint32_t start = load_le<uint32_t>(&fields[eps_tiff_start]); start > 0) {
        IO_seek_to_read(io, start);
        return preview::tiff;
    }
    if (const uint32_t start = load_le<uint32_t>(&fields[eps_metafile_start]); start > 0) {
        IO_seek_to_read(io, start);
        return preview::metafile;
    }
    return preview::none;
}

TIF_option_block tiff_options() {
    const std::vector<uint8_t> present = built_in_options(QM_FORMAT_TIFF);
    TIF_option_block options;
    std::memcpy(&options, present.data(), sizeof options);
    return options;
}

Result<page_info> preview_info(IO_descriptor& io, preview kind) {
    if (kind == preview::metafile) {
        // The metafile filter reads its own options, not ours.
        const std::vector<uint8_t> options = built_in_options(QM_FORMAT_WMF);
        return run_filter(io, {.option_block = options.data()}, WMF_info_get);
    }
    const TIF_page_summary summary = QM_TRY(TIF_info_get(io, tiff_options(), 1));
    return page_info{summary.bitmap, summary.compression.value_or(QM_COMPRESSION_NONE)};
}

/// Tells what the preview holds. Without one it fills in nothing, and succeeds.
int32_t QM_CALL EPS_info_get(IO_descriptor* io, bitmap_header* header, palette_entry* palette, int32_t* compression,
                             void* options, int32_t /*page*/, void* /*context*/) {
    const auto describe = [&](filter_frame& frame) -> Status {
        const preview kind = QM_TRY(EPS_header_read(frame.io));
        if (kind == preview::none) return {};
        const auto info = preview_info(frame.io, kind);
        if (info.failed()) return fail(QM_ERR_HEADER_READ);
        *header = info.value().header;
        std::ranges::copy(info.value().palette, palette);
        *compression = info.value().compression;
        return {};
    };
    return run_filter(*io, {.option_block = options}, describe).code();
}

Status EPS_page_load(filter_frame& frame) {
    const preview kind = QM_TRY(EPS_header_read(frame.io));
    // A metafile preview is a drawing, not the raster that a load delivers.
    if (kind != preview::tiff) return fail(QM_ERR_EPS_NO_PREVIEW);
    return TIF_page_load(frame.io, tiff_options(), 1, frame.tile);
}

}  // namespace

constinit const filter_functions EPS_filter{
    .detect = detect_slot<EPS_detect>,
    .info = EPS_info_get,
    .read = read_slot<EPS_page_load>,
    .write = write_slot<EPS_page_save>,
    .page_count = filter_page_count_one,
    .query = query_slot<description>,
};

}  // namespace qm
