// TIFF in the filter table, with the functions that count and rearrange pages.
#include "codecs/module_coders.hpp"
#include "core/arithmetic.hpp"
#include "formats/frame/built_in.hpp"
#include "formats/tiff/page_cache.hpp"
#include "formats/tiff/page_reader.hpp"
#include "formats/tiff/tiff.hpp"

namespace qm {

using namespace tiff;

namespace {

// The mark is two equal bytes, II or MM, so this little-endian load gives the same value on either
// kind of file.
bool TIF_detect(const_bytes start) {
    return start.size() > sizeof(uint16_t) && file_header::is_mark(load_le<uint16_t>(start.data()));
}

int32_t QM_CALL page_information(IO_descriptor* io, bitmap_header* header, palette_entry* palette, int32_t* compression,
                                 void* options, int32_t page, void* context) {
    // Unlike other formats, it leaves the compression alone when it has no name for it.
    const auto describe = [&](filter_frame& frame) -> Status {
        // A failure leaves the lambda here, before anything is stored, so the caller's header,
        // palette and compression stay as they were.
        const TIF_page_summary summary =
            QM_TRY(TIF_info_get(frame.io, frame.options<TIF_option_block>(), page, context));
        *header = summary.bitmap.header;
        // The caller's array needs room for as many entries as the summary's palette holds.
        std::ranges::copy(summary.bitmap.palette, palette);
        *compression = summary.compression.value_or(*compression);
        return {};
    };
    return run_filter(*io, {.option_block = options}, describe).code();
}

Status read_page(filter_frame& frame) {
    return TIF_page_load(frame.io, frame.options<TIF_option_block>(), frame.page, frame.tile, frame.context);
}

Status write_page(filter_frame& frame) {
    return TIF_page_save(frame.io, frame.options<TIF_option_block>(), frame.page, frame.compression, frame.context);
}

// Here the context is the address of the caller's cache pointer, while edit_chain takes the cache
// pointer itself. An empty slot receives a new cache that outlives this call and is released
// through TIF_page_cache_free. Without a slot, a local cache serves for this one count.
Result<int32_t> TIF_page_count(filter_frame& frame) {
    auto** slot = static_cast<void**>(frame.context);
    if (slot && !TIF_page_cache::from(*slot)) *slot = QM_TRY(TIF_page_cache::create());

    TIF_page_cache own_cache;
    TIF_page_cache& cache = TIF_page_cache::from(slot ? *slot : nullptr, own_cache);
    // A cache kept from an earlier call may describe the file as it was then, so the count starts
    // from the file again.
    cache.forget();
    stream data = QM_TRY(stream::open(frame.io));
    // A count that passed over a page which cannot be read would have the caller drop or write over it.
    const size_t count = QM_TRY(cache.chain_of(data, if_cut::fails))->size();
    frame.seek(0);
    return static_cast<int32_t>(count);
}

int32_t QM_CALL TIF_page_cache_free(void* context) {
    // A context that holds no cache is passed over and still gives success.
    if (TIF_page_cache* cache = TIF_page_cache::from(context)) cache->destroy();
    return QM_SUCCESS;
}

tile_counts tiles_of(const TIF_tag_dir& tags) {
    const auto width = tags.number(tag::image_width), tile_width = tags.number(tag::tile_width);
    const auto length = tags.number(tag::image_length), tile_length = tags.number(tag::tile_length);
    // A page that lacks one of the four tags, as a page in strips does, counts as a single tile.
    if (!width || !length || !tile_width || !tile_length) return {1, 1};

    // Partial tiles count as whole ones: a width of 1000 with tiles of 256 gives 4. A tile side of
    // 0 or above INT32_MAX gives 1, which also keeps the division away from 0. A side of 1 on a
    // size above INT32_MAX is held at that limit.
    const auto count = [](uint32_t size, uint32_t tile_size) {
        return static_cast<int32_t>(tile_size) <= 0 ? 1 : saturated<int32_t>(divide_rounding_up(size, tile_size));
    };
    return {count(*width, *tile_width), count(*length, *tile_length)};
}

int32_t QM_CALL TIF_tile_count(IO_descriptor* io, void* /*options*/, int32_t page, int32_t* across, int32_t* down,
                               void* context) {
    // A page that cannot be read counts as one tile, beside its error.
    *across = *down = 1;
    const auto count = [&](filter_frame& frame) -> Status {
        stream data = QM_TRY(stream::open(frame.io));
        TIF_info info;
        QM_TRY(read_page_tags(data, page, context, info));
        const tile_counts tiles = tiles_of(info.tags);
        *across = tiles.across;
        *down = tiles.down;
        frame.seek(0);
        return {};
    };
    return run_filter(*io, {}, count).code();
}

/// Runs `edit(data, chain)` on the file's chain.
Status edit_chain(filter_frame& frame, auto edit) {
    stream data = QM_TRY(stream::open(frame.io));
    TIF_page_cache own_cache;
    TIF_page_cache& cache = TIF_page_cache::from(frame.context, own_cache);
    // The edit works on the cache's own chain, so with a shared cache later calls see the changed
    // page order without walking the file again.
    const Status edited = edit(data, *QM_TRY(cache.chain_of(data)));
    // A failed edit can leave the chain and the file in disagreement, so the next call has to read
    // the chain anew.
    if (edited.failed()) cache.forget();
    return edited;
}

/// Page 0 counts as the first, and a negative one lies past the last.
size_t index_of(int32_t page) { return page == 0 ? 0 : static_cast<uint32_t>(page) - 1; }

/// A page that is not there is refused: an edit that passed over it would hide a caller's mistake.
Status require_page(const page_chain& chain, int32_t page) {
    // The unsigned conversion makes one comparison enough: page -1 becomes index 4294967294 and
    // fails, while page 3 of 3 becomes index 2 and passes.
    return index_of(page) < chain.size() ? Status() : fail(QM_ERR_PAGE_MISSING, page, chain.size());
}

Status TIF_page_delete(filter_frame& frame, int32_t first_page, int32_t count) {
    return edit_chain(frame, [&](const stream& data, page_chain& chain) -> Status {
        QM_TRY(require_page(chain, first_page));
        const size_t first = index_of(first_page);
        // A count of 0 or less must be caught before the conversion to size_t, which would make a
        // negative one huge. A count past the end is cut: in 5 pages, first page 4 with count 10
        // gives index 3 and erases 2.
        return count <= 0 ? Status() : chain.erase(data, first, std::min<size_t>(count, chain.size() - first));
    });
}

Status TIF_page_swap(filter_frame& frame, int32_t page, int32_t other_page) {
    return edit_chain(frame, [&](const stream& data, page_chain& chain) -> Status {
        QM_TRY(require_page(chain, page));
        QM_TRY(require_page(chain, other_page));
        const size_t a = index_of(page), b = index_of(other_page);
        // Pages 0 and 1 are both index 0, so different arguments can still name the same page, and
        // nothing is written then.
        return a == b ? Status() : chain.swap(data, a, b);
    });
}

compression_list compressions(bool with_fax, bool with_jpeg) {
    compression_list list{QM_COMPRESSION_NONE, QM_COMPRESSION_PACKBITS};
    if (with_fax) list.add({QM_COMPRESSION_HUFFMAN, QM_COMPRESSION_G3, QM_COMPRESSION_G4, QM_COMPRESSION_G3_2D});
    if (with_jpeg) list.add({QM_COMPRESSION_JPEG});
    // LZW is offered only while an encoder for it can be found, so the list can differ from one
    // call to the next.
    if (QPr_ext_compression_encoder_get(QM_COMPRESSION_LZW)) list.add({QM_COMPRESSION_LZW});
    return list;
}

format_description TIF_info_query(int32_t /*format*/) {
    return {.short_name = "TIFF",
            .long_name = "Tagged Image File Format",
            .pattern = "*.tif;*.tiff",
            .capabilities = QM_CAN_EVERYTHING,
            .compressions = compressions(true, true),
            .compressions_for = [](const bitmap_header& header) {
                // JPEG strips hold greys and colours only.
                const bool takes_jpeg = header.bits == 8 || header.bits == 16 || header.bits == 24;
                // One bit per pixel gets the fax codings without JPEG, 24 bits get JPEG without
                // fax, and 4 bits get neither. coding_suits_depth in page_builder.cpp applies the
                // same limits when a page is written, so change both together.
                return compressions(header.bits == 1, takes_jpeg && is_supported_depth(header.bits));
            }};
}

}  // namespace

// Functions on a filter_frame go through a slot adapter. The three that already have the QM_CALL
// form stand here directly.
constinit const filter_functions TIFF_filter{
    .detect = detect_slot<TIF_detect>,
    .info = page_information,
    .read = read_slot<read_page>,
    .write = write_slot<write_page>,
    .page_count = page_count_slot<TIF_page_count>,
    .tile_count = TIF_tile_count,
    .cache_free = TIF_page_cache_free,
    .page_delete = page_edit_slot<TIF_page_delete>,
    .page_swap = page_edit_slot<TIF_page_swap>,
    .query = query_slot<TIF_info_query>,
};

}  // namespace qm
