// Adding a page. It is written whole behind all that the file holds, and only then does one link make it part of the
// chain.
#include <algorithm>

#include "formats/tiff/page_cache.hpp"
#include "formats/tiff/pixel_writers.hpp"
#include "formats/tiff/tiff.hpp"
#include "io/buffered.hpp"

namespace qm {

using namespace tiff;

namespace {

Status check_alpha_size(const bitmap_header& image, const std::optional<bitmap_info>& alpha) {
    if (!alpha || (alpha->header.width == image.width && alpha->header.height == image.height)) return {};
    return fail(QM_ERR_SIZE_MISMATCH, alpha->header.width, alpha->header.height);
}

Status start_file(stream& data, const TIF_option_block& options, page_chain& chain) {
    const file_header header{.mark =
                                 options.big_endian ? file_header::big_endian_mark : file_header::little_endian_mark};
    chain = page_chain(header);
    data.set_order(header.order());

    uint8_t stored[file_header::size] = {};
    store_le<uint16_t>(stored, header.mark);
    store<uint16_t>(stored + sizeof header.mark, header.version, header.order());
    return data.write_at(0, stored, QM_ERR_HEADER_WRITE);
}

/// Goes to where the new page is to be written.
Result<page_chain*> TIF_page_position(stream& data, const TIF_option_block& options, TIF_page_cache& cache) {
    page_chain* chain = data.size() < file_header::size ? cache.start_over() : QM_TRY(cache.chain_of(data));
    // Behind pages that can be read a cut chain may be mended by linking the new page in its place; a file whose first
    // page cannot be read is no new file to be written over.
    if (chain->size() == 0) QM_TRY(chain->require_whole());

    // From here on the stream changes, and the cache is right again only once the page is linked.
    cache.forget();
    if (chain->size() > 0 && chain->header().version == file_header::tiff_version) {
        QM_TRY(data.seek_to_write(data.size()));
    } else {
        QM_TRY(start_file(data, options, *chain));
    }
    return chain;
}

Status TIF_dir_reserve(const stream& data, const TIF_tag_dir& tags) {
    buffered_writer out(data.io(), data.order(), QM_ERR_HEADER_WRITE);
    out.fill(static_cast<size_t>(tags.stored_size()));
    return out.flush();
}

page_place place_of(const TIF_tag_dir& tags, uint32_t directory) {
    const auto entries = tags.entries();
    const auto number = std::ranges::find_if(entries, [](const TIF_tag_dir::entry& field) {
        return field.id == tag::page_number && field.type == QM_TAG_SHORT && field.count == 2;
    });
    return {.directory = directory,
            .link = directory + stored::link_place(entries.size()),
            .page_number = number == entries.end()
                               ? 0
                               : directory + stored::entry_place(number - entries.begin()) + stored::value_place};
}

/// Writes the pixels and the directory, in either order, and returns the offset after both.
Result<uint32_t> write_page(const stream& data, const page_request& request, TIF_info& page, uint32_t next_directory) {
    const uint32_t start = QM_TRY(data.offset_here());
    const bool is_directory_first = request.options.directory_first != 0;
    if (is_directory_first) QM_TRY(TIF_dir_reserve(data, page.tags));
    QM_TRY(TIF_pixels_write(data, request, page));
    const uint32_t pixels_end = QM_TRY(data.offset_here());

    page.directory_offset = is_directory_first ? start : pixels_end;
    page.tags.sort();
    QM_TRY(data.seek_to_write(page.directory_offset));
    QM_TRY(page.tags.write(data, page.directory_offset, next_directory));
    return std::max(pixels_end, QM_TRY(data.offset_here()));
}

}  // namespace

Status TIF_page_save(IO_descriptor& io, const TIF_option_block& options, int32_t page, int32_t compression,
                     void* context) {
    stream data = QM_TRY(stream::open(io));
    const bitmap_info image = QM_TRY(IO_DIB_get(io));
    const auto alpha = QM_TRY(IO_alpha_get(io));
    QM_TRY(check_alpha_size(image.header, alpha));

    const page_request request{io, options, compression, image, alpha};
    TIF_info info;
    QM_TRY(TIF_tags_build(request, info));
    QM_TRY(TIF_tags_descriptive(request, info));
    QM_TRY(require_encoder(info));

    TIF_page_cache own_cache;
    TIF_page_cache& cache = TIF_page_cache::from(context, own_cache);
    page_chain& chain = *QM_TRY(TIF_page_position(data, options, cache));
    const size_t index = page < 1 ? chain.size() : std::min<size_t>(page - 1, chain.size());
    info.is_big_endian = data.order() == std::endian::big;

    const uint32_t end = QM_TRY(write_page(data, request, info, chain.directory(index)));
    QM_TRY(chain.insert(data, index, place_of(info.tags, info.directory_offset)));
    cache.grew_to(std::max(end, data.size()));
    return data.seek_to_write(end);
}

}  // namespace qm
