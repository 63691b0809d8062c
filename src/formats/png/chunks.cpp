/*
 * Collects what a decoder must know before the pixels: size, format, resolution, palette and the
 * place of the first IDAT. PNG_chunks_read computes the end of each chunk from its head, lets
 * read_chunk parse it, and moves to that end however much the parser consumed. The first error is
 * kept while the walk goes on, and it decides the result.
 */
#include "formats/png/chunks.hpp"

#include "codecs/deflate/checksums.hpp"

namespace qm::png {
namespace {

constexpr uint8_t adam7_method = 1;

Status parse_IHDR(byte_reader fields, PNG_header& header) {
    header.width = fields.read<uint32_t>();
    header.height = fields.read<uint32_t>();
    header.format.depth = fields.read<uint8_t>();
    header.format.color = static_cast<color_type>(fields.read<uint8_t>());
    fields.skip(2);  // there is only one method of compression and one of filtering
    // Any method but 1 counts as not interlaced.
    header.is_interlaced = fields.read<uint8_t>() == adam7_method;

    const auto is_valid_size = [](uint32_t size) { return size > 0 && size <= INT32_MAX; };
    // The overrun is tested after all reads, so a chunk that is too short fails here. The upper
    // limit lets later code hold the sizes in signed 32 bits.
    if (fields.overran() || !is_valid_size(header.width) || !is_valid_size(header.height) ||
        !header.format.is_valid()) {
        return fail(QM_ERR_HEADER_INVALID, IHDR_size);
    }
    const bool is_gray = header.format.color == color_type::gray;
    // Samples of 16 bits are reduced to 8 later, so the ramp is capped at that depth. A PLTE that
    // follows replaces it.
    header.palette = is_gray ? gray_ramp(std::min<int32_t>(header.format.depth, max_indexed_bits)) : palette_table{};
    header.has_palette_chunk = false;
    return {};
}

Status parse_pHYs(byte_reader fields, PNG_header& header) {
    // The denominators keep their default of 1, so 2835 pixels per metre are stored as 2835/1.
    header.resolution.x_numerator = fields.read<uint32_t>();
    header.resolution.y_numerator = fields.read<uint32_t>();
    header.resolution.unit = fields.read<uint8_t>() == pHYs_meter ? QM_UNIT_METER : QM_UNIT_NONE;
    return fields.overran() ? fail(QM_ERR_HEADER_INVALID, pHYs_size) : Status();
}

/// The only chunk whose CRC is checked.
Status read_PLTE(buffered_reader& input, uint32_t length, PNG_header& header) {
    // Peeking leaves the input at the start of the entries, which the checksum below has to read
    // again. Entries beyond the palette are ignored.
    const const_bytes entries = input.peek(std::min<size_t>(length, PLTE_entry_size * header.palette.size()));
    header.palette = {};
    // The division drops an incomplete entry: 10 bytes give 3 colours.
    for (size_t i = 0; i < entries.size() / PLTE_entry_size; ++i) {
        const const_bytes rgb = entries.subspan(i * PLTE_entry_size);
        header.palette[i] = {.blue = rgb[2], .green = rgb[1], .red = rgb[0]};
    }
    header.has_palette_chunk = entries.size() >= PLTE_entry_size;

    // The checksum covers the type and the data but not the length. read_chunk_head has consumed
    // the type, so it is supplied as text.
    uint32_t crc = crc32_update(crc32_preset, text_bytes("PLTE"));
    // The length comes from the file and may exceed the buffer, so the data is taken in pieces.
    for (size_t done = 0; done < length; done += default_stream_buffer) {
        crc = crc32_update(crc, input.take(std::min(length - done, default_stream_buffer)));
    }
    const const_bytes stored = input.take(chunk_field_size);
    return !stored.empty() && load_be<uint32_t>(stored.data()) == ~crc ? Status() : fail(QM_ERR_FILE_TYPE, length);
}

/// Leaves the input anywhere within the chunk.
Status read_chunk(buffered_reader& input, chunk_head head, PNG_header& header) {
    // Does not move the input. Bytes beyond `size` are ignored, and a shorter chunk shows as an
    // overrun in the parser.
    const auto fields = [&](size_t size) {
        return byte_reader(input.peek(std::min<size_t>(head.length, size)), std::endian::big);
    };
    switch (head.type) {
        case chunk_type::IHDR: return parse_IHDR(fields(IHDR_size), header);
        case chunk_type::pHYs: return parse_pHYs(fields(pHYs_size), header);
        case chunk_type::PLTE: return read_PLTE(input, head.length, header);
        default: return {};
    }
}

}  // namespace

std::optional<chunk_head> read_chunk_head(buffered_reader& input) {
    const const_bytes head = input.take(chunk_head_size);
    if (head.empty()) return std::nullopt;
    return chunk_head{load_be<uint32_t>(head.data()), chunk_type{load_be<uint32_t>(&head[chunk_field_size])}};
}

Result<PNG_header> PNG_chunks_read(buffered_reader& input) {
    PNG_header header;
    Status outcome;
    // Later errors do not replace the first one.
    const auto note = [&](Status step) { outcome = outcome.ok() ? step : outcome; };

    input.skip(signature.size());
    for (;;) {
        // Taken before the head is read, because the row decoder starts again at the length field.
        const int64_t start = input.tell();
        const std::optional<chunk_head> head = read_chunk_head(input);
        if (!head) {
            // The stump of a chunk is one error, and the missing IEND another.
            if (input.remaining() > 0) note(fail(QM_ERR_PNG_CHUNK_READ));
            note(fail(QM_ERR_PNG_CHUNK_READ));
            break;
        }
        if (head->type == chunk_type::IEND) break;

        // Summed in 64 bits, so a huge length cannot wrap. An IHDR of 13 bytes whose data starts
        // at 16 ends at 33, behind its CRC.
        const int64_t end = input.tell() + head->length + int64_t{chunk_field_size};
        if (head->type == chunk_type::IDAT) {
            if (!header.first_IDAT) header.first_IDAT = start;
            // Whether enough of it is there shows when it is decoded.
            if (end > input.size()) break;
        } else {
            note(end > input.size() ? fail(QM_ERR_PNG_CHUNK_READ) : read_chunk(input, *head, header));
        }
        input.skip(end - input.tell());
    }
    if (!header.first_IDAT) note(fail(QM_ERR_PNG_IDAT));
    QM_TRY(outcome);
    // parse_IHDR refuses a width of 0, so after a walk without errors this means that there was no
    // IHDR.
    if (header.width == 0) return fail(QM_ERR_HEADER_INVALID);
    return header;
}

}  // namespace qm::png
