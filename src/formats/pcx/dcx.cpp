// DCX: a table of offsets, then a PCX image for each page.
#include "formats/frame/built_in.hpp"
#include "formats/pcx/layout.hpp"
#include "io/buffered.hpp"
#include "io/memory_file.hpp"
#include "os/file.hpp"
#include "os/option_blocks.hpp"

namespace qm {
namespace {

constexpr uint32_t dcx_magic = 987'654'321;
constexpr size_t most_pages = 1024;
constexpr size_t whole_table_size = (1 + most_pages) * sizeof(uint32_t);

constexpr format_description description{
    .short_name = "DCX",
    .long_name = "Paintbrush",
    .pattern = "*.dcx",
    .capabilities = loadable_and_savable | QM_CAN_LOAD_PAGES | QM_CAN_SAVE_PAGES,
    .compressions = {QM_COMPRESSION_RLE},
    .compressions_for = only_at_depths<QM_COMPRESSION_RLE, 1, 4, 8, 24>,  // the depths of a PCX page
};

struct page_table {
    uint32_t magic = 0;
    std::vector<uint32_t> offsets;
    bool is_cut_short = false;

    Status require_whole() const { return is_cut_short ? fail(QM_ERR_FILE_TYPE, offsets.size()) : Status(); }
};

/// Without the magic number there are no offsets.
page_table read_table(IO_descriptor& io) {
    buffered_reader in(io, std::endian::little, whole_table_size);
    page_table table;
    table.magic = in.read<uint32_t>();
    table.is_cut_short = in.overran() && IO_size(io) >= int32_t{sizeof(uint32_t)};
    while (table.magic == dcx_magic && table.offsets.size() < most_pages) {
        const uint32_t offset = in.read<uint32_t>();
        table.is_cut_short = in.overran();
        if (table.is_cut_short || offset == 0) break;
        table.offsets.push_back(offset);
    }
    return table;
}

/// Goes to the start of the frame's page and gives its end, which is where another begins.
Result<int64_t> seek_page(filter_frame& frame) {
    const page_table table = read_table(frame.io);
    if (table.magic != dcx_magic) return fail(QM_ERR_FILE_TYPE, dcx_magic);
    QM_TRY(table.require_whole());
    IO_tag_dword_set(frame.io, QM_TAG_DCX_MAGIC, table.magic);
    std::vector<uint32_t> shown = table.offsets;
    IO_tag_set(frame.io, QM_TAG_DCX_OFFSETS, QM_TAG_LONGS, raw_bytes(std::span(shown)));

    const uint32_t index = frame.page == 0 ? 0 : static_cast<uint32_t>(frame.page) - 1;
    if (index >= table.offsets.size()) return fail(QM_ERR_FILE_TYPE, index);
    const uint32_t start = table.offsets[index];
    int64_t end = frame.size();
    for (const uint32_t other : table.offsets) {
        if (other > start) end = std::min<int64_t>(end, other);
    }
    frame.seek(start);
    return end;
}

bool dcx_detect(const_bytes start) { return byte_reader(start, std::endian::little).read<uint32_t>() == dcx_magic; }

Result<page_info> dcx_info_get(filter_frame& frame) { return pcx_page_describe(frame, QM_TRY(seek_page(frame))); }

Status dcx_read(filter_frame& frame) { return pcx_page_read(frame, QM_TRY(seek_page(frame))); }

Result<int32_t> dcx_page_count_get(filter_frame& frame) {
    const page_table table = read_table(frame.io);
    frame.seek(0);
    if (table.magic != dcx_magic) return fail(QM_ERR_FILE_TYPE, dcx_magic, table.magic);
    return std::max(static_cast<int32_t>(table.offsets.size()), 1);
}

/// The table with the new page's entry, and how many bytes it may take up.
struct table_update {
    page_table table;
    size_t size = whole_table_size;

