/*
 * Cuts, scales and reduces an image row by row during a load, so the full source image is never
 * stored. apply_load_options copies the settings into the block and swaps the descriptor's
 * callbacks; a setting changed later affects only loads that apply the options afterwards. The
 * create callback builds a row_converter from the header and keeps it in the half's `work`, the
 * row callback sends each row through it, and load_CB_data_free releases it. A row that comes
 * before its header therefore finds no converter and fails.
 */
#include "pipeline/load_options.hpp"

#include "core/progress.hpp"
#include "image/pixel_row.hpp"
#include "image/rect.hpp"
#include "pipeline/load_reduction.hpp"
#include "quillmark/load.h"

namespace qm {
namespace {

// Column positions are fixed-point numbers with this many fraction bits. They are held in 64 bits,
// as a width shifted this far may not fit in 32.
constexpr int32_t fraction_bits = 16;

/// The rectangle keeps its size, as far as the source has it, and moves inside.
rect_xywh area_within(const bitmap_header& source, const load_half& options) {
    // An empty rectangle stands for the whole source. Otherwise, with a source 100 wide, x = 80
    // and width = 50 become x = 50 and width = 50, while a width of 200 becomes 100 at x = 0. The
    // upper bounds of the clamps cannot be negative, since the sizes are limited first.
    if (rect_is_empty(options.rect)) return {0, 0, source.width, source.height};
    const int32_t width = std::min(options.rect.width, source.width);
    const int32_t height = std::min(options.rect.height, source.height);
    return {std::clamp(options.rect.x, 0, source.width - width), std::clamp(options.rect.y, 0, source.height - height),
            width, height};
}

/// Turns the rows of the file into those of the image.
class row_converter {
public:
    // The members are initialized in the order of their declaration, and target_ is worked out
    // last because it needs the area and the reducer's depth.
    row_converter(const bitmap_header& source, const palette_entry* palette, const load_half& options)
        : source_(source),
          area_(area_within(source, options)),
          reducer_(row_reducer::create(options.color_reduction, source.bits, palette)) {
        // Scaling needs both sizes to be positive; with just one of them the target keeps the size
        // of the area.
        const bool is_scaled = options.width > 0 && options.height > 0;
        target_ = DIB_init(is_scaled ? options.width : area_.width, is_scaled ? options.height : area_.height,
                           reducer_ ? reducer_->bits() : source.bits,
                           reducer_ || source.bits == 1 ? uint32_t{QM_STORAGE_PLAIN} : source.storage,
                           source.x_resolution, source.y_resolution);
    }

    const bitmap_header& target() const { return target_; }
    // A reducer brings the palette that belongs to its output. Without one the file's palette
    // still fits, as the depth is unchanged.
    const palette_entry* palette_for(const palette_entry* own) const {
        return reducer_ ? reducer_->palette().data() : own;
    }

    // Must succeed before the first convert. A row passes through up to three widths and depths:
    // full source width, target width at the source depth, and target width at the target depth.
    Status allocate() {
        QM_TRY(whole_row_.resize(static_cast<int64_t>(row_stride(source_.width, source_.bits))));
        QM_TRY(picked_row_.resize(static_cast<int64_t>(row_stride(target_.width, source_.bits))));
        QM_TRY(reduced_row_.resize(static_cast<int64_t>(row_size(target_))));
        QM_TRY(is_done_.resize(target_.height));
        return map_rows();
    }

