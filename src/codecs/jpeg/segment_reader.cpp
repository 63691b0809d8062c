#include "codecs/jpeg/segment_reader.hpp"

#include "io/tags.hpp"
#include "quillmark/jpeg.h"

namespace qm::jpeg {
namespace {

constexpr int32_t word_size = 2;
/// The first value of the header-read error of a table segment whose data ended before its next table.
constexpr int32_t data_ended = -1;

/// The fields after a marker. They are read even where the segment's length is too short for them, and are 0 where the
/// stream has ended.
class segment {
public:
    explicit segment(stream_input& input) : io(input.io), data_(input.data), end_(data_.tell()) { end_ += word(); }

    /// Negative when more was read than the length covers.
    int32_t remaining() const { return static_cast<int32_t>(end_ - data_.tell()); }
    bool has_stream_ended() const { return data_.remaining() == 0; }

    uint8_t byte() { return data_.read<uint8_t>(); }
    uint16_t word() { return data_.read<uint16_t>(); }
    size_t read(bytes field) { return data_.read(field); }

    /// As much of the rest as the stream has.
    const_bytes take_rest() { return data_.take(data_.peek(std::max(remaining(), 0)).size()); }

    /// Goes back if the length was too short.
    void finish() { data_.seek(end_); }

    Status check_length() const { return remaining() < 0 ? fail(QM_ERR_HEADER_READ, remaining()) : Status(); }