    bool starts_file() const { return table.offsets.size() == 1; }
};

Result<table_update> plan_update(IO_descriptor& io, bool appends) {
    IO_seek(io, 0);
    page_table table = appends ? read_table(io) : page_table();
    // A table that could not be read whole is left as it is, lest the pages it lists be lost.
    QM_TRY(table.require_whole());
    if (table.offsets.empty()) return table_update{{dcx_magic, {whole_table_size}}};

    // Other programs write shorter tables, with a page right behind them.
    table.offsets.push_back(IO_size(io));
    const size_t room = std::min<size_t>(std::ranges::min(table.offsets), whole_table_size);
    const size_t terminators = table.offsets.size() == most_pages ? 0 : 1;
    const size_t needed = (1 + table.offsets.size() + terminators) * sizeof(uint32_t);
    if (needed > room) return fail(QM_ERR_HEADER_WRITE, needed, room);
    return table_update{std::move(table), room};
}

void offer_table(const IO_descriptor& io, page_table& table) {
    IO_tag_number_get(io, QM_TAG_DCX_MAGIC, table.magic);
    uint32_t type = QM_TAG_LONGS;
    const bytes offsets = raw_bytes(std::span(table.offsets));
    IO_tag_get(io, QM_TAG_DCX_OFFSETS, type, offsets.data(), static_cast<uint32_t>(offsets.size()));
}

Status write_table(IO_descriptor& io, const table_update& update) {
    std::vector<uint32_t> words(1 + most_pages);
    words[0] = update.table.magic;
    std::ranges::copy(update.table.offsets, words.begin() + 1);
    IO_seek(io, 0);
    return write_exactly(io, raw_bytes(std::span(words)).first(update.size), QM_ERR_HEADER_WRITE,
                         count_order::asked_first);
}

Status write_at(IO_descriptor& io, int64_t position, const_bytes data) {
    if (IO_seek(io, position) < 0) return fail(QM_ERR_PIXELS_WRITE, 0, data.size());
    return write_exactly(io, data, QM_ERR_PIXELS_WRITE);
}

/// Makes the stream end there. The file functions of a caller offer no way to.
bool cut_stream(IO_descriptor& io, int32_t size) {
    if (!io.memory) return io.seek == OS_file_seek && OS_file_truncate(io.stream, size);
    IO_seek(io, size);
    io.high_water_mark = size;
    return true;
}

// In both cases nothing may stay behind the last page, which would take those bytes for its palette.
Status start_file(IO_descriptor& io, const table_update& update, const_bytes page, bool has_trailer) {
    QM_TRY(write_table(io, update));
    QM_TRY(write_at(io, update.table.offsets.back(), page));
    const int32_t end = IO_tell(io);
    const int32_t size = IO_size(io);
    if (size <= end || cut_stream(io, end) || !has_trailer) return {};
    return write_at(io, std::max<int64_t>(end, size - int64_t{pcx_trailer_size}), page.last(pcx_trailer_size));
}

Status append_page(IO_descriptor& io, const table_update& update, const_bytes page) {
    const int32_t old_size = IO_size(io);
    Status status = write_at(io, update.table.offsets.back(), page);
    const int32_t end = IO_tell(io);
    if (status.ok()) status = write_table(io, update);
    if (status.failed()) {
        cut_stream(io, old_size);
    } else {
        IO_seek(io, end);
    }
    return status;
}

/// The file begins at the start of the stream, so that saves to one handle add up.
Status dcx_write(filter_frame& frame) {
    const auto options = frame.options<DCX_options>();
    const bitmap_info image = QM_TRY(pcx_image_get(frame.io));
    table_update update = QM_TRY(plan_update(frame.io, options.appends != 0));
    offer_table(frame.io, update.table);

    memory_file page(frame.io);
    QM_TRY(pcx_page_write(page.io, image, options.is_coded != 0));
    return update.starts_file() ? start_file(frame.io, update, page.contents(), image.header.bits == 8)
                                : append_page(frame.io, update, page.contents());
}

}  // namespace

constinit const filter_functions DCX_filter{
    .detect = detect_slot<dcx_detect>,
    .info = info_slot<dcx_info_get>,
    .read = read_slot<dcx_read>,
    .write = write_slot<dcx_write>,
    .page_count = page_count_slot<dcx_page_count_get>,
    .query = query_slot<description>,
};

}  // namespace qm
