// A load that lets a window show the rows as they arrive.
#include "display/geometry.hpp"
#include "pipeline/load.hpp"

namespace qm {
namespace {

/// Collects the rows that have arrived until they are worth a repaint.
class load_display {
public:
    load_display(uint32_t group, QM_HWND window, QM_load_display_callback on_created, void* user)
        : group_(group), window_(window), on_created_(on_created), user_(user) {}

    // Works only once iQM_load_file_display has put its object into the block's main half, which
    // it does before the reader starts.
    static load_display& of(void* context) {
        return *static_cast<load_display*>(static_cast<load_CB_data*>(context)->main_half.display);
    }

    void image_created(const image_record& image) const {
        if (on_created_) on_created_(user_, image.handle());
    }

    void row_stored(image_record& image, int32_t y) {
        // The share is measured on the screen, not in rows received: of 1000 rows shown whole,
        // about ten neighbouring ones trigger a repaint.
        constexpr double share_worth_painting = 0.01;
        const int32_t width = image.pixels.width();
        // The first two corners bound a band from y - 1 to y + 1, the last two the whole image.
        // All four go through the same conversion, so the two areas can be compared in device
        // units.
        QM_point corners[] = {{0, y - 1}, {width, y + 1}, {0, 0}, {width, image.pixels.height()}};
        dspl_image_to_device<QM_point>(dspl_geometry({image, group_, window_}), corners);

        const rect_xywh band = rect_between(corners[0], corners[1]);
        // An empty pending area is replaced and not joined, so its corner at 0, 0 cannot stretch
        // the band.
        pending_ = rect_is_empty(pending_) ? band : rect_union(pending_, band);
        if (area_of(pending_) / area_of(rect_between(corners[2], corners[3])) > share_worth_painting) {
            invalidate_pending();
            OS_dspl_window_update(window_);
        }
    }

    // Clearing the area afterwards starts a new collection, and makes a second call without new
    // rows do nothing.
    void invalidate_pending() {
        if (!rect_is_empty(pending_)) OS_dspl_invalidate(window_, &pending_);
        pending_ = {};
    }

private:
    // Converting the width first makes the product a double, which a large area cannot overflow as
    // it could an int32_t.
    static double area_of(const rect_xywh& area) { return static_cast<double>(area.width) * area.height; }

    uint32_t group_;
    QM_HWND window_;
    QM_load_display_callback on_created_;
    void* user_;
    rect_xywh pending_{};
};

/// Runs a step that calls the application, which knows the handle and may delete the image. The other load callbacks
/// trust the handle, so they must not see it again then.
int32_t show_progress(void* context, auto step) {
    return callback_result([&]() -> Status {
        // The image can be dereferenced because both callers get here only after the default
        // callback succeeded.
        step(load_display::of(context), *image_being_loaded(context, layer::image));

        auto& block = *static_cast<load_CB_data*>(context);
        const Status survived = require_image(*block.image).status();
        // Nulling the caller's handle and the alpha pointer makes the cleanup in build_image pass
        // over both layers.
        if (survived.failed()) {
            *block.image = nullptr;
            block.alpha = nullptr;
        }
        return survived;
    });
}

int32_t QM_CALL load_display_DIB_create(void* context, const bitmap_header* header, const palette_entry* palette) {
    // The default goes first, since the application can be told of an image only when it exists.
    // Its errors are returned before the application is called.
    if (const int32_t errors = load_DIB_create_default(context, header, palette)) return errors;
    return show_progress(context, [](load_display& display, image_record& image) { display.image_created(image); });
}

int32_t QM_CALL load_display_raster_set(void* context, const uint8_t* row, int32_t y, uint32_t size) {
    if (const int32_t errors = load_raster_set_default(context, row, y, size)) return errors;
    return show_progress(context, [y](load_display& display, image_record& image) { display.row_stored(image, y); });
}

Status iQM_load_file_display(const char* name, load_display display, HQUIL& image) {
    source_stream stream(named_file{name}, leaving::as_found);
    // The options are ignored because the callbacks below replace those for the main image only;
    // applied ones could still cut or scale the alpha layer, which would then no longer match.
    const Status status = build_image(image, stream.io, load_options::ignored, [&] {
        // The block is made inside build_image, so it can be reached only from this function,
        // through the context. It keeps a pointer to `display`, which lives until the load has
        // returned.
        static_cast<load_CB_data*>(stream.io.row_set_context)->main_half.display = &display;
        stream.io.DIB_create = load_display_DIB_create;
        stream.io.row_set = load_display_raster_set;
        return read_detected(stream, {});
    });
    // Rows that stayed below the share are still waiting here, so this runs after a failed load
    // too.
    display.invalidate_pending();
    return status;
}

}  // namespace

QM_API int32_t QM_CALL QM_load_file_display(const char* name, uint32_t group, QM_HWND window, int32_t /*repaint*/,
                                            QM_load_display_callback on_created, void* user, HQUIL* image) {
    return framed_load(
        image, [&](HQUIL& output) { return iQM_load_file_display(name, {group, window, on_created, user}, output); });
}

}  // namespace qm