    const IO_descriptor& io;

private:
    buffered_reader& data_;
    int64_t end_;
};

bool begins_with(const_bytes data, std::string_view text) {
    return data.size() >= text.size() && std::ranges::equal(data.first(text.size()), text_bytes(text));
}

bool begins_marker(const_bytes pair) {
    return pair[0] == marker_prefix && pair[1] != stuffed_zero && pair[1] != marker_prefix;
}

/// Passes over fill bytes and any other bytes that begin no marker; false if the data end first.
bool reach_marker(buffered_reader& data) {
    for (const_bytes pair; (pair = data.peek(marker_size)).size() == marker_size; data.skip(1)) {
        if (begins_marker(pair)) return true;
    }
    return false;
}

Result<uint16_t> read_marker(buffered_reader& data) {
    if (data.peek(marker_size).size() < marker_size) return fail(QM_ERR_HEADER_READ, marker_size, data.remaining());
    if (!reach_marker(data)) return fail(QM_ERR_HEADER_READ, marker_size, 0);
    return load_be<uint16_t>(data.take(marker_size).data());
}

Status read_huffman_tables(segment fields, JPG_state& state) {
    while (fields.remaining() > 0) {
        if (fields.has_stream_ended()) return fail(QM_ERR_HEADER_READ, data_ended);
        const uint8_t name = fields.byte();
        if (high_half(name) > ac_class || low_half(name) >= table_count) return fail(QM_ERR_JPEG_TABLE_NUMBER, name);
        huffman_spec spec;
        fields.read(spec.counts);
        if (spec.symbol_count() > max_huffman_symbols) return fail(QM_ERR_JPEG_TABLE_SIZE, spec.symbol_count());
        fields.read(std::span(spec.values).first(spec.symbol_count()));
        const auto kind = static_cast<table_class>(high_half(name));
        (kind == dc_class ? state.dc_tables : state.ac_tables)[low_half(name)] = JPG_huff_table(spec, kind);
    }
    return fields.check_length();
}

Status read_quant_tables(segment fields, JPG_state& state) {
    while (fields.remaining() > block_size) {
        if (fields.has_stream_ended()) return fail(QM_ERR_HEADER_READ, data_ended);
        const uint8_t name = fields.byte();
        const int number = low_half(name);
        if (number >= table_count) return fail(QM_ERR_JPEG_QUANT_DESCRIPTOR, number);
        if (high_half(name) > 1) return fail(QM_ERR_JPEG_QUANT_PRECISION, high_half(name));

        const bool is_wide = high_half(name) == 1;
        std::array<uint8_t, block_size * word_size> room{};
        const bytes stored = std::span(room).first(is_wide ? room.size() : block_size);
        fields.read(stored);
        for (size_t k = 0; k < block_size; ++k) {
            state.quant[number][k] = is_wide ? load_be<uint16_t>(&stored[k * word_size]) : stored[k];
        }
        IO_tag_set(fields.io, QM_JPEG_TAG_QUANT_TABLE + number, QM_TAG_BYTES, stored);
    }
    QM_TRY(fields.check_length());
    fields.finish();
    return {};
}

Status read_restart_interval(segment fields, JPG_state& state) {
    state.restart_interval = fields.word();
    return fields.remaining() != 0 ? fail(QM_ERR_HEADER_READ, fields.remaining()) : Status();
}

int32_t resolution_unit(uint8_t unit) {
    return unit == jfif_per_inch ? QM_UNIT_INCH : unit == jfif_per_centimeter ? QM_UNIT_CENTIMETER : QM_UNIT_NONE;
}

void read_jfif(stream_input& input, JPG_state& state) {
    segment fields(input);
    std::array<uint8_t, jfif_identifier.size()> identifier{};
    fields.read(identifier);
    if (begins_with(identifier, "JFIF")) {
        const uint16_t version = fields.word();
        const uint8_t unit = fields.byte();
        const uint16_t x_density = fields.word();
        const uint16_t y_density = fields.word();
        const uint8_t width = fields.byte();
        const uint8_t height = fields.byte();
        state.is_ycbcr_declared = true;  // JFIF allows no other colour space
        state.resolution = {x_density, 1, y_density, 1, resolution_unit(unit)};
        if (width > 0) state.thumbnail = thumbnail_place{input.data.tell(), width, height};

        IO_tag_set(input.io, QM_JPEG_TAG_JFIF_ID, QM_TAG_BYTES, identifier);
        IO_tag_word_set(input.io, QM_JPEG_TAG_JFIF_VERSION, version);
        IO_tag_byte_set(input.io, QM_JPEG_TAG_DENSITY_UNIT, unit);
        IO_tag_word_set(input.io, QM_JPEG_TAG_X_DENSITY, x_density != 0 ? x_density : default_density);
        IO_tag_word_set(input.io, QM_JPEG_TAG_Y_DENSITY, y_density != 0 ? y_density : default_density);
        IO_tag_byte_set(input.io, QM_JPEG_TAG_THUMBNAIL_WIDTH, width);
        IO_tag_byte_set(input.io, QM_JPEG_TAG_THUMBNAIL_HEIGHT, height);
    }
    fields.finish();
}

void read_application_data(segment fields, uint16_t marker, JPG_state& state) {
    constexpr size_t adobe_transform_offset = 11;
    constexpr uint8_t adobe_untransformed = 0;
    constexpr uint8_t adobe_ycbcr = 1;
    const int32_t size = fields.remaining();
    const const_bytes data = fields.take_rest();
    if (std::ssize(data) < size) {
        fail(QM_ERR_HEADER_READ, size).ignore();  // the next marker is missing too, and ends the reading
    } else if (size > 0) {
        if (marker == APP14 && begins_with(data, "Adobe")) {
            state.adobe = true;
            const bool has_transform = data.size() > adobe_transform_offset;
            state.is_untransformed = has_transform && data[adobe_transform_offset] == adobe_untransformed;
            state.is_ycbcr_declared |= has_transform && data[adobe_transform_offset] == adobe_ycbcr;
        }
        IO_tag_set(fields.io, QM_JPEG_TAG_APP1 + (marker - APP1), QM_TAG_BYTES, data);
    }
    fields.finish();
}

Status read_comment(segment fields, JPG_state& state) {
    const size_t wanted = std::min<size_t>(std::max(fields.remaining(), 0), state.comment.size());
    const size_t arrived = fields.read(std::span(state.comment).first(wanted));

    // A callback may take the field for a C string, although a long comment fills it.
    std::array<uint8_t, comment_size + 1> terminated{};
    std::ranges::copy(state.comment, terminated.begin());
    IO_tag_set(fields.io, QM_JPEG_TAG_COMMENT, QM_TAG_ASCII, std::span(terminated).first(comment_size));

    if (wanted < comment_size && arrived < wanted) return fail(QM_ERR_HEADER_READ, wanted - arrived);
    fields.finish();
    return {};
}

void report_frame_header(const IO_descriptor& io, const frame_header& frame) {
    IO_tag_byte_set(io, QM_JPEG_TAG_PRECISION, frame.precision);
    IO_tag_word_set(io, QM_JPEG_TAG_LINES, static_cast<uint16_t>(frame.lines));
    IO_tag_word_set(io, QM_JPEG_TAG_SAMPLES_PER_LINE, static_cast<uint16_t>(frame.samples_per_line));
    IO_tag_byte_set(io, QM_JPEG_TAG_COMPONENT_COUNT, static_cast<uint8_t>(frame.component_count));
    for (int c = 0; c < frame.stored_count(); ++c) {
        IO_tag_byte_set(io, QM_JPEG_TAG_COMPONENT_ID + c, frame.components[c].id);
        IO_tag_byte_set(io, QM_JPEG_TAG_COMPONENT_SAMPLING + c, frame.components[c].sampling);
        IO_tag_byte_set(io, QM_JPEG_TAG_COMPONENT_QUANT + c, frame.components[c].quant_table);
    }
}

/// A frame that gives two components one id breaks the rule that ids be unique, but its scans can still be read.
void warn_of_repeated_id(const frame_header& frame) {
    const auto components = std::span(frame.components).first(frame.stored_count());
    for (int c = 1; c < std::ssize(components); ++c) {
        if (std::ranges::count(components.first(c), components[c].id, &frame_component::id) != 0) {
            return warn(QM_ERR_HEADER_INVALID, components[c].id, c);
        }
    }
}

/// The coefficient positions that a scan codes, how far they are coded before and after it as coding_progress counts,
/// and the class of tables that it codes them with first. Only a progressive scan codes part of a block; in a
/// lossless one the first field is the predictor.
struct scan_reach {
    position_set band = 0;
    uint8_t before = 0;
    uint8_t after = 0;
    table_class tables = dc_class;
};

scan_reach reach_of(const frame_header& frame, const scan_header& scan) {
    if (frame.mode != coding_mode::progressive) return {positions(0, last_position), 0, 1};
    const int last = std::min<int>(scan.last, last_position);
    return {scan.first <= last ? positions(scan.first, last) : 0,
            static_cast<uint8_t>(scan.is_refinement() ? high_half(scan.approximation) + 1 : 0),
            static_cast<uint8_t>(scan.point_transform() + 1), scan.first == 0 ? dc_class : ac_class};
}

bool is_next_scan(const coding_progress& progress, const scan_reach& reach) {
    for (position_set band = reach.band; band != 0; band = without_first(band)) {
        if (progress.reached[first_of(band)] != reach.before) return false;
    }
    return true;
}

/// Writers that give two components one id name them in frame order (some give all components one id). So where a
/// scan names an id again it means the next component with the id; and one that names it for coefficients that the
/// first such component has had already means the next one that is due for them. Where two are due, as when each has
/// been coded down to the same bit, the one whose last scan used the same table is meant. The frame has a component
/// with the id that the scan has not named yet.
int component_with_id(const JPG_state& state, const scan_header& scan, uint8_t id, int table, const scan_reach& reach) {
    int best = -1;
    int best_fit = -1;
    for (int c = 0; c < state.frame.stored_count(); ++c) {
        const bool is_taken = std::ranges::count(scan.components(), c, &scan_component::component) != 0;
        if (state.frame.components[c].id != id || is_taken) continue;
        const coding_progress& progress = state.progress[c];
        const uint8_t last_table = progress.tables[reach.tables];
        const int fit = 2 * is_next_scan(progress, reach) + (last_table == 0 || last_table == table + 1);
        if (fit > best_fit) {
            best = c;
            best_fit = fit;
        }
    }
    return best;
}

void add_to_progress(JPG_state& state, const scan_header& scan, const scan_reach& reach) {
    for (const scan_component& member : scan.components()) {
        coding_progress& progress = state.progress[member.component];
        for (position_set band = reach.band; band != 0; band = without_first(band)) {
            progress.reached[first_of(band)] = reach.after;
        }
        progress.tables[reach.tables] = static_cast<uint8_t>(member.table(reach.tables) + 1);
    }
}

}  // namespace

Status read_start_of_image(stream_input& input) {
    const uint16_t word = input.data.read<uint16_t>();
    if (input.data.overran()) return fail(QM_ERR_HEADER_READ, input.data.remaining());
    return word == SOI ? Status() : fail(QM_ERR_HEADER_INVALID, SOI, word);
}

/// Whether the data hold the next marker whole, and the segment that follows it if it has one. The fill bytes before
/// the marker are passed over first, as read_marker() would, so that data ending in them end where a marker is due.
bool holds_next_segment(buffered_reader& data) {
    constexpr size_t head_size = marker_size + length_field_size;
    if (!reach_marker(data)) return false;
    const const_bytes head = data.peek(head_size);
    if (stands_alone(load_be<uint16_t>(head.data()))) return true;
    return head.size() == head_size && load_be<uint16_t>(head.data() + marker_size) <= data.remaining() - marker_size;
}

Result<uint16_t> JPG_markers_read(stream_input& input, JPG_state& state, data_end end) {
    while (true) {
        if (end == data_end::ends_image && !holds_next_segment(input.data)) return EOI;
        switch (const uint16_t marker = QM_TRY(read_marker(input.data))) {
            case DHT: QM_TRY(read_huffman_tables(segment(input), state)); break;
            case DAC: return fail(QM_ERR_JPEG_UNSUPPORTED, marker);
            case DQT: QM_TRY(read_quant_tables(segment(input), state)); break;
            case DRI: QM_TRY(read_restart_interval(segment(input), state)); break;
            case APP0: read_jfif(input, state); break;
            case COM: QM_TRY(read_comment(segment(input), state)); break;
            default:
                if (marker < APP1 || marker > APP15) return marker;
                read_application_data(segment(input), marker, state);
        }
    }
}

Status read_frame_header(stream_input& input, frame_header& frame) {
    segment fields(input);
    frame.precision = fields.byte();
    frame.lines = fields.word();
    frame.samples_per_line = fields.word();
    frame.component_count = fields.byte();
    for (int c = 0; c < frame.stored_count(); ++c) frame.components[c] = {fields.byte(), fields.byte(), fields.byte()};
    report_frame_header(input.io, frame);
    warn_of_repeated_id(frame);

    QM_TRY(fields.check_length());
    if (fields.remaining() > input.data.remaining()) return fail(QM_ERR_HEADER_READ, word_size, 0);
    fields.finish();
    return {};
}

Result<scan_header> read_scan_header(stream_input& input, JPG_state& state) {
    const frame_header& frame = state.frame;
    const auto reported = [&](uint32_t tag, uint8_t value) {
        if (frame.mode != coding_mode::progressive) IO_tag_byte_set(input.io, tag, value);
        return value;
    };
    segment fields(input);
    const int count = reported(QM_JPEG_TAG_SCAN_COMPONENT_COUNT, fields.byte());
    QM_TRY(fields.check_length());
    byte_reader rest(fields.take_rest(), std::endian::big);
    if (fields.remaining() > 0) return fail(QM_ERR_HEADER_READ, fields.remaining());
    if (count > max_components) return fail(QM_ERR_JPEG_UNSUPPORTED);

    const auto frame_ids = std::span(frame.components).first(frame.stored_count());
    std::array<uint8_t, max_components> ids{};
    scan_header scan{.count = count};
    for (int i = 0; i < count; ++i) {
        ids[i] = reported(QM_JPEG_TAG_SCAN_COMPONENT_ID + i, rest.read<uint8_t>());
        scan.members[i].tables = reported(QM_JPEG_TAG_SCAN_TABLES + i, rest.read<uint8_t>());
        const auto named_before = std::ranges::count(std::span(ids).first(i), ids[i]);
        if (std::ranges::count(frame_ids, ids[i], &frame_component::id) <= named_before) {
            return fail(QM_ERR_HEADER_INVALID, max_components, max_components);
        }
    }
    scan.first = reported(QM_JPEG_TAG_SCAN_FIRST, rest.read<uint8_t>());
    scan.last = reported(QM_JPEG_TAG_SCAN_LAST, rest.read<uint8_t>());
    scan.approximation = reported(QM_JPEG_TAG_SCAN_APPROXIMATION, rest.read<uint8_t>());
    if (count == 0) return fail(QM_ERR_HEADER_INVALID);

    // Components are chosen once the scan's coefficients are known, which come after the selectors.
    const scan_reach reach = reach_of(frame, scan);
    for (int i = 0; i < count; ++i) {
        scan.count = i;
        scan_component& member = scan.members[i];
        member.component = component_with_id(state, scan, ids[i], member.table(reach.tables), reach);
    }
    scan.count = count;
    add_to_progress(state, scan, reach);
    return scan;
}

void skip_segment(stream_input& input) { segment(input).finish(); }

}  // namespace qm::jpeg