    /// Of the source rows that share a target row, the first to arrive fills it.
    Status convert(const_bytes row, int32_t y, const load_half& half, bitmap& pixels) {
        // Rows outside the area are skipped as a success, so the reader goes on to the rows that
        // count.
        if (y < area_.y || y - area_.y >= area_.height) return {};
        const int32_t first = first_rows_[y - area_.y];
        // A source row covers the targets up to the next row's first one, but at least one.
        // Enlarging 2 rows to 4 gives first rows 0 and 2, so row 0 fills 0 and 1. Shrinking 4 rows
        // to 2 gives 0, 0, 1, 1, so rows 0 and 1 both aim at target 0.
        const int32_t end = std::min(std::max(first_rows_[y - area_.y + 1], first + 1), target_.height);
        // Reported for each row in the area, even one that fills nothing. A failure here ends the
        // conversion before anything is stored.
        QM_TRY(progress_meter(half.progress, half.progress_user, target_.height).report(target_.height - 1 - first));

        bool is_picked = false;
        for (int32_t target_y = first; target_y < end; ++target_y) {
            // The flag makes the first arrival win in whatever order the rows come.
            if (std::exchange(is_done_[target_y], true)) continue;
            // Expanding and picking happen once per source row, and not at all when its targets
            // are already filled.
            if (!std::exchange(is_picked, true)) pick_columns(QM_TRY(whole(row)));
            // The reducer is given the number of the target row, counted from the other end, so a
            // repeated row is reduced anew each time.
            if (reducer_) reducer_->reduce(picked_row_, target_.width, target_.height - 1 - target_y, reduced_row_);
            // The limit is the height of the image itself and not that of target_; a row beyond it
            // is dropped without an error.
            if (target_y < pixels.height())
                QM_TRY(store_packed_row(pixels, target_y, reducer_ ? reduced_row_ : picked_row_));
        }
        return {};
    }

private:
    // The sum is rounded at each step, and which rows are picked depends on that.
    Status map_rows() {
        // The extra entry lets convert look at the row after the last one without a special case.
        QM_TRY(first_rows_.resize(int64_t{area_.height} + 1));
        const double step = static_cast<double>(target_.height) / area_.height;
        double sum = 0;
        for (int32_t& first : first_rows_) {
            // Limits the result to the last target row, as the rounded sum may creep past it. The
            // loop also writes the extra entry, which is corrected below.
            first = std::min(truncated(std::exchange(sum, sum + step)), target_.height - 1);
        }
        // With the target height as its end, the last source row fills everything that is left.
        first_rows_[area_.height] = target_.height;
        return {};
    }

    // Returns a row that pick_columns can index across the full source width. Runs are expanded
    // and a short row is padded with zeros, both in whole_row_; a row that is long enough is
    // returned as it came, without a copy. The result lasts only until the next call or the end of
    // the callback.
    Result<const_bytes> whole(const_bytes row) {
        if (source_.storage == QM_STORAGE_RUNS) {
            runs_row_to_bits(QM_TRY(delivered_record(row, source_.width)), whole_row_);
        } else if (row.size() < pixel_bytes(source_.width, source_.bits)) {
            std::fill(std::ranges::copy(row, whole_row_.begin()).out, whole_row_.end(), 0);
        } else {
            return row;
        }
        return whole_row_.span();
    }

    // Scales by taking single columns, without averaging. For an area at x = 10 that is 100 wide
    // and a target of 40 the step is 2.5, so columns 10, 12, 15 and 17 come first. The step is
    // rounded down, which keeps the last column, here 107, inside the area.
    void pick_columns(const_bytes row) {
        const uint64_t step = (static_cast<uint64_t>(area_.width) << fraction_bits) / target_.width;
        with_depth(source_.bits, [&]<int Bits>() {
            const const_pixel_row<Bits> from(row);
            const pixel_row<Bits> to(picked_row_.span());
            uint64_t column = static_cast<uint64_t>(area_.x) << fraction_bits;
            for (int32_t x = 0, width = target_.width; x < width; ++x, column += step) {
                to.set(x, from.get(static_cast<size_t>(column >> fraction_bits)));
            }
        });
    }

