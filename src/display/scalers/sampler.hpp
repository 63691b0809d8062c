// All that differs between the storage forms: how a row of samples is read from the image.
#pragma once

#include <memory>
#include <span>

#include "display/scalers/preparation.hpp"

namespace qm {

/// The source columns behind a range of scaled columns. Scaled column i starts at floor(i * source / scaled); only the
/// range is worked out, so the cost does not grow with the zoom.
class column_map {
public:
    /// Columns `first` to `first + count - 1`, at least one, of `source` scaled to `scaled_width`.
    static Result<column_map> create(const rect_xywh& source, int32_t scaled_width, int32_t first, int32_t count);

    size_t count() const { return edges_.size() - 1; }

    /// The image column at which each starts, and the one at which the last ends.
    std::span<const int32_t> edges() const { return edges_.span(); }

    /// Each covers this many source columns, or one more.
    int32_t narrowest() const { return narrowest_; }
    bool is_one_to_one() const { return is_one_to_one_; }

private:
    buffer<int32_t> edges_;
    int32_t narrowest_ = 0;
    bool is_one_to_one_ = false;
};

/// The image rows behind one scaled row: `bottom`, which is the one sampled, and those above it.
struct source_rows {
    int32_t bottom = 0;
    int32_t count = 0;
};

class row_sampler {
public:
    virtual ~row_sampler() = default;

    /// Writes a sample for each column of the map, packed at the preparation's sample depth.
    virtual void fetch(source_rows rows, bytes samples) = 0;
};

using owned_sampler = std::unique_ptr<row_sampler>;

struct sampler_request {
    image_record& image;  ///< must stay as it is while the sampler lives
    const FM_display_prep& prep;
    column_map columns;
    int32_t fewest_rows;  ///< a scaled row covers this many source rows, or one more
};

Result<owned_sampler> std_sampler_create(sampler_request request);
Result<owned_sampler> rle_sampler_create(sampler_request request);
Result<owned_sampler> cmyk_sampler_create(sampler_request request);
Result<owned_sampler> med_sampler_create(sampler_request request);

}  // namespace qm
