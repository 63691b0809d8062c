// What a format is to the pipelines. It is written as plain functions on a filter_frame, which the *_slot templates
// turn into the C functions of one constant; see bmp/filter.cpp. The frame notes where the file begins, stops
// exceptions and rewinds the stream after a failure.
#pragma once

#include <cstring>

#include "core/frame.hpp"
#include "formats/frame/query.hpp"
#include "io/rows.hpp"
#include "io/stream.hpp"
#include "quillmark/module/filters.h"

namespace qm {

/// A function that the format lacks is null.
struct filter_functions {
    QM_filter_detect detect = nullptr;
    QM_filter_info info = nullptr;
    QM_filter_read read = nullptr;
    QM_filter_write write = nullptr;
    QM_filter_page_count page_count = nullptr;
    QM_filter_tile_count tile_count = nullptr;
    QM_filter_cache_free cache_free = nullptr;
    QM_filter_page_edit page_delete = nullptr;
    QM_filter_page_edit page_swap = nullptr;
    QM_filter_query query = nullptr;
    QM_filter_thumbnail thumbnail = nullptr;
};

struct filter_arguments {
    const void* option_block = nullptr;
    int32_t page = 1;
    int32_t tile = 1;
    int32_t compression = QM_COMPRESSION_NONE;  ///< writers only
    void* context = nullptr;
};

/// One call of a filter. Its offsets count from where the file begins, which need not be the start of the stream.
class filter_frame : public filter_arguments {
public:
    explicit filter_frame(IO_descriptor& descriptor, const filter_arguments& arguments = {})
        : filter_arguments(arguments), io(descriptor), entry(IO_tell(descriptor)) {}

    /// The option block as a struct of its words; zeros when there is none.
    template <class Options>
    Options options() const {
        Options copy{};
        if (option_block) std::memcpy(&copy, option_block, sizeof copy);
        return copy;
    }

    int64_t tell() const { return int64_t{IO_tell(io)} - entry; }
    int64_t size() const { return int64_t{IO_size(io)} - entry; }

    /// Any offset is safe: after one outside the file, the next read finds nothing.
    void seek(int64_t offset) const { IO_seek_to_read(io, offset < 0 ? -1 : entry + offset); }
    void skip(int64_t count) const { seek(tell() + count); }

    /// Overwrites bytes written earlier, and comes back.
    Status patch(int64_t offset, const_bytes data, int32_t error = QM_ERR_HEADER_WRITE) const;

    /// The same for a number in the byte order named.
    template <std::integral T>
    Status patch_number(int64_t offset, std::endian order, std::type_identity_t<T> value,
                        int32_t error = QM_ERR_HEADER_WRITE) const {
        uint8_t stored[sizeof(T)];
        store<T>(stored, value, order);
        return patch(offset, stored, error);
    }

