// Frames of uncoded and run-length coded video in AVI files, one page each. The index leads to a frame, whose pixels
// are a packed bitmap's rows in the format of the first video stream.
#include <cstddef>

#include "formats/bmp/packed.hpp"
#include "formats/frame/built_in.hpp"
#include "formats/frame/conventions.hpp"
#include "image/resolution.hpp"

namespace qm {
namespace {

using four_cc = std::array<char, 4>;

// Takes exactly the first four characters and drops the terminating zero. The length is not
// checked, so a literal must have four characters, with blanks where needed, as in "AVI ".
constexpr four_cc operator""_cc(const char* text, size_t /*length*/) { return {text[0], text[1], text[2], text[3]}; }

// A chunk is known by its place in the file and its size; its data are not held. The positions are
// 64 bits wide, so adding a 32-bit size to them cannot wrap.
struct chunk {
    static constexpr int64_t header_size = 8;

    four_cc id{};
    uint32_t size = 0;
    int64_t start = 0;  ///< of its header, in the file

    int64_t data() const { return start + header_size; }
    // A chunk at 100 with a size of 5 has its data at 108 and ends at 114, one byte after the
    // data, where the next header starts.
    int64_t end() const { return data() + size + (size & 1); }  // the data are padded to an even length
};

struct avi_main_header {
    uint32_t microseconds_per_frame, max_bytes_per_second, padding_granularity, flags, total_frames, initial_frames,
        streams, suggested_buffer_size, width, height;
};

constexpr field_table main_header_fields{
    field{&avi_main_header::microseconds_per_frame},
    field{&avi_main_header::max_bytes_per_second},
    field{&avi_main_header::padding_granularity},
    field{&avi_main_header::flags},
    field{&avi_main_header::total_frames},
    field{&avi_main_header::initial_frames},
    field{&avi_main_header::streams},
    field{&avi_main_header::suggested_buffer_size},
    field{&avi_main_header::width},
    field{&avi_main_header::height},
};

/// After the stream's type.
struct avi_stream_header {
    four_cc handler;
    uint32_t flags, priority_and_language, initial_frames, scale, rate, start, length, suggested_buffer_size, quality,
        sample_size;
};

constexpr field_table stream_header_fields{
    field{&avi_stream_header::handler},
    field{&avi_stream_header::flags},
    field{&avi_stream_header::priority_and_language},
    field{&avi_stream_header::initial_frames},
    field{&avi_stream_header::scale},
    field{&avi_stream_header::rate},
    field{&avi_stream_header::start},
    field{&avi_stream_header::length},
    field{&avi_stream_header::suggested_buffer_size},
    field{&avi_stream_header::quality},
    field{&avi_stream_header::sample_size},
};

struct avi_index_entry {
    four_cc id;
    uint32_t flags, offset, size;
};

constexpr field_table index_entry_fields{field{&avi_index_entry::id}, field{&avi_index_entry::flags},
                                         field{&avi_index_entry::offset}, field{&avi_index_entry::size}};

enum : uint32_t { has_index = 0x10 };

constexpr int64_t riff_header_size = 12;  // "RIFF", the size, "AVI "
constexpr int64_t list_header_size = 12;  // "LIST", the size, the list's type
constexpr int64_t main_header_offset = riff_header_size + list_header_size;
static_assert(sizeof(avi_main_header) == main_header_fields.size(), "the words lie as in the file");
// Comes to 12 + 12 + 8 + 16 = 48. Using offsetof for a place in the file is right only while the
// structure has no padding, which the assertion above makes sure of.
constexpr int64_t total_frames_offset =
    main_header_offset + chunk::header_size + offsetof(avi_main_header, total_frames);
// Counts the stream's type as well, which is read on its own before the other fields: 4 + 44 = 48
// bytes.
constexpr uint32_t stream_header_size = sizeof(four_cc) + stream_header_fields.size();
constexpr int32_t most_streams = 100;  // a frame's id holds the stream's number in two digits

// What AVI_header_read gathers about the first video stream. The other functions take it as const
// and find the frame and its pixel format from it.
struct AVI_state {
    avi_main_header main{};
    avi_stream_header video{};
    DIB_info format;
    color_masks masks;
    palette_table palette{};
    int32_t stream = 0;  ///< of the video among the streams

