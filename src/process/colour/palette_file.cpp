// Palette files: four raw kinds, a text kind and the Halo kind.
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "core/buffer.hpp"
#include "core/bytes.hpp"
#include "core/frame.hpp"
#include "image/palette.hpp"
#include "os/file.hpp"
#include "quillmark/palette.h"

namespace qm {
namespace {

/// The second integer of a palette file that cannot be opened or created.
constexpr int32_t no_file = -1;

using caller_palette = std::span<palette_entry, QM_PALETTE_MAX_ENTRIES>;
using file_contents = std::vector<uint8_t>;

// Written at the start of a text file and compared by detect_kind, so changing it would leave
// earlier text files unrecognised.
constexpr std::string_view text_signature = "Velquist Palette File";
constexpr std::string_view text_version = " ver 10.1.20\r\n";
// The digit runs 10, 1 and 20 of text_version. The reader skips this many numbers before the first
// line, so the two constants must change together.
constexpr int32_t text_version_numbers = 3;

// The first 40 bytes of a Halo file, copied to and from disk as they lie in memory. The order and
// width of the members are therefore part of the format. The default signature and file type also
// serve detect_kind as the values to compare with.
struct halo_header {
    std::array<char, 2> signature{'A', 'H'};
    uint16_t version = 0;
    uint16_t data_size = 0;
    uint8_t file_type = 10;
    uint8_t subtype = 0;
    uint32_t reserved = 0;
    uint16_t count = 0;
    uint16_t greatest_red = 0;
    uint16_t greatest_green = 0;
    uint16_t greatest_blue = 0;
    char writer[20] = "Velquist 10.1.20";
};
// Padding between members would shift each later field in the file.
static_assert(sizeof(halo_header) == 40);

constexpr size_t halo_block_size = 512;
// 170 entries of 3 bytes fill 510 bytes of a block, which leaves a gap of 2.
constexpr size_t halo_block_entries = halo_block_size / sizeof(color);
constexpr size_t halo_gap_size = halo_block_size % sizeof(color);

/// How many gaps lie before an entry. Each comes one entry later than the end of its block would call for.
constexpr size_t halo_gaps_before(size_t index) { return index == 0 ? 0 : (index - 1) / halo_block_entries; }
// Entry 170 starts at 510 and runs across the end of the block; entry 171 is the first behind a
// gap and starts at 171 * 3 + 2 = 515.
constexpr size_t halo_offset(size_t index) { return index * sizeof(color) + halo_gaps_before(index) * halo_gap_size; }

/// The bytes of one entry.
struct raw_layout {
    bool is_bgr;
    bool has_reserved;

    // Meant for the four raw kinds. Any other value yields plain RGB triples, so callers sort out
    // the kind first.
    static constexpr raw_layout of(int32_t kind) {
        return {kind == QM_PALETTE_FILE_RAW_BGR || kind == QM_PALETTE_FILE_RAW_BGRQ,
                kind == QM_PALETTE_FILE_RAW_BGRQ || kind == QM_PALETTE_FILE_RAW_RGBQ};
    }

    constexpr size_t size() const { return has_reserved ? sizeof(palette_entry) : sizeof(color); }

    // The copy relies on palette_entry holding blue, green, red and then the reserved byte. With a
    // layout of three bytes, the reserved byte of the entry keeps its earlier value.
    void read(const_bytes source, palette_entry& entry) const {
        std::memcpy(&entry, source.first(size()).data(), size());
        if (!is_bgr) std::swap(entry.blue, entry.red);
    }

