/*
 * Turns the parameters found by parse_page() into page info or a bitmap. A table gives for each
 * coding byte the compression to report and the way to decode it, and ioca_read() chooses its path
 * by that. The decoders start where the parser stopped: those that read data here build a new
 * segment_stream from field_left and data_size, so nothing may move the stream in between. JPEG
 * data is first gathered in memory, and uniform tiles need no data at all.
 */
#include "formats/ioca/reader.hpp"

#include <array>

#include "codecs/ccitt/decoder.hpp"
#include "codecs/module_coders.hpp"
#include "core/controls.hpp"
#include "formats/frame/conventions.hpp"
#include "formats/ioca/parser.hpp"
#include "formats/ioca/segment_stream.hpp"
#include "formats/jpeg/reader.hpp"
#include "image/resolution.hpp"

namespace qm::ioca {
namespace {

// An add-on decoder does the work for module, and uniform fills the rows with one value. A coding
// that is unsupported can still be named in the page info.
enum class method { unsupported, raw, fax, module, uniform, jpeg };

struct coding {
    uint8_t id;
    int32_t compression;
    method read_by;
    // For the fax decoder; the other ways of reading leave it at 0.
    int32_t variant = 0;
};

constexpr auto codings = std::to_array<coding>({
    {ibm_mmr, QM_COMPRESSION_IBM_MMR, method::fax, QM_CCITT_IOCA_MMR},
    {uncompressed, QM_COMPRESSION_NONE, method::raw},
    {run_length, QM_COMPRESSION_RLE, method::unsupported},
    {abic, QM_COMPRESSION_ABIC_BITONAL, method::module},
    {concatenated_abic, QM_COMPRESSION_ABIC_GRAY, method::module},
    {full_tile, QM_COMPRESSION_NONE, method::uniform},
    {empty_tile, QM_COMPRESSION_NONE, method::uniform},
    {g3_1d, QM_COMPRESSION_G3, method::fax, QM_CCITT_1D},
    {g3_2d, QM_COMPRESSION_G3_2D, method::fax, QM_CCITT_2D},
    {g4, QM_COMPRESSION_G4, method::fax, QM_CCITT_G4},
    {jpeg, QM_COMPRESSION_JPEG, method::jpeg},
});

coding coding_of(const image_parameters& image) {
    const auto found = std::ranges::find(codings, image.compression, &coding::id);
    // An id that is not in the table is described as having no compression, but ioca_read()
    // refuses it.
    return found != codings.end() ? *found : coding{image.compression, QM_COMPRESSION_NONE, method::unsupported};
}

QM_resolution resolution_of(const image_parameters& image) {
    const int32_t unit = image.dots.base == ten_inches        ? QM_UNIT_10_INCHES
                         : image.dots.base == ten_centimetres ? QM_UNIT_10_CENTIMETERS
                                                              : QM_UNIT_NONE;
    return {image.dots.x, 1, image.dots.y, 1, unit};
}

page_info info_of(const image_parameters& image) {
    // Bitonal G3 1D and G4 images are stored as runs; the other codings, two-dimensional G3 and
    // MMR among them, get plain storage.
    const bool has_runs = image.bits == 1 && (image.compression == g3_1d || image.compression == g4);
    page_info info;
    info.header = DIB_init_resolution(image.width, image.height, image.bits,
                                      has_runs ? QM_STORAGE_RUNS : QM_STORAGE_PLAIN, resolution_of(image));
    // IOCA parameters bring no palette along, so indexed depths get a gray ramp. Greater depths
    // keep an empty palette.
    if (image.bits >= 1 && image.bits <= max_indexed_bits) info.palette = gray_ramp(image.bits);
    info.compression = coding_of(image).compression;
    return info;
}

Status read_bitonal(IO_descriptor& io, const image_parameters& image, const coding& used) {
    buffered_reader input(io, std::endian::big);
    segment_stream segment(input, image.field_left);
    // Joins the image data fields that follow one another, so the decoder sees one unbroken run of
    // data.
    image_data_source data(segment, image.data_size);
    const ccitt_read_options options{
        .variant = used.variant, .width = image.width, .rows = image.height, .fill_order = image.fill_order()};
    return used.read_by == method::raw ? ReadIOCA_raw(io, options, data) : CCITT_read(io, options, data);
}

Status read_abic(IO_descriptor& io, const image_parameters& image, const bitmap_header& header) {
    const QM_decoder decoder = QPr_ext_compression_decoder_get(QM_COMPRESSION_ABIC);
    if (!decoder) return fail(QM_ERR_ABIC_MISSING, missing_coder_mark, abic);
    // Packs two sizes into one word for the add-on decoder: the rest of the structured field
    // above, the size of the data field below. With 0x120 and 0x100 this gives 0x01200100. In a
    // bare segment the upper half is 0.
    const uint32_t sizes = image.field_left.value_or(0) << 16 | image.data_size;
    IO_byte_order_set(io, std::endian::big);  // for the words that the add-on decoder reads
    return run_decoder(decoder, io, header, {.subject = image.compression, .extra = static_cast<intptr_t>(sizes)});
}

Status read_uniform(IO_descriptor& io, const bitmap_header& header, uint8_t value) {
    return read_rows(io, header, row_order::top_down, [&](bytes row) {
        std::ranges::fill(row, value);
        return true;
    });
}

/// The size of the next image data field of the same image.
std::optional<uint32_t> next_data_size(segment_stream& segment) {
    while (const std::optional<field_head> field = segment.next_field()) {
        if (field->is_image_data()) return field->size;
        // The end codes count only in a field that is not extended, since an extended field has a
        // code of its own that may have the same value.
        const bool is_end = field->code == end_image_content || field->code == end_segment;
        if ((is_end && !field->is_extended) || !segment.skip(field->size)) break;
    }
    return std::nullopt;
}

Result<buffer<uint8_t>> collect_data(IO_descriptor& io, const image_parameters& image) {
    buffered_reader input(io, std::endian::big);
    segment_stream segment(input, image.field_left);
    buffer<uint8_t> data;
    size_t used = 0;
    // The first size comes from the parser, which has read that field's head already; the later
    // ones come from the stream. A first field of size 0 does no harm, as the loop just goes on to
    // the next.
    for (std::optional<uint32_t> size = image.data_size; size; size = next_data_size(segment)) {
        // Grows to twice what is used plus the new part, so that many small fields do not each
        // cause a copy: with 1000 bytes used and 1000 to come, the buffer gets 3000.
        if (used + *size > data.size()) QM_TRY(data.resize(static_cast<int64_t>(used) * 2 + *size));
        if (!segment.read(data.span().subspan(used, *size))) return fail(QM_ERR_PIXELS_READ);
        used += *size;
    }
    if (used == 0) return fail(QM_ERR_PIXELS_READ);
    // Cuts off the spare room, so that the JPEG reader sees only bytes that were read.
    QM_TRY(data.resize(static_cast<int64_t>(used)));
    return data;
}

Status read_jpeg(IO_descriptor& io, const image_parameters& image) {
    const buffer<uint8_t> data = QM_TRY(collect_data(io, image));
    // The copy is turned to the buffer in memory, while io is kept for the caller. The buffer has
    // to live until JPG_read() is done.
    IO_descriptor in_memory = io;
    IO_read_from_memory(in_memory, data);

    // The stream may leave its frame header out.
    JPG_option_block options = jpeg_option_block();
    options.format = QM_FORMAT_IOCA;
    options.frame_bits = image.bits;
    options.frame_width = image.width;
    options.frame_height = image.height;
    QM_TRY(JPG_read(in_memory, options));
    // Comes after JPG_read(), so that the resolution given by the IOCA parameters is the last one
    // set.
    IO_resolution_set(io, resolution_of(image));
    return {};
}

}  // namespace

Result<page_info> ioca_info_get(filter_frame& frame) { return info_of(QM_TRY(parse_page(frame))); }

Status ioca_read(filter_frame& frame) {
    IO_descriptor& io = frame.io;
    const image_parameters image = QM_TRY(parse_page(frame));
    const coding used = coding_of(image);
    const bool is_bitonal_coding = used.read_by == method::raw || used.read_by == method::fax;
    // The raw and fax paths handle one bit per pixel. This is checked before a bitmap is created.
    if (used.read_by == method::unsupported || (is_bitonal_coding && image.bits != 1)) {
        return fail(QM_ERR_IOCA_COMPRESSION, image.compression);
    }
    // JPEG leaves before IO_DIB_create(), which the paths below share.
    if (used.read_by == method::jpeg) return read_jpeg(io, image);

    const page_info info = info_of(image);
    QM_TRY(IO_DIB_create(io, info.header, info.colors()));
    IO_resolution_set(io, resolution_of(image));
    if (is_bitonal_coding) return read_bitonal(io, image, used);
    if (used.read_by == method::module) return read_abic(io, image, info.header);
    return read_uniform(io, info.header, image.compression == full_tile ? UINT8_MAX : 0);
}

Result<tile_counts> ioca_tile_count_get(filter_frame& frame) {
    const Result<image_parameters> image = parse_page(frame);
    // Parsing has moved the stream, so it is put back, whether or not the parsing worked.
    frame.seek(0);
    // A failure is not passed on; the caller gets default counts instead.
    return image.ok() ? image.value().tiles : tile_counts{};
}

}  // namespace qm::ioca
