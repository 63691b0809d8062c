// What the reader learns about a file before it reads pixels. Positions are those of the stream.
#pragma once

#include "formats/frame/conventions.hpp"
#include "formats/psd/layout.hpp"
#include "io/buffered.hpp"

namespace qm::psd {

/// Colours count from 0.
enum channel_id : int16_t { transparency = -1, user_mask = -2 };

struct stored_channel {
    int16_t id = 0;
    uint16_t compression = raw;
    int64_t counts = 0;  ///< where its rows have their coded lengths
    int64_t rows = 0;
    int64_t size = 0;  ///< of the rows
};

/// The merged image, a layer, or a layer's mask.
struct page {
    bool is_layer = false;
    uint16_t mode = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t compression = raw;
    std::vector<stored_channel> channels;
    bool is_mask = false;  ///< then its one channel has the id 0

    const stored_channel* find(int16_t id) const {
        const auto found = std::ranges::find(channels, id, &stored_channel::id);
        return found == channels.end() ? nullptr : &*found;
    }
};

struct thumbnail {
    uint32_t format;  ///< 0 is not JPEG
    int64_t position;
};

struct document {
    psd_header header;
    std::optional<palette_table> color_table;
    QM_resolution resolution = per_inch(0, 0);
    std::optional<psd::thumbnail> thumbnail;
    int32_t layer_count = 0;
    int64_t merged_rows = 0;  ///< after the compression word
    page selected;            ///< for the merged image without its channels: see locate_merged_channels()
};

/// Reads all but the pixels, and selects the frame's page.
Result<document> PSD_file_parse(filter_frame& frame, bool reports_tags);

struct layer_choice {
    int32_t number;  ///< from 1
    bool prefers_mask;
};

/// Reads the records of all layers, reporting their tags, and passes over their channels.
Result<page> psd_layers_read(IO_descriptor& io, buffered_reader& in, const document& file, layer_choice choice,
                             bool reports_tags);

/// Finds the channels of the merged image, which takes reading its table of row lengths.
Status locate_merged_channels(IO_descriptor& io, document& file);

/// Delivers the rows, and the alpha image if there is one, after IO_DIB_create().
Status PSD_raster_read(IO_descriptor& io, const page& source, const bitmap_header& header);

/// Goes on to a position that the file names, and fails if that lies beyond it.
inline Status seek_within(buffered_reader& in, int64_t position) {
    if (position > in.size()) return fail(QM_ERR_TIFF_SEEK, position);
    in.seek(position);
    return {};
}

/// Reports the bytes from `start` up to the reader's position as a tag, unless there are none.
inline void report_bytes_since(IO_descriptor& io, buffered_reader& in, int64_t start, uint32_t tag) {
    if (!IO_tag_set_exists(io) || start == in.tell()) return;
    const auto size = static_cast<size_t>(in.tell() - start);
    in.seek(start);
    IO_tag_set(io, tag, QM_TAG_BYTES, in.take(size));
}

}  // namespace qm::psd