    IO_descriptor& io;
    const int32_t entry;  ///< the position in the stream at which the file begins
};

/// Runs a filter's function on the file that begins at the stream's position: also how one format embeds another.
template <std::invocable<filter_frame&> Function>
auto run_filter(IO_descriptor& io, const filter_arguments& arguments, Function&& function) noexcept {
    using outcome = std::invoke_result_t<Function, filter_frame&>;
    filter_frame frame(io, arguments);
    outcome result = guarded<outcome>(Status::from_code(QM_ERR_NO_MEMORY), [&] { return function(frame); });
    if (result.failed()) IO_seek(io, frame.entry);
    return result;
}

/// What the information function tells: `page_info{{header, palette}, QM_COMPRESSION_RLE}`.
struct page_info : bitmap_info {
    int32_t compression = QM_COMPRESSION_NONE;
};

struct tile_counts {
    int32_t across = 0;
    int32_t down = 0;
};

/// For a format that is known by its first bytes, of which there are 1 to 256.
template <bool (*Detect)(const_bytes start)>
int32_t QM_CALL detect_slot(IO_descriptor* /*io*/, const uint8_t* start, int32_t count) {
    return guarded(false, [&] { return Detect(const_bytes(start, count)); });
}

/// For one that looks further: the stream stands at the start of the file. It pushes no errors, so it reads with
/// header_bytes or a buffered_reader.
template <bool (*Detect)(filter_frame&, const_bytes start)>
int32_t QM_CALL deep_detect_slot(IO_descriptor* io, const uint8_t* start, int32_t count) {
    IO_seek(*io, -count, QM_SEEK_CURRENT);
    filter_frame frame(*io);
    const bool is_accepted = guarded(false, [&] { return Detect(frame, const_bytes(start, count)); });
    frame.seek(count);
    return is_accepted;
}

template <Result<page_info> (*Describe)(filter_frame&)>
int32_t QM_CALL info_slot(IO_descriptor* io, bitmap_header* header, palette_entry* palette, int32_t* compression,
                          void* options, int32_t page, void* context) {
    const auto info = run_filter(*io, {.option_block = options, .page = page, .context = context}, Describe);
    if (info.failed()) return info.status().code();
    *header = info.value().header;
    std::ranges::copy(info.value().palette, palette);
    *compression = info.value().compression;
    return QM_SUCCESS;
}

template <Status (*Read)(filter_frame&)>
int32_t QM_CALL read_slot(IO_descriptor* io, void* options, int32_t page, int32_t tile, void* context) {
    return unframed([&]() -> Status {
        QM_TRY(require(io));
        return run_filter(*io, {.option_block = options, .page = page, .tile = tile, .context = context}, Read);
    });
}

/// A writer that succeeds leaves the stream at the end of its data.
template <Status (*Write)(filter_frame&)>
int32_t QM_CALL write_slot(IO_descriptor* io, void* options, int32_t page, int32_t tile, int32_t compression,
                           void* context) {
    return (io ? run_filter(*io, {options, page, tile, compression, context}, Write) : require(io)).code();
}

/// Here the frame's context is null or a void**, which may be given a context.
template <Result<int32_t> (*Count)(filter_frame&)>
int32_t QM_CALL page_count_slot(IO_descriptor* io, void* options, int32_t* count, void** context) {
    const auto pages = run_filter(*io, {.option_block = options, .context = context}, Count);
    if (pages.ok()) *count = pages.value();
    return pages.status().code();
}

/// The page-count slot of a format whose files hold one page.
int32_t QM_CALL filter_page_count_one(IO_descriptor* io, void* options, int32_t* count, void** context);

template <Result<tile_counts> (*Count)(filter_frame&)>
int32_t QM_CALL tile_count_slot(IO_descriptor* io, void* options, int32_t page, int32_t* across, int32_t* down,
                                void* context) {
    const auto tiles = run_filter(*io, {.option_block = options, .page = page, .context = context}, Count);
    if (tiles.ok()) {
        *across = tiles.value().across;
        *down = tiles.value().down;
    }
    return tiles.status().code();
}

template <Status (*Edit)(filter_frame&, int32_t first, int32_t second)>
int32_t QM_CALL page_edit_slot(IO_descriptor* io, void* options, int32_t first, int32_t second, void* context) {
    const auto edit = [&](filter_frame& frame) { return Edit(frame, first, second); };
    return run_filter(*io, {.option_block = options, .context = context}, edit).code();
}

/// Sets the option word, at this byte offset, that makes the reader deliver the thumbnail.
template <size_t Offset>
int32_t QM_CALL thumbnail_slot(void* options) {
    store_le<int32_t>(static_cast<uint8_t*>(options) + Offset, 1);
    return QM_SUCCESS;
}

/// `Description` is a format_description, or a function that makes one for a format id.
template <auto& Description>
int32_t QM_CALL query_slot(int32_t format, int32_t item, const bitmap_header* header, uint32_t /*header_size*/,
                           void* answer, uint32_t size) {
    const bytes room(static_cast<uint8_t*>(answer), answer ? size : 0);
    if constexpr (std::invocable<decltype(Description), int32_t>) {
        return answer_query(Description(format), item, header, room).code();
    } else {
        return answer_query(Description, item, header, room).code();
    }
}

}  // namespace qm