    // Stream 3 with the kind 'b' gives "03db". The number must be below 100 for the first
    // character to be a digit, which AVI_header_read checks against most_streams.
    four_cc frame_id(char kind) const {
        return {static_cast<char>('0' + stream / 10), static_cast<char>('0' + stream % 10), 'd', kind};
    }
    // Both kinds are accepted whatever the compression of the stream is; the format header alone
    // decides how the pixels are decoded.
    bool is_frame(const four_cc& id) const { return id == frame_id('b') || id == frame_id('c'); }
};

bool AVI_detect(const_bytes start) {
    return start.size() >= riff_header_size && starts_with(start, "RIFF") && starts_with(start.subspan(8), "AVI ");
}

/// Pushes nothing when the file ends.
std::optional<chunk> peek_chunk(filter_frame& frame, int64_t start) {
    // On success the stream is left just after the chunk's header, at its data. The functions that
    // read a type, a field table or pixels after this call rely on that position.
    frame.seek(start);
    const header_bytes<chunk::header_size> stored(frame.io);
    if (!stored.is_whole()) return std::nullopt;
    byte_reader in = stored.reader(std::endian::little);
    chunk found{.start = start};
    std::ranges::copy(in.take(found.id.size()), found.id.begin());
    found.size = in.read<uint32_t>();
    return found;
}

// For chunks that must be there: a missing one becomes an error that carries its position, where
// peek_chunk leaves the decision to the caller.
Result<chunk> chunk_at(filter_frame& frame, int64_t start, int32_t error = QM_ERR_HEADER_READ) {
    if (auto found = peek_chunk(frame, start)) return *found;
    return fail(error, static_cast<int32_t>(start), 0);
}

Result<four_cc> read_four_cc(IO_descriptor& io, int32_t error = QM_ERR_HEADER_READ) {
    four_cc id;
    QM_TRY(read_exactly(io, raw_bytes(std::span(id)), error));
    return id;
}

// Reads the type from where the stream stands, so it must follow peek_chunk or chunk_at for the
// same chunk with no seek between. For a list it leaves the stream four bytes further on, after
// the type.
bool is_list(filter_frame& frame, const chunk& found, const four_cc& type) {
    if (found.id != "LIST"_cc || found.size < sizeof(four_cc)) return false;
    const header_bytes<sizeof(four_cc)> read(frame.io);
    return read.is_whole() && std::ranges::equal(read.all(), raw_bytes(std::span(type)));
}

/// The first list of this type from `start` on, past any other chunks.
Result<chunk> find_list(filter_frame& frame, int64_t start, const four_cc& type) {
    // Each step moves on by at least the eight bytes of a header, even for an empty chunk, so the
    // search ends at the latest when no whole header is left. Lists are stepped over as a whole
    // and not searched inside.
    for (auto found = peek_chunk(frame, start); found; found = peek_chunk(frame, found->end())) {
        if (is_list(frame, *found, type)) return *found;
    }
    return fail(QM_ERR_FILE_TYPE, static_cast<int32_t>(start), 0);
}

// The format chunk holds a bitmap header followed by either colour masks or a palette. Its size is
// checked first, so that the subtraction for the palette's room cannot wrap below zero.
Status read_video_format(filter_frame& frame, int64_t start, AVI_state& state) {
    const chunk format = QM_TRY(chunk_at(frame, start));
    if (format.id != "strf"_cc || format.size < sizeof(bitmap_header)) return fail(QM_ERR_HEADER_INVALID, format.size);
    QM_TRY(DIB_info_fields.read(frame.io, std::endian::little, state.format));
    DIB_info& info = state.format;
    if (info.compression == DIB_bit_fields) {
        state.masks = QM_TRY(dib_masks_read(frame.io, std::endian::little, info.bits, QM_ERR_FILE_READ));
    } else if (info.bits <= max_indexed_bits) {
        // A chunk may hold fewer colours than its depth allows. With room for 10 entries at 4
        // bits, 10 are read and not 16, which would run into the next chunk.
        const uint32_t room = (format.size - sizeof(bitmap_header)) / sizeof(palette_entry);
        state.palette = QM_TRY(DIB_palette_read(frame.io, std::min(room, palette_entries(info.bits))));
    }
    return {};
}

// Walks the stream lists that follow the main header and returns at the first video stream; any
// later ones are not looked at. The main header must be the first chunk in the file's first list.
Result<AVI_state> AVI_header_read(filter_frame& frame) {
    AVI_state state;
    const chunk main = QM_TRY(chunk_at(frame, main_header_offset));
    if (main.id != "avih"_cc || main.size < main_header_fields.size()) return fail(QM_ERR_FILE_TYPE, main.size);
    QM_TRY(main_header_fields.read(frame.io, std::endian::little, state.main));

    int64_t at = main.end();
    // Each pass ends with a seek to the end of the chunk it dealt with, and tell() hands that
    // position to the next pass. Only stream lists raise the number, because padding chunks
    // between them are not streams and would shift the ids of the frames.
    for (uint32_t stream = 0;; at = frame.tell()) {
        const chunk list = QM_TRY(chunk_at(frame, at));
        if (list.id == "JUNK"_cc) {
            frame.seek(list.end());
            continue;
        }
        // Tested before the list is looked at: once as many streams as the main header announces
        // have been passed, what follows is no stream list.
        if (stream >= state.main.streams) return fail(QM_ERR_HEADER_INVALID);  // no video
        if (!is_list(frame, list, "strl"_cc)) return fail(QM_ERR_FILE_TYPE, static_cast<int32_t>(at), 0);
        const chunk header = QM_TRY(chunk_at(frame, list.data() + sizeof(four_cc)));
        if (header.id != "strh"_cc || header.size < stream_header_size) return fail(QM_ERR_FILE_TYPE, header.size);
        // Reading the type moves the stream to the handler, which is where stream_header_fields
        // starts. For another kind of stream the seek below passes over the rest.
        if (QM_TRY(read_four_cc(frame.io)) == "vids"_cc) {
            // Only the video's number has to fit into two digits, so the limit is not applied to
            // the streams before it.
            if (stream >= most_streams) return fail(QM_ERR_HEADER_INVALID, static_cast<int32_t>(stream));
            state.stream = static_cast<int32_t>(stream);
            QM_TRY(stream_header_fields.read(frame.io, std::endian::little, state.video));
            QM_TRY(read_video_format(frame, header.end(), state));
            return state;
        }
        frame.seek(list.end());
        ++stream;
    }
}

/// Also checks that the format is one that can be read.
Result<page_info> describe(const AVI_state& state) {
    const DIB_info& info = state.format;
    // Each compression allows its own depths, and the switch must stay in step with what
    // DIB_rows_read is given. AVI_read calls this before it looks for the frame, so a format that
    // is refused costs no search.
    const auto takes = [&](std::initializer_list<int32_t> depths) { return require_depth(info.bits, depths); };
    int32_t compression = QM_COMPRESSION_NONE;
    switch (info.compression) {
        case DIB_plain: QM_TRY(takes({1, 4, 8, 16, 24, 32})); break;
        case DIB_rle8:
            QM_TRY(takes({8}));
            compression = QM_COMPRESSION_RLE;
            break;
        case DIB_rle4:
            QM_TRY(takes({4}));
            compression = QM_COMPRESSION_RLE;
            break;
        case DIB_bit_fields:
            QM_TRY(takes({16, 32}));
            compression = QM_COMPRESSION_PACKBITS;
            break;
        default: return fail(QM_ERR_COMPRESSION_UNSUPPORTED, info.bits);
    }
    return page_info{{info.delivered_header(), state.palette}, compression};
}

/// Frames are counted in the index by their ids, which also passes over the entries of lists and other streams.
Result<avi_index_entry> find_in_index(filter_frame& frame, const AVI_state& state, const chunk& index) {
    // Starts where the stream stands, at the first entry, so the call must come straight after the
    // peek_chunk that found the index.
    buffered_reader in(frame.io, std::endian::little);
    int32_t count = 0;
    // The division drops an incomplete entry at the end: entries take 16 bytes, so an index of 40
    // bytes has two.
    for (uint32_t i = 0; i < index.size / index_entry_fields.size(); ++i) {
        avi_index_entry entry;
        QM_TRY(index_entry_fields.read(in, entry, QM_ERR_FILE_READ));
        // The count goes up only for frames of this stream and starts at 1, like the pages. With
        // entries "00dc", "01wb", "00dc" and stream 0, page 2 is the third entry.
        if (state.is_frame(entry.id) && ++count == frame.page) return entry;
    }
    return fail(QM_ERR_PAGE_MISSING, frame.page, static_cast<int32_t>(state.main.total_frames));
}

/// Leaves the stream at the frame's pixels and gives their size.
Result<uint32_t> avi_frame_find(filter_frame& frame, const AVI_state& state) {
    // Page 0 stands for the first one. The change is kept in the frame, so later errors name page
    // 1.
    if (frame.page == 0) frame.page = 1;
    // The test for negative pages comes first, so the cast to unsigned sees no negative number.
    // The limit is the count in the main header, so a page past it is refused even if the index
    // has more entries.
    if (frame.page < 0 || static_cast<uint32_t>(frame.page) > state.main.total_frames) {
        return fail(QM_ERR_PAGE_MISSING, frame.page, static_cast<int32_t>(state.main.total_frames));
    }
    // The first list, right after the file's header, holds the headers as a whole. The search for
    // the movie list starts at its end.
    const chunk headers = QM_TRY(chunk_at(frame, riff_header_size));
    const chunk movie = QM_TRY(find_list(frame, headers.end(), "movi"_cc));
    if (!(state.main.flags & has_index)) return fail(QM_ERR_PLATFORM);

    // The index is looked for only behind the movie list, and other chunks there are passed over.
    auto index = peek_chunk(frame, movie.end());
    while (index && index->id != "idx1"_cc) index = peek_chunk(frame, index->end());
    if (!index) return fail(QM_ERR_FILE_TYPE);
    const avi_index_entry entry = QM_TRY(find_in_index(frame, state, *index));

    // The offsets count from the start of the file in some files, and from the movie list's type in others.
    for (const int64_t base : {int64_t{0}, movie.data()}) {
        // With the movie list at 2048, its type lies at 2056 and the first frame at 2060, which is
        // stored as 2060 or as 4. Offset 4 from the start of the file shows no frame's id, so the
        // second base is tried.
        const auto found = peek_chunk(frame, base + entry.offset);
        if (found && state.is_frame(found->id)) {
            // The right place was found and it is empty, so the other base is not tried and the
            // page is reported as missing.
            if (found->size == 0) break;  // a dropped frame
            // peek_chunk has just read the header, so the stream stands at the pixels. The size
            // comes from the chunk itself and not from the index entry.
            return found->size;
        }
    }
    return fail(QM_ERR_PAGE_MISSING, frame.page, static_cast<int32_t>(state.main.total_frames));
}

Result<page_info> AVI_info_get(filter_frame& frame) { return describe(QM_TRY(AVI_header_read(frame))); }

Status AVI_read(filter_frame& frame) {
    const AVI_state state = QM_TRY(AVI_header_read(frame));
    const page_info image = QM_TRY(describe(state));
    // The frame is found before the image is created, so a missing page leaves no image behind.
    // The steps up to DIB_rows_read must not move the stream away from the pixels.
    const uint32_t frame_size = QM_TRY(avi_frame_find(frame, state));

    QM_TRY(IO_DIB_create(frame.io, image.header, image.colors()));
    IO_resolution_set(frame.io, header_resolution(image.header, QM_UNIT_METER));
    // A rate of 0 would divide by zero, so such a stream sets no delay. A scale of 1 at a rate of
    // 25 gives 40 milliseconds. The product is made in 64 bits, as 32 would overflow for scales
    // above 4,294,967.
    if (state.video.rate != 0) {
        // A frame lasts scale / rate seconds; the delay of an image, which the image window plays, is in milliseconds.
        const uint64_t delay = uint64_t{state.video.scale} * 1000 / state.video.rate;
        IO_attribute_set(frame.io, QM_ATTRIBUTE_ANIMATION_DELAY,
                         static_cast<intptr_t>(std::min<uint64_t>(delay, INT32_MAX)));
    }
    const DIB_info& info = state.format;
    if (info.compression == DIB_bit_fields && info.bits == 32) return fail(QM_ERR_COMPRESSION_UNSUPPORTED, info.bits);
    return DIB_rows_read(frame.io, image.header, info, state.masks, frame_size);
}

// Reads a single number at its fixed place, byte 48, without walking the headers, and cuts it to
// the largest int32_t. AVI_header_read is where the chunks around it are checked.
Result<int32_t> AVI_page_count_get(filter_frame& frame) {
    frame.seek(total_frames_offset);
    const auto total = QM_TRY(read_number<uint32_t>(frame.io, std::endian::little));
    return static_cast<int32_t>(std::min<uint32_t>(total, INT32_MAX));
}

constexpr format_description description{
    .short_name = "AVI", .long_name = "AVI", .pattern = "*.avi", .capabilities = loadable | QM_CAN_LOAD_PAGES};

}  // namespace

constinit const filter_functions AVI_filter{
    .detect = detect_slot<AVI_detect>,
    .info = info_slot<AVI_info_get>,
    .read = read_slot<AVI_read>,
    .page_count = page_count_slot<AVI_page_count_get>,
    .query = query_slot<description>,
};

}  // namespace qm