    bitmap_header source_;
    rect_xywh area_;
    std::optional<row_reducer> reducer_;
    bitmap_header target_;
    buffer<int32_t> first_rows_;  // for each row of the area, the first target row that it fills
    buffer<bool> is_done_;
    buffer<uint8_t> whole_row_, picked_row_, reduced_row_;
};

// The converter lives in the image's tag, because a module that loads with a block of its own cannot free it.
Status create(load_CB_data& block, layer which, const bitmap_header& header, const palette_entry* palette) {
    load_half& half = half_of(block, which);
    // Cleared first, so that rows following a refused header fail in the row callback and do not
    // reach an earlier converter.
    half.work = nullptr;
    // Sizes of at least 1 are what area_within and the divisions by the target width and area
    // height depend on.
    if (header.width < 1 || header.height < 1 || header.bits == 0) return fail(QM_ERR_HEADER_INVALID);
    if (!is_supported_depth(header.bits)) return fail(QM_ERR_IMAGE_FORMAT, header.storage, header.bits);

    row_converter converter(header, palette, half);
    QM_TRY(create_loaded_image(block, which, converter.target(), converter.palette_for(palette)));
    QM_TRY(converter.allocate());
    // The image has to exist by now, since its tag provides the memory. The converter is moved
    // there only after its buffers were allocated, so `work` never points at a half-prepared one.
    half.work = mem_new<row_converter>(image_being_loaded(&block, which)->tag, std::move(converter));
    return half.work ? Status() : fail(QM_ERR_NO_MEMORY, sizeof converter);
}

template <layer Which>
int32_t QM_CALL load_options_DIB_create(void* context, const bitmap_header* header, const palette_entry* palette) {
    // For alpha a missing context means that the layer is not wanted, and 0 lets the reader go on.
    // For the main image it is an error.
    if (Which == layer::alpha && !context) return 0;
    return callback_result([&] {
        return context ? create(*static_cast<load_CB_data*>(context), Which, *header, palette) : require(context);
    });
}

template <layer Which>
int32_t QM_CALL load_options_raster_set(void* context, const uint8_t* row, int32_t y, uint32_t size) {
    if (Which == layer::alpha && !context) return 0;
    return callback_result([&] {
        image_record* image = image_being_loaded(context, Which);
        const load_half* half = image ? &half_of(*static_cast<load_CB_data*>(context), Which) : nullptr;
        // Covers a missing image as well as a header that was never accepted.
        if (!half || !half->work) return fail(QM_ERR_HANDLE);
        return static_cast<row_converter*>(half->work)->convert({row, size}, y, *half, image->pixels);
    });
}

void copy_geometry(load_half& half) {
    half.rect = settings.load_rect;
    half.has_rect = half.rect.width != 0 || half.rect.height != 0;
    half.width = settings.load_width;
    half.height = settings.load_height;
    half.has_size = half.width != 0 || half.height != 0;
}

}  // namespace

void apply_load_options(IO_descriptor& io, load_CB_data& block) {
    copy_geometry(block.main_half);
    copy_geometry(block.alpha_half);
    block.main_half.color_reduction = settings.load_color_reduction;
    const bool changes_geometry = block.main_half.has_rect || block.main_half.has_size;
    // With no option on, the descriptor keeps the callbacks it has, and rows go straight to the
    // image.
    if (!changes_geometry && block.main_half.color_reduction == QM_LOAD_COLORS_UNCHANGED) return;

    io.DIB_create = load_options_DIB_create<layer::image>;
    io.row_set = load_options_raster_set<layer::image>;
    refuse_planes(io);
    // Color reduction alone leaves alpha as it is. Cutting or scaling must treat both layers
    // alike, or their sizes would differ.
    if (!changes_geometry) return;
    io.alpha_create = load_options_DIB_create<layer::alpha>;
    io.alpha_row_set = load_options_raster_set<layer::alpha>;
}

void load_CB_data_free(load_CB_data& block) {
    for (const layer which : {layer::image, layer::alpha}) {
        // Taking the pointer out makes a second call harmless. When the image is already gone, its
        // tag is too, so there is nothing to free.
        void* work = std::exchange(half_of(block, which).work, nullptr);
        if (const image_record* image = image_being_loaded(&block, which); image && work) mem_free(image->tag, work);
    }
}

namespace {

// Values are stored as given; area_within fits them to each source when its header arrives.
void set_load_rect(int32_t x, int32_t y, int32_t width, int32_t height) { settings.load_rect = {x, y, width, height}; }

void write_load_rect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    write_optional(x, settings.load_rect.x);
    write_optional(y, settings.load_rect.y);
    write_optional(width, settings.load_rect.width);
    write_optional(height, settings.load_rect.height);
}

void set_load_size(int32_t width, int32_t height) {
    settings.load_width = width;
    settings.load_height = height;
}

void write_load_size(int32_t* width, int32_t* height) {
    write_optional(width, settings.load_width);
    write_optional(height, settings.load_height);
}

}  // namespace

// A width and height of 0 turn the cutting off, whatever x and y are.
QM_API int32_t QM_CALL QM_load_rect_set(int32_t x, int32_t y, int32_t width, int32_t height) {
    return framed([&] { set_load_rect(x, y, width, height); });
}

QM_API int32_t QM_CALL QM_load_rect_get(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    return framed([&] { write_load_rect(x, y, width, height); });
}

// Passing 0 for both turns the scaling off.
QM_API int32_t QM_CALL QM_load_size_set(int32_t width, int32_t height) {
    return framed([&] { set_load_size(width, height); });
}

QM_API int32_t QM_CALL QM_load_size_get(int32_t* width, int32_t* height) {
    return framed([&] { write_load_size(width, height); });
}

// QM_LOAD_COLORS_UNCHANGED turns the reduction off.
QM_API int32_t QM_CALL QM_load_color_reduction_set(int32_t mode) {
    return framed([&] { settings.load_color_reduction = mode; });
}

QM_API int32_t QM_CALL QM_load_color_reduction_get(int32_t* mode) {
    return framed([&] { write_optional(mode, settings.load_color_reduction); });
}

}  // namespace qm
