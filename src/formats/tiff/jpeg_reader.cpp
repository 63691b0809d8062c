// JPEG data in its three forms: a stream per strip (TIFF Technical Note 2), and from TIFF 6.0 section 22 one stream for
// the page or bare strips whose tables the tags point to.
#include <algorithm>

#include "core/controls.hpp"
#include "formats/frame/conventions.hpp"
#include "formats/jpeg/reader.hpp"
#include "formats/tiff/pixel_readers.hpp"
#include "image/resolution.hpp"

namespace qm::tiff {
namespace {

using namespace std::string_view_literals;
using jpeg::color_model;
using jpeg::color_space;
using jpeg::fourth_component;
using jpeg::JPG_state;

// These two refusals have codes of the JPEG decoder's own.
constexpr int32_t too_many_codes = 4;
constexpr int32_t unusable_component_count = 5;

constexpr std::string_view start_of_image = "\xFF\xD8";
constexpr std::string_view start_of_scan = "\xFF\xDA";

// Some scanners put this before their first strip.
constexpr std::string_view scanner_preamble = "\xE4\x9D\x07\0\xE4\x9D\x07\0"sv;

/// The page's headers with the depth that its JPEG data decodes to.
page_headers headers_of_depth(const read_job& job, int32_t bits, bool has_alpha) {
    const auto header = [&](int32_t depth) {
        return DIB_init_resolution(job.headers.image.width, job.headers.image.height, depth,
                                   depth == 16 ? QM_STORAGE_GRAY16 : QM_STORAGE_PLAIN, job.page.resolution);
    };
    return {header(bits), has_alpha ? header(8) : bitmap_header{}};
}

/// Calls `read(strip, target)` with the stream at each strip.
Status for_each_strip(const read_job& job, const bitmap_header& header, auto read) {
    for (uint32_t strip = 0; strip < job.page.strips_per_image; ++strip) {
        const row_range rows = job.page.rows_of(strip);
        if (rows.count == 0) break;
        job.data.seek_to_read(job.page.offsets[strip]);
        QM_TRY(read(strip, jpeg::row_target{header.width, header.bits, rows.first, rows.count}));
    }
    return {};
}

bool has_jfif_segment(const stream& data, uint32_t offset) {
    constexpr size_t identifier_place = 6;
    uint8_t start[identifier_place + 4] = {};
    data.read_at(offset, start);
    return starts_with(start, "\xFF\xD8\xFF\xE0") && starts_with(const_bytes(start).subspan(identifier_place), "JFIF");
}

/// The colours that the tags demand of the stream at `offset`; nothing where its own markers decide. A stream whose
/// components have the ids 0, 1 and 2 would be taken for CIELab, which many YCbCr streams in TIFF files are not.
std::optional<color_model> tagged_model(const read_job& job, uint32_t offset) {
    const TIF_info& page = job.page;
    if (has_jfif_segment(job.data, offset)) return std::nullopt;
    switch (page.photometric) {
        case photometric::separated: return color_model{color_space::rgb, fourth_component::black};
        case photometric::ycbcr: return color_model{color_space::ycbcr};
        case photometric::rgb:
            return color_model{color_space::rgb, page.samples_per_pixel == jpeg::max_components
                                                     ? fourth_component::alpha
                                                     : fourth_component::ignored};
        default: return std::nullopt;
    }
}

Result<bitmap_info> describe_stream(const read_job& job, const JPG_option_block& options, uint32_t offset) {
    // Its tags are reported when it is decoded.
    IO_descriptor silent = job.io();
    silent.tag_set = silent.second_tag_set = nullptr;
    IO_seek_to_read(silent, job.data.base() + offset);
    return JPG_info_get(silent, options);
}

Status read_shared_tables(const read_job& job, JPG_state& state) {
    const const_bytes tables = job.page.tags.value(tag::jpeg_tables);
    if (tables.empty()) return {};
    IO_descriptor in_tag = job.io();
    IO_read_from_memory(in_tag, tables);
    return JPG_tables_read(in_tag, state);
}

Status read_strip_streams(const read_job& job) {
    if (job.page.has_planes()) return fail(QM_ERR_TIFF_PLANAR, job.page.planar_configuration);
    const JPG_option_block options = jpeg_option_block();
    JPG_state state;
    QM_TRY(read_shared_tables(job, state));

    const bitmap_info first = QM_TRY(describe_stream(job, options, job.page.offsets[0]));
    const auto model = tagged_model(job, job.page.offsets[0]);
    const page_headers headers =
        headers_of_depth(job, first.header.bits, model && model->fourth == fourth_component::alpha);
    QM_TRY(announce(job.io(), headers, first.palette));
    QM_TRY(for_each_strip(job, headers.image, [&](uint32_t, const jpeg::row_target& target) {
        return JPG_rows_read(job.io(), state, options, target, model);
    }));

    if (first.header.bits == 16)
        IO_attribute_set(job.io(), QM_ATTRIBUTE_GRAY16_MASK, (1 << std::min<int>(state.frame.precision, 16)) - 1);
    return {};
}

/// A stream for the page, in colours that the tags name.
Status read_whole_stream(const read_job& job, uint32_t offset, const color_model& model) {
    const JPG_option_block options = jpeg_option_block();
    const bitmap_info image = QM_TRY(describe_stream(job, options, offset));
    const page_headers headers = headers_of_depth(job, image.header.bits, false);
    QM_TRY(announce(job.io(), headers, image.palette));

    JPG_state state;
    job.data.seek_to_read(offset);
    const jpeg::row_target target{headers.image.width, headers.image.bits, 0, headers.image.height};
    return JPG_rows_read(job.io(), state, options, target, model);
}

/// Moves to the first start marker from an offset on, or without one to the last before it. Writers miss it both ways.
void seek_start_of_image(const stream& data, uint32_t offset) {
    const const_bytes marker = text_bytes(start_of_image);
    buffered_reader input(data.io(), std::endian::big);
    int64_t found = data.base() + offset;
    input.seek(found);
    if (input.search(marker)) return;

    for (input.seek(data.base()); input.search(marker); input.skip(1)) found = input.tell();
    input.seek(found);
}

/// Reads from where a tag says that a component's table lies. Components that it does not list share the last table.
Status read_table(const read_job& job, tag tables, int component, uint32_t skipped, bytes table) {
    std::optional<uint32_t> offset;
    for (int listed = component; listed >= 0 && !offset; --listed) offset = job.page.tags.number(tables, listed);
    if (!offset) return fail(QM_ERR_TIFF_INFO_MISSING, tables);

    const size_t found = job.data.read_at(uint64_t{*offset} + skipped, table);
    return found == table.size() ? Status() : fail(QM_ERR_HEADER_READ, table.size(), found);
}

Status read_quant_table(const read_job& job, int component, jpeg::quant_table& steps) {
    std::array<uint8_t, sizeof steps> stored{};
    QM_TRY(read_table(job, tag::jpeg_quant_tables, component, 0, bytes(stored).first(steps.size())));

    // No step is 0, so a first byte of 0 is the upper half of a 16-bit one.
    const bool is_wide = stored[0] == 0;
    if (is_wide) QM_TRY(read_table(job, tag::jpeg_quant_tables, component, 0, stored));
    for (size_t i = 0; i < steps.size(); ++i)
        steps[i] = is_wide ? load_be<uint16_t>(&stored[i * sizeof(uint16_t)]) : stored[i];
    return {};
}

Result<jpeg::JPG_huff_table> read_huffman_table(const read_job& job, tag tables, int component) {
    jpeg::huffman_spec spec;
    QM_TRY(read_table(job, tables, component, 0, spec.counts));
    if (spec.symbol_count() > jpeg::max_huffman_symbols) return fail(too_many_codes, spec.symbol_count());
    QM_TRY(read_table(job, tables, component, jpeg::max_code_length, bytes(spec.values).first(spec.symbol_count())));
    return jpeg::JPG_huff_table(spec, tables == tag::jpeg_dc_tables ? jpeg::dc_class : jpeg::ac_class);
}

Status TIF_JPEG_frame_setup(const read_job& job, JPG_state& state) {
    const TIF_info& page = job.page;
    const subsampling luma = chroma_subsampling(page);
    if (std::max(luma.across, luma.down) > jpeg::max_sampling_factor)
        return fail(QM_ERR_TIFF_TAG, tag::ycbcr_subsampling);

    state.frame = {.samples_per_line = static_cast<int32_t>(page.width), .component_count = page.samples_per_pixel};
    for (int c = 0; c < state.frame.stored_count(); ++c) {
        const auto index = static_cast<uint8_t>(c);
        state.frame.components[c] = {.id = index, .quant_table = index};
        QM_TRY(read_quant_table(job, c, state.quant[c]));
        state.dc_tables[c] = QM_TRY(read_huffman_table(job, tag::jpeg_dc_tables, c));
        state.ac_tables[c] = QM_TRY(read_huffman_table(job, tag::jpeg_ac_tables, c));
    }
    state.frame.components[0].sampling = jpeg::halves(static_cast<int>(luma.across), static_cast<int>(luma.down));
    state.restart_interval = static_cast<uint16_t>(page.tags.number(tag::jpeg_restart_interval).value_or(0));
    return {};
}

void skip_preamble(buffered_reader& input) {
    const const_bytes start = input.peek(scanner_preamble.size());
    if (starts_with(start, scanner_preamble)) return input.skip(std::ssize(scanner_preamble));
    if (!starts_with(start, start_of_scan)) return;

    input.skip(std::ssize(start_of_scan));
    const uint16_t length = input.read<uint16_t>();
    input.skip(std::max<int64_t>(length - int64_t{sizeof length}, 0));
}

Status TIF_JPEG_load(const read_job& job) {
    const TIF_info& page = job.page;
    const int components = page.samples_per_pixel;
    color_model model;
    if (components == jpeg::max_components) {
        model.fourth = page.photometric == photometric::separated ? fourth_component::inverted_black_and_inks
                                                                  : fourth_component::alpha;
    }
    const page_headers headers =
        headers_of_depth(job, components == 1 ? 8 : 24, model.fourth == fourth_component::alpha);
    QM_TRY(announce(job.io(), headers, page.tags.has(tag::color_map) ? job.palette : gray_ramp()));

    JPG_state state;
    QM_TRY(TIF_JPEG_frame_setup(job, state));
    if (page.planar_configuration != contiguous) return fail(QM_ERR_TIFF_PLANAR, page.planar_configuration);
    if (components == 2 || components > jpeg::max_components) return fail(unusable_component_count, components);
    if (page.width > UINT16_MAX || page.rows_per_strip > UINT16_MAX)
        return fail(QM_ERR_TIFF_DIMENSION, page.width, page.length);

    return for_each_strip(job, headers.image, [&](uint32_t strip, const jpeg::row_target& target) {
        jpeg::stream_input input(job.io());
        if (strip == 0) skip_preamble(input.data);
        state.frame.lines = target.row_count;
        return JPG_bare_scan_read(input, state, model, target);
    });
}

}  // namespace

Status TIF_jpeg_read(const read_job& job) {
    if (job.page.compression == coding::jpeg) return read_strip_streams(job);

    const uint32_t whole_stream = job.page.tags.number(tag::jpeg_stream).value_or(0);
    if (whole_stream == 0 || job.page.strips_per_image > 1) return TIF_JPEG_load(job);
    seek_start_of_image(job.data, whole_stream);
    const uint32_t start = QM_TRY(job.data.offset_here());
    // Only YCbCr is taken from the tags here: the stream's markers have always decided the rest.
    const std::optional<color_model> model = tagged_model(job, start);
    if (model && job.page.photometric == photometric::ycbcr) return read_whole_stream(job, start, *model);
    job.data.seek_to_read(start);
    return JPG_read(job.io(), jpeg_option_block());
}

}  // namespace qm::tiff
