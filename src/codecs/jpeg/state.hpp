#pragma once

#include <optional>

#include "codecs/jpeg/frame.hpp"
#include "codecs/jpeg/huffman.hpp"
#include "quillmark/types.h"

namespace qm::jpeg {

inline constexpr uint16_t default_density = 300;
inline constexpr size_t comment_size = 80;

/// Where the pixels of a JFIF thumbnail lie.
struct thumbnail_place {
    int64_t position = 0;
    uint8_t width = 0;
    uint8_t height = 0;
};

/// How far the scans read so far have coded a frame component. It tells apart the components of a frame that gives
/// two of them one id.
struct coding_progress {
    /// For each coefficient position, 0 where no scan has coded it yet, else 1 more than the point transform of the
    /// last scan that did.
    std::array<uint8_t, block_size> reached{};
    /// For each table class, 1 more than the number of the table that its last scan used of that class; 0 before.
    std::array<uint8_t, 2> tables{};
};

/// What the marker segments of a stream have defined so far.
struct JPG_state {
    frame_header frame;
    std::array<coding_progress, max_components> progress{};
    std::array<quant_table, table_count> quant{};
    std::array<JPG_huff_table, table_count> dc_tables;
    std::array<JPG_huff_table, table_count> ac_tables;
    uint16_t restart_interval = 0;

    QM_resolution resolution{default_density, 1, default_density, 1, QM_UNIT_INCH};
    std::optional<thumbnail_place> thumbnail;
    std::array<uint8_t, comment_size> comment{};

    bool cielab = false;
    bool adobe = false;
    bool is_untransformed = false;   ///< the Adobe segment says that the samples are not YCbCr
    bool is_ycbcr_declared = false;  ///< by a JFIF segment, or by an Adobe segment with the YCbCr transform
};

}  // namespace qm::jpeg