    // The entry is taken by value, so the swap leaves the caller's palette alone.
    void write(palette_entry entry, bytes target) const {
        if (!is_bgr) std::swap(entry.blue, entry.red);
        std::memcpy(target.first(size()).data(), &entry, size());
    }
};

constexpr raw_layout halo_entry = raw_layout::of(QM_PALETTE_FILE_RAW_RGB);

size_t read_some(QM_file file, void* target, size_t size) {
    // A negative result counts as nothing read, so a failed read looks like the end of the file to
    // the callers.
    return std::max(OS_file_read(file, target, static_cast<int32_t>(size)), 0);
}

// A short read is an error here, and both sizes go into the report.
Status read_all(QM_file file, void* target, size_t size) {
    const size_t got = read_some(file, target, size);
    return got == size ? Status() : fail(QM_ERR_PALETTE_FILE_READ, got, size);
}

/// Finds the runs of digits in a file of any length.
class number_scanner {
public:
    struct number {
        // The value modulo 256: 300 leaves 44.
        uint8_t low_byte = 0;
        // Once set it stays set for the rest of the number, since later digits may bring the low
        // byte back to a harmless value.
        bool exceeds_byte = false;
    };

    explicit number_scanner(QM_file file) : file_(file) {}

    // Skips everything up to a digit, then collects digits until another character, which is
    // consumed. The number found so far outlives refill(), so one split between two chunks stays
    // whole. An empty result means that the file held no more digits.
    std::optional<number> next() {
        std::optional<number> found;
        while (position_ < size_ || refill()) {
            const char letter = chunk_[position_++];
            if (letter >= '0' && letter <= '9') {
                const number before = found.value_or(number{});
                // At most 255 * 10 + 9, so a run of digits of any length cannot overflow.
                const int32_t value = before.low_byte * 10 + (letter - '0');
                found = {static_cast<uint8_t>(value), before.exceeds_byte || value > UINT8_MAX};
            } else if (found) {
                break;
            }
        }
        return found;
    }

private:
    bool refill() {
        position_ = 0;
        size_ = read_some(file_, chunk_.data(), chunk_.size());
        return size_ > 0;
    }

