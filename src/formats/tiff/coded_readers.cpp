// Pages whose strips a fax decoder or an add-on module decodes.
#include "codecs/ccitt/decoder.hpp"
#include "codecs/module_coders.hpp"
#include "formats/tiff/pixel_readers.hpp"

namespace qm::tiff {
namespace {

// A Group 4 strip that claims fewer bytes is read as far as it goes.
constexpr uint32_t least_believed_group4_size = 10;

// Taken off the first strip's offset in TIF_jbig_read, because the module starts reading at the
// header.
constexpr uint32_t jbig_header_size = 20;
// Stands in for a missing predictor tag, and is what JBIG pages pass.
constexpr int32_t no_predictor = 1;

// Only Group 3 pages get as far as the T4 options, where two independent bits pick one of four
// variants. Options of 5 (1 and 4) give the aligned two-dimensional variant, options of 4 the
// aligned one-dimensional one, and a missing tag counts as 0.
int32_t fax_variant(const TIF_info& page) {
    if (page.compression == coding::huffman) return QM_CCITT_1D_PLAIN;
    if (page.compression == coding::group4) return QM_CCITT_G4;

    const uint32_t options = page.tags.number(tag::t4_options).value_or(0);
    if (options & t4_two_dimensional) return options & t4_aligned_eols ? QM_CCITT_2D_ALIGNED : QM_CCITT_2D;
    return options & t4_aligned_eols ? QM_CCITT_1D_ALIGNED : QM_CCITT_1D;
}

// Hands the whole page to the module in one call, unlike tif_fax_read, which goes strip by strip.
// The module gets every offset and byte count and finds the strips itself.
Status decode_by_module(const read_job& job, QM_decoder decode, int32_t predictor) {
    const TIF_info& page = job.page;

    // The module may count on an array, and may write to both.
    auto offsets = QM_TRY(buffer<uint32_t>::copy_of({page.offsets, page.offset_count}));
    auto byte_counts = QM_TRY(buffer<uint32_t>::create(page.offset_count));
    if (page.byte_counts) std::copy_n(page.byte_counts, page.offset_count, byte_counts.begin());
    // The first strip of the last plane must have an offset, or the page is refused before the
    // module runs.
    if (page.strip_index(page.plane_count() - 1, 0) >= page.all_offsets.size())
        return fail(QM_ERR_TIFF_INFO_MISSING, page.first_tile);

    // A copy, so that what the module writes to this header does not reach the job's.
    bitmap_header alpha = job.headers.alpha;
    // The offsets, the byte counts and the alpha header are locals whose addresses go into the
    // call, so they are valid only until this function returns.
    return run_decoder(decode, job.io(), job.headers.image,
                       {.subject = reinterpret_cast<intptr_t>(static_cast<const QM_TIF_info*>(&page)),
                        .extra = reinterpret_cast<intptr_t>(&alpha),
                        .base_offset = page.base_offset,
                        .planar_configuration = page.planar_configuration,
                        .photometric = page.photometric,
                        .fill_order = page.fill_order,
                        .predictor = predictor,
                        .bits_per_sample = page.bits_per_sample,
                        .samples_per_pixel = page.samples_per_pixel,
                        .extra_samples = page.extra_samples,
                        .rows_per_strip = page.rows_per_strip,
                        .strips_per_image = page.strips_per_image,
                        .strips_per_plane = page.strips_per_plane,
                        .offsets = offsets.data(),
                        .byte_counts = byte_counts.data(),
                        .offset_count = page.offset_count});
}

}  // namespace

Status tif_fax_read(const read_job& job) {
    const TIF_info& page = job.page;
    if (page.pixel_bits != 1 || job.headers.image.bits != 1) return fail(QM_ERR_TIFF_CODING_BIT_COUNT, page.pixel_bits);

    ccitt_read_options options{.variant = fax_variant(page),
                               .width = static_cast<int32_t>(page.width),
                               .fill_order = page.fill_order,
                               .white_is_one = page.photometric == photometric::white_is_zero};
    options.eol_at_start = page.compression == coding::group3;
    for (uint32_t strip = 0; strip < page.strips_per_image; ++strip) {
        const row_range rows = page.rows_of(strip);
        // A strip without rows means that the image is already full, so the strips after it are
        // not read.
        if (rows.count == 0) break;
        options.first_row = rows.first;
        options.rows = rows.count;
        // A length of 0 tells the decoder that none is known. It stands for missing byte counts
        // and, for Group 4, for a count of 9 or less; a count of 10 is passed on as it is.
        options.length = page.byte_counts ? page.byte_counts[strip] : 0;
        if (page.compression == coding::group4 && options.length < least_believed_group4_size) options.length = 0;

        // Strips may lie anywhere in the file and in any order, so each one needs its own seek.
        job.data.seek_to_read(page.offsets[strip]);
        QM_TRY(CCITT_read(job.io(), options));
    }
    return {};
}

Status TIF_lzw_read(const read_job& job) {
    const QM_decoder decode = QPr_ext_compression_decoder_get(QM_COMPRESSION_LZW);
    if (!decode) return fail(QM_ERR_LZW_MISSING, missing_coder_mark, QM_COMPRESSION_LZW);
    // A predictor tag whose value is not a whole number is treated like a missing one.
    return decode_by_module(job, decode,
                            static_cast<int32_t>(job.page.tags.number(tag::predictor).value_or(no_predictor)));
}

// The module is looked up before the stream is moved, so a missing one leaves the position as it
// was. For a first offset of 500 behind a base of 100, reading starts at 580.
Status TIF_jbig_read(const read_job& job) {
    const QM_decoder decode = QPr_ext_compression_decoder_get(QM_COMPRESSION_JBIG);
    if (!decode) return fail(QM_ERR_JBIG_MISSING, QM_COMPRESSION_JBIG);

    // The strip's offset points behind the header of the JBIG data.
    IO_seek_to_read(job.io(), job.data.base() + job.page.offsets[0] - jbig_header_size);
    return decode_by_module(job, decode, no_predictor);
}

}  // namespace qm::tiff
