/*
 * Turns a page's directory into the numbers that the pixel readers work with. read_page_tags()
 * finds and reads the directory, TIF_info_read() derives size, samples, colors and strips or tiles
 * from its tags, and TIF_DIB_header_make() picks the bitmap to be made of them. They have to run
 * in that order, since they share one TIF_info that each fills further. Tags that are absent or
 * odd are mostly replaced by a likely value, and a page is refused where none would do.
 */
#include "formats/tiff/page_reader.hpp"

#include <algorithm>
#include <numeric>

#include "core/modules.hpp"
#include "core/settings.hpp"
#include "formats/tiff/page_cache.hpp"
#include "image/resolution.hpp"
#include "io/tags.hpp"

namespace qm::tiff {
namespace {

struct coding_name {
    uint16_t code;
    int32_t compression;
};

// Searched from the top in both directions, so the order counts: QM_COMPRESSION_JPEG stands here
// twice, and a lookup by it finds old_jpeg.
constexpr coding_name coding_names[] = {
    {coding::none, QM_COMPRESSION_NONE},
    {coding::packbits, QM_COMPRESSION_PACKBITS},
    {coding::huffman, QM_COMPRESSION_HUFFMAN},
    {coding::group3, QM_COMPRESSION_G3},
    {coding::group4, QM_COMPRESSION_G4},
    {coding::lzw, QM_COMPRESSION_LZW},
    {coding::old_jpeg, QM_COMPRESSION_JPEG},
    {coding::jpeg, QM_COMPRESSION_JPEG},
    {coding::abic_bitonal, QM_COMPRESSION_ABIC_BITONAL},
    {coding::abic_gray, QM_COMPRESSION_ABIC_GRAY},
    {coding::jbig, QM_COMPRESSION_JBIG},
    {coding::abic, QM_COMPRESSION_ABIC},
};

// Callers have always been told of some missing and impossible tags by this code.
constexpr int32_t unusable_tags = QM_ERR_NO_MEMORY;

constexpr size_t color_channels = 3;
constexpr size_t ink_channels = 4;

uint16_t short_value(const TIF_tag_dir& tags, tag id, uint16_t absent) {
    return static_cast<uint16_t>(tags.number(id).value_or(absent));
}

void TIF_tags_report(const IO_descriptor& io, const TIF_tag_dir& tags) {
    if (!IO_tag_set_exists(io)) return;
    for (const TIF_tag_dir::entry& field : tags.entries()) {
        const const_bytes value = field.size() > 0 ? tags.value(field) : const_bytes();
        IO_tag_set(io, callback_id(field.id), field.type, value);
    }
}

// A compression that the table does not list is taken as a TIFF code itself, cut to 16 bits.
uint16_t assumed_coding(int32_t compression) {
    const auto* name = std::ranges::find(coding_names, compression, &coding_name::compression);
    return name == std::end(coding_names) ? static_cast<uint16_t>(compression) : name->code;
}

Status read_size(TIF_info& page) {
    // One tile tag without the other does not make a page tiled; its size then comes from the
    // image tags.
    page.is_tiled = page.tags.has(tag::tile_width) && page.tags.has(tag::tile_length);
    const tag width = page.is_tiled ? tag::tile_width : tag::image_width;
    const tag length = page.is_tiled ? tag::tile_length : tag::image_length;
    // Old JPEG pages may lack the size tags and go on with zeros, which TIF_info_read() lets pass
    // for them alone.
    if (!(page.tags.has(width) && page.tags.has(length)) && page.compression != coding::old_jpeg)
        return fail(unusable_tags);

    const auto magnitude = [&](tag id) {
        // Sizes are read as signed and lose their sign: 0xFFFFFF9C is -100 and gives 100. In 64
        // bits even INT32_MIN has a magnitude, which is then capped at INT32_MAX so that the later
        // casts to int32_t stay positive.
        const int64_t size = static_cast<int32_t>(page.tags.number(id).value_or(0));
        return static_cast<uint32_t>(std::min<int64_t>(std::abs(size), INT32_MAX));
    };
    page.width = magnitude(width);
    page.length = magnitude(length);
    return {};
}

Status read_samples(TIF_info& page) {
    const TIF_tag_dir& tags = page.tags;
    // A stated count of 0 is read as 1, so there is at least one sample to take a depth from.
    const uint16_t samples = std::max<uint16_t>(short_value(tags, tag::samples_per_pixel, 1), 1);
    if (samples > QM_TIF_MAX_SAMPLES) return fail(unusable_tags, samples, QM_TIF_MAX_SAMPLES);
    page.samples_per_pixel = samples;

    // Samples without a depth of their own take the first one's: three samples with the single
    // value 8 become 8, 8, 8 and 24 bits a pixel.
    const uint16_t first_bits = short_value(tags, tag::bits_per_sample, 1);
    for (size_t i = 0; i < samples; ++i)
        page.bits_per_sample[i] = static_cast<uint16_t>(tags.number(tag::bits_per_sample, i).value_or(first_bits));
    const int32_t bits = std::reduce(page.sample_bits().begin(), page.sample_bits().end(), 0);
    if (bits == 0 || bits > UINT16_MAX) return fail(QM_ERR_HEADER_INVALID, bits);
    // color_bits covers all samples only for now. TIF_DIB_header_make() takes the extra ones out.
    page.pixel_bits = page.color_bits = static_cast<uint16_t>(bits);

    page.planar_configuration = short_value(tags, tag::planar_configuration, contiguous);
    page.fill_order = short_value(tags, tag::fill_order, QM_FILL_HIGH_BIT_FIRST);
    if (page.fill_order != QM_FILL_HIGH_BIT_FIRST && page.fill_order != QM_FILL_LOW_BIT_FIRST) {
        // An impossible fill order is replaced by the low bit first for Group 3 and by the high
        // bit first for all else.
        page.fill_order = page.compression == coding::group3 ? QM_FILL_LOW_BIT_FIRST : QM_FILL_HIGH_BIT_FIRST;
    }
    return {};
}

/// The stated interpretation, or for one that TIFF does not have the likeliest.
uint16_t photometric_of(const TIF_info& page) {
    const uint16_t stated = short_value(page.tags, tag::photometric, photometric::white_is_zero);
    // Numbers in this range pass as stated even if form_of() has no case for them; it refuses
    // those.
    if (stated <= photometric::cielab) return stated;
    if (coding::is_fax(page.compression)) return photometric::white_is_zero;

    // The depth of the whole pixel decides: three samples of 8 bits are too deep for a palette and
    // count as RGB, one sample of 8 bits does not.
    const bool is_deep = page.pixel_bits > max_indexed_bits;
    switch (page.compression) {
        case coding::none:
        case coding::lzw:
        case coding::packbits: return is_deep ? photometric::rgb : photometric::palette;
        case coding::old_jpeg: return is_deep ? photometric::rgb : photometric::black_is_zero;
        default: return stated;
    }
}

Status read_palette(const TIF_info& page, palette_table& palette) {
    palette = {};
    const auto map = QM_TRY(page.tags.numbers(tag::color_map));
    if (map.empty()) {
        const bool is_indexed = photometric::is_gray(page.photometric) || page.photometric == photometric::palette;
        // The ramp follows the first sample's depth, held between 1 and max_indexed_bits, so
        // deeper gray samples get the longest ramp.
        if (is_indexed) palette = gray_ramp(std::clamp<int32_t>(page.bits_per_sample[0], 1, max_indexed_bits));
        return {};
    }

    // The map holds all reds, then all greens, then all blues. With 768 values count is 256, and
    // entry 5 takes its red from 5, its green from 261 and its blue from 517. The check below
    // keeps the loop within the palette.
    const size_t count = map.size() / color_channels;
    if (count > palette.size()) return fail(QM_ERR_HEADER_INVALID, map.size(), palette.size() * color_channels);

    // Some writers store 8-bit levels in the 16-bit values.
    const int shift = std::ranges::max(map) > UINT8_MAX ? 8 : 0;
    // With 16-bit levels 0xFF00 becomes 255. If no value in the whole map exceeds 255, the shift
    // is 0 and 255 stays 255.
    const auto level = [&](size_t index) { return static_cast<uint8_t>(map[index] >> shift); };
    for (size_t i = 0; i < count; ++i)
        palette[i] = {.blue = level(2 * count + i), .green = level(count + i), .red = level(i)};
    return {};
}

QM_resolution resolution_of(const TIF_tag_dir& tags) {
    const rational x = tags.fraction(tag::x_resolution).value_or(rational());
    const rational y = tags.fraction(tag::y_resolution).value_or(rational());
    // A unit that is absent or unknown counts as inches.
    const uint16_t stated = short_value(tags, tag::resolution_unit, unit::inch);
    const int32_t own = stated == unit::none         ? QM_UNIT_NONE
                        : stated == unit::centimeter ? QM_UNIT_CENTIMETER
                                                     : QM_UNIT_INCH;
    return {x.numerator, x.denominator, y.numerator, y.denominator, own};
}

/// Writers mix the tags of strips and tiles up.
Result<buffer<uint32_t>> strip_or_tile_numbers(const TIF_info& page, tag of_strips, tag of_tiles) {
    // The kind that fits the page is preferred, and the other is used only in its absence: a tiled
    // page without tile offsets takes the strip offsets, and a page of strips without strip
    // offsets takes the tile offsets.
    const bool take_tiles = page.is_tiled ? page.tags.has(of_tiles) : !page.tags.has(of_strips);
    return page.tags.numbers(take_tiles ? of_tiles : of_strips);
}

Status lay_out_strips(TIF_info& page) {
    // Without offsets the pixels are assumed to be one strip right behind the directory. This also
    // ensures that read_layout() has an entry to point to and that count below is not 0.
    if (page.all_offsets.empty()) {
        QM_TRY(page.all_offsets.resize(1));
        page.all_offsets[0] = page.tags.end();
    }
    // Byte counts that do not match the offsets one to one are dropped as a whole, and byte_counts
    // becomes null.
    if (page.all_byte_counts.size() != page.all_offsets.size()) page.all_byte_counts = {};

    const auto count = static_cast<uint32_t>(page.all_offsets.size());
    const uint32_t stated =
        page.tags.has(tag::rows_per_strip) ? page.tags.number(tag::rows_per_strip).value_or(1) : page.length;
    // The strips must be high enough to share out the page's rows: 1000 rows in 4 strips with 100
    // stated give 250. A stated number above the page's length is cut to it, so a huge one means a
    // single strip.
    page.rows_per_strip = std::min(std::max({stated, page.length / count, 1U}), page.length);
    page.strips_per_image = page.strips_per_plane = count / static_cast<uint32_t>(page.plane_count());
    // A tile asked for on a page of strips is ignored, or the offsets would start at the wrong
    // strip.
    page.first_tile = 0;
    return {};
}

Status lay_out_tile(TIF_info& page) {
    const auto count = static_cast<uint32_t>(page.all_offsets.size());
    // This also refuses a page without offsets, as even tile 0 is not below a count of 0.
    // read_layout() relies on it when it indexes with first_tile.
    if (page.first_tile >= count) return fail(QM_ERR_TIFF_INFO_MISSING, page.first_tile, count);
    if (!page.all_byte_counts.empty() && page.all_byte_counts.size() != count)
        return fail(unusable_tags, page.all_byte_counts.size(), count);

    // The chosen tile is read like a whole image of one strip that is as high as the tile.
    page.rows_per_strip = page.length;
    page.strips_per_image = 1;
    page.strips_per_plane = count / page.samples_per_pixel;
    return {};
}

Status read_layout(TIF_info& page) {
    page.all_offsets = QM_TRY(strip_or_tile_numbers(page, tag::strip_offsets, tag::tile_offsets));
    page.all_byte_counts = QM_TRY(strip_or_tile_numbers(page, tag::strip_byte_counts, tag::tile_byte_counts));
    QM_TRY(page.is_tiled ? lay_out_tile(page) : lay_out_strips(page));

    // These point into the page's own buffers, so resizing all_offsets or all_byte_counts later
    // would leave them dangling. They start at the chosen tile, and offset_count counts from there
    // to the end.
    page.offsets = &page.all_offsets[page.first_tile];
    page.byte_counts = page.all_byte_counts.empty() ? nullptr : &page.all_byte_counts[page.first_tile];
    page.offset_count = static_cast<uint32_t>(page.all_offsets.size()) - page.first_tile;
    return {};
}

/// The bitmap that a page's pixels become.
struct pixel_form {
    // The samples of a pixel that carry color; those beyond are extra.
    size_t channels;
    int32_t bits;
    uint32_t storage = QM_STORAGE_PLAIN;
    // With 0 no alpha bitmap is made, even if the page has extra samples.
    int32_t alpha_bits = 8;
};

Result<pixel_form> single_channel_form(const TIF_info& page) {
    const int32_t bits = page.bits_per_sample[0];
    if (bits == 1 && coding::is_fax(page.compression)) {
        // Only Group 3 data can set this, so two-level Huffman and Group 4 pages become runs
        // whatever their options say. Two-dimensional Group 3 goes on to a plain bitmap of 1 bit.
        const bool is_two_dimensional =
            page.compression == coding::group3 && (page.tags.number(tag::t4_options).value_or(0) & t4_two_dimensional);
        if (!is_two_dimensional) return pixel_form{1, 1, QM_STORAGE_RUNS, 0};
    }
    for (const int32_t depth : {1, 4, 8}) {
        // Depths are rounded up to the next that a bitmap can have: 2 and 3 bits give 4, 6 bits
        // give 8.
        if (bits <= depth) return pixel_form{1, depth, QM_STORAGE_PLAIN, depth};
    }
    if (bits > 16 || page.photometric == photometric::palette) return fail(QM_ERR_BIT_COUNT, bits);
    // What is left is gray of 9 to 16 bits, which falls to 8 where 16-bit gray is not supported.
    return ext_supports_gray16() ? pixel_form{1, 16, QM_STORAGE_GRAY16, 0} : pixel_form{1, 8, QM_STORAGE_PLAIN, 0};
}

Result<pixel_form> form_of(const TIF_info& page) {
    switch (page.photometric) {
        case photometric::white_is_zero:
        case photometric::black_is_zero:
        case photometric::palette: return single_channel_form(page);
        case photometric::rgb:
        case photometric::ycbcr:
        case photometric::cielab: return pixel_form{color_channels, 24};
        case photometric::separated:
            if (settings.cmyk_level == QM_COLOR_LEVEL_STORED) return pixel_form{ink_channels, 32, QM_STORAGE_CMYK};
            // The bitmap has three colors here, but all four inks still count as color, so the
            // fourth is not taken for alpha.
            return pixel_form{ink_channels, 24};
        default: return fail(QM_ERR_TIFF_PHOTOMETRIC, page.photometric);
    }
}

}  // namespace

Status read_page_tags(stream& data, int32_t page_number, void* context, TIF_info& page) {
    // Page 0 means the first page.
    page_number = page_number == 0 ? 1 : page_number;
    if (page_number < 0) return fail(QM_ERR_PAGE_MISSING, page_number);

    file_header header;
    if (TIF_page_cache* cache = TIF_page_cache::from(context)) {
        // chain_of() may read the stream again if its size has changed, so the page number is
        // checked against the chain as it is now.
        const page_chain& chain = *QM_TRY(cache->chain_of(data));
        if (static_cast<size_t>(page_number) > chain.size()) return fail(QM_ERR_PAGE_MISSING, page_number);
        header = chain.header();
        page.directory_offset = chain.directory(page_number - 1);
    } else {
        header = QM_TRY(data.read_header());
        page.directory_offset = QM_TRY(find_directory(data, header, page_number));
    }

    page.is_big_endian = header.order() == std::endian::big;
    page.byte_order_mark = header.mark;
    page.version = header.version;
    page.first_directory = header.first_directory;
    page.base_offset = static_cast<uint32_t>(data.base());
    QM_TRY(page.tags.read(data, page.directory_offset));
    // Unlike the offsets in the tags, this one counts from the start of the stream and not from
    // the TIFF's base.
    page.directory_end = page.base_offset + page.tags.end();
    return {};
}

Status TIF_info_read(const stream& data, const TIF_option_block& options, TIF_info& page, palette_table& palette) {
    TIF_tags_report(data.io(), page.tags);
    // The compression comes first because the size, the fill order and the photometric
    // interpretation all fall back on it. The layout comes last, since it needs the length and the
    // samples.
    page.compression = short_value(page.tags, tag::compression, assumed_coding(options.assumed_compression));
    QM_TRY(read_size(page));
    QM_TRY(read_samples(page));
    page.photometric = photometric_of(page);
    if ((page.width == 0 || page.length == 0) && page.compression != coding::old_jpeg) {
        return fail(QM_ERR_TIFF_DIMENSION, page.width, page.length);
    }

    QM_TRY(read_palette(page, palette));
    page.resolution = resolution_of(page.tags);
    return read_layout(page);
}

Result<page_headers> TIF_DIB_header_make(TIF_info& page) {
    const pixel_form form = QM_TRY(form_of(page));
    // An RGB page with four samples of 8 bits has three color samples, one extra sample and 24
    // color bits. A page with fewer samples than channels has none extra.
    const auto color_samples = page.sample_bits().first(std::min<size_t>(form.channels, page.samples_per_pixel));
    page.extra_samples = static_cast<uint16_t>(page.samples_per_pixel - color_samples.size());
    page.color_bits = std::reduce(color_samples.begin(), color_samples.end());

    const auto header = [&](int32_t bits, uint32_t storage) {
        return DIB_init_resolution(static_cast<int32_t>(page.width), static_cast<int32_t>(page.length), bits, storage,
                                   page.resolution);
    };
    page_headers headers{header(form.bits, form.storage)};
    if (page.extra_samples > 0 && form.alpha_bits > 0) headers.alpha = header(form.alpha_bits, QM_STORAGE_PLAIN);
    return headers;
}

Status announce(IO_descriptor& io, const page_headers& headers, const palette_table& palette) {
    QM_TRY(IO_DIB_create(io, headers.image, palette));
    return headers.alpha.bits == 0 ? Status() : IO_alpha_create(io, headers.alpha, gray_ramp(headers.alpha.bits));
}

std::optional<int32_t> library_compression(uint16_t code) {
    // Both JPEG codings give the same answer here, and a code outside the table gives none.
    const auto* name = std::ranges::find(coding_names, code, &coding_name::code);
    return name == std::end(coding_names) ? std::nullopt : std::optional(name->compression);
}

subsampling chroma_subsampling(const TIF_info& page) {
    if (page.samples_per_pixel == 1) return {};
    // TIFF's default of 2 by 2 is assumed only for YCbCr with three samples. Other pages without
    // the tag count as not subsampled, and a single sample has no chroma whatever the tag says.
    const uint32_t absent = page.photometric == photometric::ycbcr && page.samples_per_pixel == color_channels ? 2 : 1;
    return {page.tags.number(tag::ycbcr_subsampling, 0).value_or(absent),
            page.tags.number(tag::ycbcr_subsampling, 1).value_or(absent)};
}

}  // namespace qm::tiff