    // Borrowed; the scanner does not close it.
    QM_file file_;
    std::array<char, 4096> chunk_{};
    size_t position_ = 0;
    size_t size_ = 0;
};

/// Returns the number of whole lines with a usable index.
uint32_t PALETTE_text_read(QM_file file, caller_palette entries) {
    number_scanner numbers(file);
    for (int32_t i = 0; i < text_version_numbers; ++i) numbers.next();

    uint32_t count = 0;
    while (const auto index = numbers.next()) {
        palette_entry skipped{};
        // A line with an index above 255 is still read to its end, into a spare entry. Otherwise
        // its levels would be taken for the next index.
        palette_entry& entry = index->exceeds_byte ? skipped : entries[index->low_byte];
        for (uint8_t* channel : {&entry.red, &entry.green, &entry.blue}) {
            const auto level = numbers.next();
            // The file ended inside a line. Channels already stored remain, but the line is not
            // counted.
            if (!level) return count;
            *channel = level->low_byte;
        }
        // Lines are counted, not distinct indices, so a repeated index counts twice; the limit
        // keeps the count within the caller's array.
        if (!index->exceeds_byte && count < entries.size()) ++count;
    }
    return count;
}

Status PALETTE_halo_read(QM_file file, caller_palette entries, uint32_t& count) {
    halo_header header;
    QM_TRY(read_all(file, &header, sizeof header));
    // Only this many entries are stored, but the data of all header.count entries must be present
    // in the file. The count is set before that read, so it also stands after a failure there.
    count = std::min<uint32_t>(header.count, entries.size());

    // The offset of the entry after the last is the size needed: 256 entries take 768 bytes and
    // one gap, 770 in all.
    auto data = QM_TRY(buffer<uint8_t>::create(halo_offset(header.count)));
    QM_TRY(read_all(file, data.data(), data.size()));
    for (size_t i = 0; i < count; ++i) halo_entry.read(data.span().subspan(halo_offset(i)), entries[i]);
    return {};
}

// The whole block is read before any entry is changed, so a short file leaves the entries as they
// were.
Status palette_raw_read(QM_file file, raw_layout layout, palette_span entries) {
    file_contents data(entries.size() * layout.size());
    QM_TRY(read_all(file, data.data(), data.size()));
    for (size_t i = 0; i < entries.size(); ++i) layout.read(const_bytes(data).subspan(i * layout.size()), entries[i]);
    return {};
}

// Signatures are tried first, and the size decides only when neither matches. Both seeks matter:
// the caller has moved to the end to learn the size, and the readers expect to start at the first
// byte.
int32_t detect_kind(QM_file file, int32_t size, bool is_bgr) {
    std::array<char, sizeof(halo_header)> start{};
    OS_file_seek(file, 0, QM_SEEK_START);
    const size_t got = read_some(file, start.data(), start.size());
    OS_file_seek(file, 0, QM_SEEK_START);

    if (std::string_view(start.data(), got).starts_with(text_signature)) return QM_PALETTE_FILE_TEXT;

    const auto header = std::bit_cast<halo_header>(start);
    // At least 8 bytes must have been read, so that all fields compared come from the file and not
    // from the zeros in the array.
    if (got > offsetof(halo_header, subtype) && header.signature == halo_header().signature &&
        header.file_type == halo_header().file_type && header.subtype <= 1) {
        return QM_PALETTE_FILE_HALO;
    }

    for (const int32_t count : {2, 16, 256}) {
        // The sizes 6, 48 and 768 mean three bytes an entry, and 8, 64 and 1024 mean four. No two
        // coincide, but the order of the channels cannot be seen in the file, so the caller's
        // is_bgr decides it.
        if (size == count * int32_t{sizeof(color)}) return is_bgr ? QM_PALETTE_FILE_RAW_BGR : QM_PALETTE_FILE_RAW_RGB;
        if (size == count * int32_t{sizeof(palette_entry)})
            return is_bgr ? QM_PALETTE_FILE_RAW_BGRQ : QM_PALETTE_FILE_RAW_RGBQ;
    }
    return QM_PALETTE_FILE_UNKNOWN;
}

Status iQM_palette_load(const char* file_name, caller_palette entries, uint32_t& count, bool is_bgr,
                        int32_t* kind_output) {
    const owned_file file(OS_file_open(file_name, QM_ACCESS_READ));
    if (!file) return fail(QM_ERR_FILE_OPEN, 0, no_file);

    const int32_t size = OS_file_seek(file.get(), 0, QM_SEEK_END);
    const int32_t kind = detect_kind(file.get(), size, is_bgr);
    // Reported before the contents are read, so the caller learns the kind even when loading then
    // fails.
    write_optional(kind_output, kind);
    count = 0;

    switch (kind) {
        case QM_PALETTE_FILE_UNKNOWN:
            fail(QM_ERR_PALETTE_FILE_UNDETECTED).ignore();
            return fail(QM_ERR_PALETTE_FILE_TYPE);
        case QM_PALETTE_FILE_TEXT: count = PALETTE_text_read(file.get(), entries); return {};
        case QM_PALETTE_FILE_HALO: return PALETTE_halo_read(file.get(), entries, count);
        default:
            const raw_layout layout = raw_layout::of(kind);
            // detect_kind accepted this size as a multiple of the entry size, so nothing is left
            // over.
            count = static_cast<uint32_t>(size / layout.size());
            return palette_raw_read(file.get(), layout, entries.first(count));
    }
}

// No header is written, so detect_kind can recognise the result as raw only with 2, 16 or 256
// entries.
file_contents raw_contents(const_palette_span entries, raw_layout layout) {
    file_contents contents(entries.size() * layout.size());
    for (size_t i = 0; i < entries.size(); ++i) layout.write(entries[i], bytes(contents).subspan(i * layout.size()));
    return contents;
}

file_contents text_contents(const_palette_span entries) {
    std::string text = std::string(text_signature).append(text_version);
    for (int32_t index = 0; const palette_entry& entry : entries) {
        std::array<char, 32> line{};
        // With an index of five digits the line takes 20 characters, well within the array. The
        // reader skips lines whose index is above 255.
        std::snprintf(line.data(), line.size(), "%3d  %3d %3d %3d\r\n", index++, entry.red, entry.green, entry.blue);
        text += line.data();
    }
    return {text.begin(), text.end()};
}

file_contents halo_contents(const_palette_span entries) {
    const size_t count = entries.size();
    halo_header header{
        .data_size = static_cast<uint16_t>((count * sizeof(color) / halo_block_size + 1) * halo_block_size),
        .count = static_cast<uint16_t>(count)};

    // Whole blocks of zeros follow the header, which leaves the gaps and the tail zero. 256
    // entries need two blocks, 1,064 bytes with the header. There is always room for the
    // halo_offset(count) bytes that the reader asks for.
    file_contents contents(sizeof header + (halo_gaps_before(count) + 1) * halo_block_size);
    for (size_t i = 0; i < count; ++i) {
        halo_entry.write(entries[i], bytes(contents).subspan(sizeof header + halo_offset(i)));
        header.greatest_red = std::max<uint16_t>(header.greatest_red, entries[i].red);
        header.greatest_green = std::max<uint16_t>(header.greatest_green, entries[i].green);
        header.greatest_blue = std::max<uint16_t>(header.greatest_blue, entries[i].blue);
    }
    // The header goes in last, because the greatest levels are known only after the loop.
    std::memcpy(contents.data(), &header, sizeof header);
    return contents;
}

Status write_file(const char* file_name, const_bytes contents) {
    switch (OS_file_write_whole(file_name, contents)) {
        case whole_write::done: return {};
        case whole_write::not_created: return fail(QM_ERR_FILE_CREATE, 0, no_file);
        case whole_write::not_written: break;
    }
    return fail(QM_ERR_PALETTE_FILE_WRITE);
}

// The contents are built in memory before the file is touched, and an unknown kind fails without
// creating one.
Status iQM_palette_save(const char* file_name, const_palette_span entries, int32_t kind) {
    switch (kind) {
        case QM_PALETTE_FILE_RAW_BGR:
        case QM_PALETTE_FILE_RAW_BGRQ:
        case QM_PALETTE_FILE_RAW_RGB:
        case QM_PALETTE_FILE_RAW_RGBQ: return write_file(file_name, raw_contents(entries, raw_layout::of(kind)));
        case QM_PALETTE_FILE_TEXT: return write_file(file_name, text_contents(entries));
        case QM_PALETTE_FILE_HALO: return write_file(file_name, halo_contents(entries));
        default: return fail(QM_ERR_PALETTE_FILE_TYPE, kind);
    }
}

/// The caller's array must hold QM_PALETTE_MAX_ENTRIES entries.
Status load_callers_palette(const char* file_name, QM_palette_entry* entries, uint32_t* count, int32_t is_bgr,
                            int32_t* kind) {
    QM_TRY(require(file_name));
    QM_TRY(require(entries));
    QM_TRY(require(count));
    return iQM_palette_load(file_name, caller_palette(entries, QM_PALETTE_MAX_ENTRIES), *count, is_bgr != 0, kind);
}

}  // namespace

QM_API int32_t QM_CALL QM_palette_load(const char* file_name, QM_palette_entry* entries, uint32_t* count,
                                       int32_t is_bgr, int32_t* kind) {
    return framed([&] { return load_callers_palette(file_name, entries, count, is_bgr, kind); });
}

namespace {

/// A palette file holds at most 65,535 entries.
Status save_callers_palette(const char* file_name, const QM_palette_entry* entries, uint32_t count, int32_t kind) {
    QM_TRY(require(file_name));
    // An empty palette may come with a null pointer.
    if (count > 0) QM_TRY(require(entries));
    // The count field of the Halo header has 16 bits; the limit applies to the other kinds as
    // well.
    if (count > UINT16_MAX) return fail(QM_ERR_OUT_OF_LIMITS, count);
    return iQM_palette_save(file_name, {entries, count}, kind);
}

}  // namespace

QM_API int32_t QM_CALL QM_palette_save(const char* file_name, const QM_palette_entry* entries, uint32_t count,
                                       int32_t kind) {
    return framed([&] { return save_callers_palette(file_name, entries, count, kind); });
}

}  // namespace qm
