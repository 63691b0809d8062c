/*
 * Turns a write request into a filled page record and the tags that describe it, before any pixel
 * data is written. TIF_tags_build drives the work in a fixed order: the coding comes first, then
 * the samples that suit it, then the cut into strips or tiles, which needs the pixel size, and
 * last the tags. The steps share the TIF_info record and pass results on through it. Once a page
 * is cut into tiles, its width and length are those of a tile, so later steps take the image's
 * size from the request.
 */
#include "formats/tiff/page_builder.hpp"

#include <algorithm>
#include <bit>

#include "core/arithmetic.hpp"
#include "core/controls.hpp"
#include "io/tags.hpp"

namespace qm::tiff {
namespace {

// With this option value the page is marked as page_of_many; other values are written as they are.
constexpr uint32_t automatic_subfile_type = 255;
constexpr uint32_t page_of_many = 2;
constexpr uint16_t unassociated_alpha = 2;
constexpr uint16_t baseline_jpeg_process = 1;
constexpr int32_t layout_option_id = 191;
// The layouts that have this bit are tiled. The coding depends on it, so it is tested before
// cut_up looks at the whole value.
constexpr uint16_t tiled_layouts = 16;
constexpr uint32_t class_f_widths[] = {1728, 2048, 2482};
constexpr uint32_t tile_side_step = 16;

Result<uint16_t> coding_for(const page_request& request, bool is_tiled) {
    switch (request.compression) {
        case QM_COMPRESSION_NONE: return coding::none;
        case QM_COMPRESSION_PACKBITS: return coding::packbits;
        case QM_COMPRESSION_HUFFMAN: return coding::huffman;
        case QM_COMPRESSION_G3:
        // Both Group 3 forms share one code; put_coding_tags tells them apart through the T4
        // options.
        case QM_COMPRESSION_G3_2D: return coding::group3;
        case QM_COMPRESSION_G4: return coding::group4;
        // Tiles take the newer form whatever new_jpeg says, because the tags of the old form point
        // to a single stream for the whole page.
        case QM_COMPRESSION_JPEG: return is_tiled || request.options.new_jpeg ? coding::jpeg : coding::old_jpeg;
        case QM_COMPRESSION_LZW: return coding::lzw;
        default: return fail(QM_ERR_COMPRESSION, request.compression);
    }
}

bool coding_suits_depth(uint16_t code, int32_t bits) {
    if (coding::is_fax(code)) return bits == 1;
    return !coding::is_jpeg(code) || bits == 8 || bits == 16 || bits == 24;
}

// `count` covers the colour samples and `extra` comes on top: RGB with alpha, at 8 bits, has 4
// samples, 32 pixel bits and 24 colour bits. The longest case here is four inks with alpha, so
// bits_per_sample must hold five entries.
void set_samples(TIF_info& page, uint16_t interpretation, uint16_t count, uint16_t bits, uint16_t extra = 0) {
    page.photometric = interpretation;
    page.samples_per_pixel = count + extra;
    page.extra_samples = extra;
    std::fill_n(page.bits_per_sample, page.samples_per_pixel, bits);
    page.pixel_bits = page.samples_per_pixel * bits;
    page.color_bits = count * bits;
}

void choose_bitonal_samples(const page_request& request, TIF_info& page) {
    const const_palette_span colors = request.image.colors();
    // Only pure black and white, in either order, can do without a colour map.
    if (!std::ranges::is_permutation(colors, black_and_white)) return set_samples(page, photometric::palette, 1, 1);

    const bool zero_is_black = request.options.photometric == photometric::black_is_zero;
    set_samples(page, zero_is_black ? photometric::black_is_zero : photometric::white_is_zero, 1, 1);
    // The bits are inverted when the palette and the chosen photometric disagree on what 0 means.
    // A palette in the order of black_and_white stays as it is under black_is_zero and is inverted
    // under white_is_zero; the reverse order does the opposite.
    page.inverts_data = (colors[0] == black_and_white[0]) != zero_is_black;
}

void choose_indexed_samples(const page_request& request, TIF_info& page) {
    const bool is_jpeg = coding::is_jpeg(page.compression);
    // A grey palette needs no map. palette_as_gray treats other palettes the same way, but not for
    // JPEG, where coloured entries become YCbCr below.
    if (is_gray_scale(request.image.colors()) || (request.options.palette_as_gray && !is_jpeg))
        return set_samples(page, photometric::black_is_zero, 1, 8);
    if (is_jpeg) return set_samples(page, photometric::ycbcr, 3, 8);
    set_samples(page, photometric::palette, 1, 8);
}

void choose_gray16_samples(const page_request& request, TIF_info& page) {
    set_samples(page, photometric::black_is_zero, 1, 16);
    uint32_t mask = 0;
    IO_attribute_get(request.io, QM_ATTRIBUTE_GRAY16_MASK, &mask);
    // A mask of 0, the starting value, means that all 16 bits count. A mask of 0x0FFF gives 12,
    // and wider masks are held at 16.
    page.significant_bits = mask == 0 ? 16 : std::min<int32_t>(std::bit_width(mask), 16);
}

void choose_color_samples(const page_request& request, TIF_info& page) {
    if (coding::is_jpeg(page.compression)) return set_samples(page, photometric::ycbcr, 3, 8);

    // This is 1 or 0: alpha of another depth than 8 bits is left out of the page.
    const uint16_t extra = request.alpha && request.alpha->header.bits == 8;
    const bool as_inks = request.options.photometric == photometric::separated;
    set_samples(page, as_inks ? photometric::separated : photometric::rgb, as_inks ? 4 : 3, 8, extra);
    // JPEG has returned by now, so its pages stay contiguous; read_strip_streams refuses planes.
    if (request.options.planar) page.planar_configuration = planar;
}

Status choose_samples(const page_request& request, TIF_info& page) {
    const int32_t bits = request.image.header.bits;
    if (!is_supported_depth(bits)) return fail(QM_ERR_OPTION, request.options.photometric);
    if (!coding_suits_depth(page.compression, bits)) return fail(QM_ERR_COMPRESSION, request.compression);

    switch (bits) {
        case 1: choose_bitonal_samples(request, page); break;
        // Four-bit images keep their palette even when its colours are all grey.
        case 4: set_samples(page, photometric::palette, 1, 4); break;
        case 8: choose_indexed_samples(request, page); break;
        case 16: choose_gray16_samples(request, page); break;
        default: choose_color_samples(request, page); break;
    }
    return {};
}

Status check_class_f(const TIF_info& page) {
    Status status;
    const auto demand = [&](bool holds, fax_rule rule) {
        // A later broken rule replaces an earlier one, so a page with both a wrong width and a
        // wrong coding reports the coding.
        if (!holds) status = fail(QM_ERR_TIFF_CLASS_F, rule);
    };
    demand(std::ranges::count(class_f_widths, page.width) > 0, fax_rule::width);
    demand(photometric::is_gray(page.photometric), fax_rule::photometric);
    demand(page.compression == coding::group3, fax_rule::coding);
    demand(page.pixel_bits == 1, fax_rule::depth);
    demand(page.samples_per_pixel == 1, fax_rule::samples);
    return status;
}

/// Both return the number of strips or tiles of one plane.
uint64_t cut_into_strips(TIF_info& page, uint64_t rows) {
    // JPEG gets one strip for the whole page, whatever was asked, because TIF_jpeg_write records
    // strip 0 alone. For other codings, 0 rows become 1. The page must have at least one row, or
    // the clamp's bounds would cross and the division below would have a divisor of 0.
    page.rows_per_strip = coding::is_jpeg(page.compression)
                              ? page.length
                              : static_cast<uint32_t>(std::clamp<uint64_t>(rows, 1, page.length));
    page.strips_per_image = divide_rounding_up(page.length, page.rows_per_strip);
    return page.strips_per_image;
}

uint64_t cut_into_tiles(TIF_info& page, uint32_t width, uint32_t length) {
    // The exchange stores the tile's side in the page and divides the image's old one: 1000 by 700
    // in tiles of 256 by 256 gives 4 across and 3 down, 12 in all. From here on a tile is treated
    // as a page with a single strip.
    const uint64_t across = divide_rounding_up(std::exchange(page.width, width), width);
    const uint64_t down = divide_rounding_up(std::exchange(page.length, length), length);
    page.rows_per_strip = length;
    page.strips_per_image = 1;
    return across * down;
}

/// TIFF 6.0 lets a tile side be only a multiple of 16, so the tiles may be fewer than asked for.
uint32_t tile_side(uint32_t side, uint32_t tiles) {
    // For a side of 100 and 10 tiles the share is 10, which rounds up to 16 and gives 7 tiles. A
    // request for 0 tiles counts as 1.
    const uint32_t share = divide_rounding_up(side, std::max(tiles, 1U));
    return divide_rounding_up(share, tile_side_step) * tile_side_step;
}

Result<uint64_t> cut_up(const TIF_option_block& options, TIF_info& page) {
    // These options become divisors, so 0 must not get through.
    const auto at_least_1 = [](uint32_t option) { return std::max(option, 1U); };
    switch (options.layout) {
        case QM_TIFF_LAYOUT_STRIPS_BY_COUNT:
            // Rounding up keeps the number of strips within the request, though it may fall short:
            // 10 rows in 7 strips gives 2 rows a strip and so 5 strips.
            return cut_into_strips(page, divide_rounding_up(page.length, at_least_1(options.strip_count)));
        case QM_TIFF_LAYOUT_STRIPS_BY_SIZE:
            // Rounding down keeps to the size asked for: 8192 bytes at a stride of 3000 gives 2
            // rows. A size below one row gives 0, which cut_into_strips raises to 1.
            return cut_into_strips(page, options.strip_size / row_stride(page.width, page.pixel_bits));
        case QM_TIFF_LAYOUT_TILES_BY_SIZE:
            // Image sizes are signed 32-bit elsewhere, and tiles_of in filter.cpp would count a
            // larger side as one tile.
            if (std::max(options.tile_width, options.tile_length) > INT32_MAX)
                return fail(QM_ERR_TIFF_DIMENSION, options.tile_width, options.tile_length);
            return cut_into_tiles(page, at_least_1(options.tile_width), at_least_1(options.tile_length));
        case QM_TIFF_LAYOUT_TILES_BY_COUNT:
            return cut_into_tiles(page, tile_side(page.width, options.tiles_across),
                                  tile_side(page.length, options.tiles_down));
        default: return fail(QM_ERR_OPTION, layout_option_id, options.layout);
    }
}

Status lay_out(const TIF_option_block& options, TIF_info& page) {
    const uint64_t pieces = QM_TRY(cut_up(options, page));
    // Every strip or tile must have its place in both arrays, or the writer would note it beyond them.
    if (pieces > max_block_size / page.plane_count())
        return fail(QM_ERR_NO_MEMORY, saturated<int32_t>(static_cast<int64_t>(pieces)));
    // The bound above divides instead of multiplying, so this product can neither wrap nor pass
    // max_block_size. Twelve tiles in three planes need 36 entries.
    const auto count = static_cast<int64_t>(pieces * page.plane_count());
    QM_TRY(page.all_offsets.resize(count));
    QM_TRY(page.all_byte_counts.resize(count));
    page.strips_per_plane = static_cast<uint32_t>(pieces);
    return {};
}

Status put_color_map(const_palette_span colors, TIF_tag_dir& tags) {
    std::vector<uint16_t> map;
    // TIFF wants all reds, then all greens, then all blues, as 16-bit values: 16 colours give 48
    // numbers, and 0xFF is stored as 0xFF00.
    for (const auto channel : {&palette_entry::red, &palette_entry::green, &palette_entry::blue}) {
        for (const palette_entry& entry : colors) map.push_back(static_cast<uint16_t>(entry.*channel << 8));
    }
    return tags.put<uint16_t>(tag::color_map, map);
}

Status put_size_tags(const page_request& request, TIF_info& page) {
    TIF_tag_dir& tags = page.tags;
    uint32_t subfile_type =
        request.options.subfile_type == automatic_subfile_type ? page_of_many : request.options.subfile_type;
    // A number supplied through the descriptor's tags goes before the option; without one the
    // choice above stands.
    if (uint32_t given = subfile_type; IO_tag_number_get(request.io, callback_id(tag::new_subfile_type), given))
        subfile_type = given;
    QM_TRY(tags.put_long(tag::new_subfile_type, subfile_type));
    // The page record may hold a tile's size by now, so the image's size has to come from the
    // request.
    QM_TRY(tags.put_long(tag::image_width, request.image.header.width));
    QM_TRY(tags.put_long(tag::image_length, request.image.header.height));
    // The arrays take their full room in the directory now, although the places of the data are
    // not known yet.
    QM_TRY(put_strip_tags(page));

    if (page.is_tiled) {
        QM_TRY(tags.put_long(tag::tile_width, page.width));
        return tags.put_long(tag::tile_length, page.length);
    }
    // A short holds up to 65535 rows; a strip of 70000 needs the long form.
    if (page.rows_per_strip > UINT16_MAX) return tags.put_long(tag::rows_per_strip, page.rows_per_strip);
    return tags.put_short(tag::rows_per_strip, static_cast<uint16_t>(page.rows_per_strip));
}

Status put_sample_tags(const page_request& request, TIF_info& page) {
    TIF_tag_dir& tags = page.tags;
    QM_TRY(tags.put_short(tag::samples_per_pixel, page.samples_per_pixel));
    QM_TRY(tags.put(tag::bits_per_sample, page.sample_bits()));
    QM_TRY(tags.put_short(tag::photometric, page.photometric));
    QM_TRY(tags.put_short(tag::fill_order, page.fill_order));
    if (page.pixel_bits > 1) QM_TRY(tags.put_short(tag::planar_configuration, page.planar_configuration));
    // One value is enough, as there is never more than one extra sample.
    if (page.extra_samples > 0) QM_TRY(tags.put_short(tag::extra_samples, unassociated_alpha));
    return page.photometric == photometric::palette ? put_color_map(request.image.colors(), tags) : Status();
}

Status put_jpeg_tags(TIF_info& page) {
    TIF_tag_dir& tags = page.tags;
    if (jpeg_option_block().mode == QM_JPEG_MODE_LOSSLESS) {
        if (page.compression == coding::old_jpeg) return fail(QM_ERR_COMPRESSION, QM_COMPRESSION_JPEG);
        // Without this tag a reader assumes chroma halved both ways, which would be wrong for a
        // lossless stream.
        constexpr uint16_t no_subsampling[] = {1, 1};
        if (page.photometric == photometric::ycbcr) QM_TRY(tags.put<uint16_t>(tag::ycbcr_subsampling, no_subsampling));
    }
    if (page.compression != coding::old_jpeg) return {};

    // These zeros hold one place per component. After coding, point_into_stream in jpeg_writer.cpp
    // puts the real offsets under the same tags, with the same number of entries.
    const std::vector<uint32_t> table_offsets(page.samples_per_pixel);
    for (const tag tables : {tag::jpeg_quant_tables, tag::jpeg_dc_tables, tag::jpeg_ac_tables})
        QM_TRY(tags.put<uint32_t>(tables, table_offsets));
    QM_TRY(tags.put_long(tag::jpeg_stream, 0));
    QM_TRY(tags.put_long(tag::jpeg_stream_length, 0));
    return tags.put_short(tag::jpeg_process, baseline_jpeg_process);
}

Status put_coding_tags(const page_request& request, TIF_info& page) {
    QM_TRY(page.tags.put_short(tag::compression, page.compression));
    if (coding::is_jpeg(page.compression)) return put_jpeg_tags(page);
    if (page.compression != coding::group3) return {};

    const uint32_t dimensions = request.compression == QM_COMPRESSION_G3_2D ? t4_two_dimensional : 0;
    // Class F alone asks for aligned line ends; a plain one-dimensional page gets a value of 0.
    return page.tags.put_long(tag::t4_options, dimensions | (request.options.class_f ? t4_aligned_eols : 0));
}

}  // namespace

Status TIF_tags_build(const page_request& request, TIF_info& page) {
    const TIF_option_block& options = request.options;
    page.width = request.image.header.width;
    page.length = request.image.header.height;
    page.is_tiled = (options.layout & tiled_layouts) != 0;
    page.compression = QM_TRY(coding_for(request, page.is_tiled));
    page.planar_configuration = contiguous;

    // JPEG keeps the high bit first whatever the option says. For other codings, any value but
    // QM_FILL_HIGH_BIT_FIRST selects the low bit.
    const bool keeps_bit_order = options.fill_order == QM_FILL_HIGH_BIT_FIRST || coding::is_jpeg(page.compression);
    page.fill_order = keeps_bit_order ? QM_FILL_HIGH_BIT_FIRST : QM_FILL_LOW_BIT_FIRST;

    QM_TRY(choose_samples(request, page));
    // This has to come before lay_out, which may replace the image's width with a tile's, and
    // after choose_samples, whose results it checks.
    if (options.class_f) QM_TRY(check_class_f(page));
    QM_TRY(lay_out(options, page));

    QM_TRY(put_size_tags(request, page));
    QM_TRY(put_sample_tags(request, page));
    return put_coding_tags(request, page);
}

// Both arrays must have been sized by lay_out. Their entries run plane after plane, in the order
// that TIF_info::strip_index computes.
Status put_strip_tags(TIF_info& page) {
    QM_TRY(page.tags.put<uint32_t>(page.is_tiled ? tag::tile_offsets : tag::strip_offsets, page.all_offsets));
    return page.tags.put<uint32_t>(page.is_tiled ? tag::tile_byte_counts : tag::strip_byte_counts,
                                   page.all_byte_counts);
}

}  // namespace qm::tiff
