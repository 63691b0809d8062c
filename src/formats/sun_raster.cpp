// Sun raster files.
#include "core/bytes.hpp"
#include "formats/frame/built_in.hpp"
#include "formats/frame/color_masks.hpp"
#include "formats/frame/conventions.hpp"
#include "formats/frame/fields.hpp"
#include "formats/frame/line_reader.hpp"
#include "image/red_blue.hpp"
#include "image/resolution.hpp"
#include "os/option_blocks.hpp"
#include "quillmark/tags.h"

namespace qm {
namespace {

constexpr uint32_t ras_magic = 0x59A66A95;
constexpr uint8_t escape = 0x80;
// A code stores the run's length less one in a single byte, so 255 stands for 256.
constexpr size_t longest_run = 256;
// The product repeats the escape in all eight bytes, 0x8080808080808080, so XOR with a word turns
// its escapes into zero bytes.
constexpr uint64_t escapes = uint64_t{0x0101'0101'0101'0101} * escape;
// Four fields of four bytes stand before the length in `header_fields`: 4 * 4 = 16.
constexpr int64_t length_offset = 16;

// A type outside this list, such as 0, passes the header check and is read like `standard`.
enum : uint32_t { standard = 1, run_length = 2, red_first = 3, from_TIFF = 4, from_IFF = 5, experimental = 0xFFFF };
enum : uint32_t { no_map = 0, planar_map = 1, interleaved_map = 2 };

constexpr std::array map_components{&palette_entry::red, &palette_entry::green, &palette_entry::blue};

struct RAS_header {
    uint32_t magic = ras_magic;
    int32_t width = 0, height = 0, depth = 0;
    uint32_t length = 0;
    uint32_t type = standard;
    uint32_t map_type = no_map;
    uint32_t map_length = 0;

    // Lines in the file are padded to two bytes: three 24-bit pixels take 9 bytes, and (9 + 1) / 2
    // * 2 makes 10. An even size stays as it is.
    uint64_t line_size() const { return (pixel_bytes(width, depth) + 1) / 2 * 2; }
};

constexpr field_table header_fields{
    field{&RAS_header::magic, QM_TAG_RAS_MAGIC, settable},
    field{&RAS_header::width, QM_TAG_RAS_WIDTH, settable},
    field{&RAS_header::height, QM_TAG_RAS_HEIGHT, settable},
    field{&RAS_header::depth, QM_TAG_RAS_DEPTH, settable},
    field{&RAS_header::length, QM_TAG_RAS_LENGTH, settable},
    field{&RAS_header::type, QM_TAG_RAS_TYPE, settable},
    field{&RAS_header::map_type, QM_TAG_RAS_MAP_TYPE, settable},
    field{&RAS_header::map_length, QM_TAG_RAS_MAP_LENGTH, settable},
};

// The depths given here are those that RAS_write accepts; 4 and 32 bits can be read but not saved.
constexpr format_description description{
    .short_name = "RAS",
    .long_name = "RAS",
    .pattern = "*.ras",
    .capabilities = loadable_and_savable,
    .compressions = {QM_COMPRESSION_NONE},
    .compressions_for = only_at_depths<QM_COMPRESSION_NONE, 1, 8, 24>,
};

bool RAS_detect(const_bytes start) { return byte_reader(start, std::endian::big).read<uint32_t>() == ras_magic; }

Result<RAS_header> RAS_header_read(IO_descriptor& io) {
    RAS_header file;
    QM_TRY(header_fields.read(io, std::endian::big, file));
    if (file.magic != ras_magic) return fail(QM_ERR_FILE_TYPE, file.magic, ras_magic);
    if (file.type == from_TIFF || file.type == from_IFF || file.type == experimental) {
        return fail(QM_ERR_FILE_TYPE, file.type);
    }
    header_fields.report(io, file);
    return file;
}

// Runs before `describe` checks the depth, so it has to return something for any value.
palette_table default_palette(int32_t depth) {
    if (depth == 1) return white_and_black;
    return depth == 4 ? gray_ramp(4) : gray_ramp();
}

Result<palette_table> read_palette(IO_descriptor& io, const RAS_header& file) {
    if (file.map_length == 0) return default_palette(file.depth);

    buffered_reader in(io, std::endian::big, sizeof(palette_table));
    const bool is_planar = file.map_type == planar_map;
    const size_t count = is_planar || file.map_type == interleaved_map ? file.map_length / 3 : 0;
    const const_bytes map = in.peek(3 * count);
    // One comparison catches several bad maps: a file that ends early, an unknown map type, whose
    // count is 0, and a length that 3 does not divide. A length of 10 gives 3 entries, and 9 bytes
    // are not 10.
    if (map.size() != file.map_length) return fail(QM_ERR_PALETTE_READ, map.size(), file.map_length);

    palette_table palette{};
    for (size_t i = 0; i < std::min(count, palette.size()); ++i) {
        // With 16 entries, the green of entry 2 is at 1 * 16 + 2 = 18 in a planar map and at 3 * 2
        // + 1 = 7 in an interleaved one.
        for (size_t c = 0; c < 3; ++c) palette[i].*map_components[c] = map[is_planar ? c * count + i : 3 * i + c];
    }
    in.skip(file.map_length);
    return palette;
}

// Expects the stream just behind the header and reads the map from it, so it must run once per
// header, and before the rows are read.
Result<page_info> describe(IO_descriptor& io, const RAS_header& file) {
    const palette_table palette = QM_TRY(read_palette(io, file));
    QM_TRY(require_depth(file.depth, {1, 4, 8, 24, 32}, QM_ERR_FILE_TYPE));
    if (file.width < 1 || file.height < 1) return fail(QM_ERR_HEADER_INVALID, file.width, file.height);

    // A 32-bit file becomes a 24-bit page; `build_row` leaves out the fourth byte.
    const bitmap_header header =
        DIB_init_resolution(file.width, file.height, std::min(file.depth, 24), QM_STORAGE_PLAIN, no_resolution);
    return page_info{{header, palette}, file.type == run_length ? QM_COMPRESSION_RLE : QM_COMPRESSION_NONE};
}

Result<page_info> RAS_info_get(filter_frame& frame) { return describe(frame.io, QM_TRY(RAS_header_read(frame.io))); }

// Takes one code off the front of `data`, which must not be empty. A byte other than the escape is
// itself, 80 00 is a single 0x80, and 80 04 07 is five bytes of 07. A code that is cut short gives
// an empty run and leaves `data` as it was.
byte_run parse_run(const_bytes& data) {
    const size_t size = data[0] != escape ? 1 : data.size() > 1 && data[1] == 0 ? 2 : 3;
    if (data.size() < size) return {};
    const byte_run run = size == 3 ? byte_run{size_t{data[1]} + 1, data[2]} : byte_run{1, data[0]};
    data = data.subspan(size);
    return run;
}

/// Whole words without the escape.
size_t plain_bytes(const_bytes data) {
    return leading_plain_words(data, [](uint64_t word) { return !has_zero_byte(word ^ escapes); });
}

void build_row(const RAS_header& file, const_bytes line, bytes row) {
    const bool is_red_first = file.type == red_first;
    const auto width = static_cast<size_t>(file.width);
    if (file.depth == 32 && is_red_first) {
        spread_pixels(width, masks_888, row.data(), [&](size_t x) { return load_be<uint32_t>(&line[4 * x]); });
    } else if (file.depth == 32) {
        // The unused byte comes first in each pixel, so starting at `line[1]` makes it the fourth
        // byte of every group.
        drop_fourth_bytes(&line[1], width, row.data());
    } else if (file.depth == 24 && is_red_first) {
        swap_red_blue(line.first(3 * width), row);
    } else {
        // The padding is copied too. It fits, since rows of a DIB are padded to four bytes: a
        // 10-byte line goes into a 12-byte row.
        std::ranges::copy(line, row.begin());
    }
}

Status RAS_read(filter_frame& frame) {
    const RAS_header file = QM_TRY(RAS_header_read(frame.io));
    const page_info page = QM_TRY(describe(frame.io, file));
    QM_TRY(IO_DIB_create(frame.io, page.header, page.colors()));
    IO_resolution_set(frame.io, no_resolution);

    buffered_reader in(frame.io, std::endian::big);
    line_reader<parse_run, plain_bytes> lines(in, file.line_size(), file.type == run_length);
    return read_rows(frame.io, page.header, row_order::top_down, [&](bytes row) -> Result<bool> {
        const const_bytes line = QM_TRY(lines.next());
        // An empty line means that the data has ended; the false returned below passes this on to
        // `read_rows`.
        if (!line.empty()) build_row(file, line, row);
        return !line.empty();
    });
}

/// How many bytes at the front of a line stand for themselves in the code, as in a photograph most do: none is the
/// escape or starts a run of three. The last two bytes are left to the caller, since their run may go on into the
/// next line.
size_t leading_literals(const_bytes line) {
    size_t count = 0;
    // Eight at a time: a zero byte in `a ^ b` and in `b ^ c` at once marks a run of three.
    while (count + sizeof(uint64_t) + 2 <= line.size()) {
        // The three loads reach up to `count + 9`, hence the ten bytes that the loop condition
        // asks for.
        const auto a = load_le<uint64_t>(&line[count]);
        const auto b = load_le<uint64_t>(&line[count + 1]);
        const auto c = load_le<uint64_t>(&line[count + 2]);
        // A block with a run or an escape is not counted here; the byte loop below finds the exact
        // place in it.
        if (has_zero_byte((a ^ b) | (b ^ c)) || has_zero_byte(a ^ escapes)) break;
        count += sizeof(uint64_t);
    }
    // For 7 7 8 9 9 this stops at 3: the pair of 7s is no run of three, and the closing 9 9 is
    // left over.
    while (count + 2 < line.size() && line[count] != escape &&
           (line[count] != line[count + 1] || line[count] != line[count + 2])) {
        ++count;
    }
    return count;
}

/// Codes lines as one stream: the run at the end of a line waits for the next.
class run_encoder {
public:
    explicit run_encoder(buffered_writer& out) : out_(out) {}

    // The line must not be empty, as its first byte decides whether the waiting run goes on.
    Status add(const_bytes line) {
        if (waiting_.value != line[0] || waiting_.count == longest_run - 1) QM_TRY(finish());

        // A lone escape doubles to two bytes, the worst that a line's own bytes can do. The extra
        // `longest_code` is for a carried run, which may spend three bytes on one new byte. Room
        // is asked for after `finish`, which writes through the same buffer.
        uint8_t* const first = QM_TRY(out_.room(2 * line.size() + longest_code)).data();
        uint8_t* next = first;
        size_t carried = std::exchange(waiting_.count, 0);
        while (!line.empty()) {
            // A carried run has to be joined with the front of the line before literals may be
            // looked for.
            if (carried == 0) {
                const size_t literals = leading_literals(line);
                next = std::copy_n(line.data(), literals, next);
                line = line.subspan(literals);
            }
            // `leading_literals` leaves at least one byte, so `line[0]` exists. The limit keeps
            // the run, with what was carried, within 256.
            const size_t count = leading_run(line, longest_run - carried);
            const byte_run run{std::exchange(carried, 0) + count, line[0]};
            line = line.subspan(count);
            // A run that touches the end of the line waits, even one of a single byte. At 256 it
            // is full and is stored at once.
            if (line.empty() && run.count < longest_run) {
                waiting_ = run;
            } else if (run.count == 2 && run.value != escape) {
                // A pair takes two bytes as it stands but three as a code.
                next = std::fill_n(next, 2, run.value);
            } else {
                next = store_run(run, next);
            }
        }
        out_.advance(next - first);
        return {};
    }

    // Must be called after the last line, or the bytes still waiting are lost. With nothing
    // waiting it does nothing.
    Status finish() {
        if (waiting_.count == 0) return {};
        uint8_t* const first = QM_TRY(out_.room(longest_code)).data();
        out_.advance(store_run(std::exchange(waiting_, {}), first) - first);
        return {};
    }

private:
    static constexpr size_t longest_code = 3;

    // The reverse of `parse_run`, for counts from 1 to 256: five 07 become 80 04 07, and a single
    // 0x80 becomes 80 00.
    static uint8_t* store_run(byte_run run, uint8_t* next) {
        if (run.count > 1 || run.value == escape) {
            *next++ = escape;
            *next++ = static_cast<uint8_t>(run.count - 1);
            if (run.count == 1) return next;
        }
        *next++ = run.value;
        return next;
    }

    buffered_writer& out_;
    // A count of 0 means that no run waits; the value may then be left from an earlier run.
    byte_run waiting_;
};

// Writes all reds, then all greens, then all blues, which is the `planar_map` that RAS_write puts
// in the header.
Status write_palette(IO_descriptor& io, const_palette_span palette) {
    std::vector<uint8_t> map;
    for (const auto component : map_components) {
        for (const palette_entry& entry : palette) map.push_back(entry.*component);
    }
    return write_exactly(io, map, QM_ERR_PALETTE_WRITE);
}

Status RAS_raster_write(IO_descriptor& io, const bitmap_header& header, const RAS_header& file) {
    buffered_writer out(io, std::endian::big);
    run_encoder runs(out);
    QM_TRY(write_rows(io, header, row_order::top_down, [&](const_bytes row) {
        const const_bytes line = row.first(static_cast<size_t>(file.line_size()));
        if (file.type == run_length) return runs.add(line);
        out.write(line);
        return out.status();
    }));
    // Has to come before the flush, since it may still add a code. For uncoded rows nothing waits.
    QM_TRY(runs.finish());
    return out.flush();
}

Status RAS_write(filter_frame& frame) {
    const bitmap_info image = QM_TRY(IO_DIB_get(frame.io));
    const bitmap_header& header = image.header;
    QM_TRY(require_depth(header.bits, {1, 8, 24}, QM_ERR_WRITE_BIT_COUNT));

    RAS_header file{.width = header.width,
                    .height = header.height,
                    .depth = header.bits,
                    .type = frame.options<RAS_options>().run_length ? run_length : standard,
                    .map_type = image.colors().empty() ? no_map : planar_map,
                    .map_length = static_cast<uint32_t>(3 * image.colors().size())};
    file.length = static_cast<uint32_t>(file.line_size() * header.height);

    // The caller may change this copy, while the rows are still written by `file`, so changed
    // fields affect the header alone.
    RAS_header written = file;
    header_fields.offer(frame.io, written);
    QM_TRY(header_fields.write(frame.io, std::endian::big, written, count_order::asked_first));
    QM_TRY(write_palette(frame.io, image.colors()));

    const int64_t rows = frame.tell();
    QM_TRY(RAS_raster_write(frame.io, header, file));

    // The length of coded rows is known only now. One that the caller gave stays.
    if (written.length != file.length) return {};
    return frame.patch_number<uint32_t>(length_offset, std::endian::big, static_cast<uint32_t>(frame.tell() - rows));
}

}  // namespace

constinit const filter_functions RAS_filter{
    .detect = detect_slot<RAS_detect>,
    .info = info_slot<RAS_info_get>,
    .read = read_slot<RAS_read>,
    .write = write_slot<RAS_write>,
    .page_count = filter_page_count_one,
    .query = query_slot<description>,
};

}  // namespace qm
