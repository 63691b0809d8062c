// Loading an image. Every form is a source, a reader, and callbacks that take what the reader delivers.
#pragma once

#include <functional>

#include "core/frame.hpp"
#include "io/load_callbacks.hpp"
#include "pipeline/registry.hpp"
#include "pipeline/source.hpp"

namespace qm {

struct page_selection {
    int32_t page = 1;
    int32_t tile = 1;
    void* context = nullptr;  ///< what the page count made for a file that stays open
};

/// A name may be a URL.
Result<owned_image> iQM_load(const load_source& source, const page_selection& selection = {});

Result<owned_image> iQM_load_thumbnail(const load_source& source);

/// Loads CCITT data of a QM_COMPRESSION_ code (G3, G3_2D or G4) without a header, as QM_load_CCITT_mem does.
Status load_fax_memory(HQUIL& image, const_bytes data, int32_t width, int32_t height, uint32_t fill_order,
                       int32_t compression);

/// @name What other forms of load are made of
/// @{
/// Its failure shows on the error stack: a reader that a caller's callback stopped has not failed.
Status run_reader(const filter& reader, IO_descriptor& io, option_copy& options, const page_selection& selection);

/// Detects the format and runs its reader with the descriptor's callbacks.
Status read_detected(source_stream& stream, const page_selection& selection);

enum class load_options { applied, ignored };

/// Points the descriptor's callbacks at `image` and runs `read`, which may first put others in front of them; their
/// context is the load_CB_data. `image` is set as soon as the header arrives. After any error it is deleted and null.
Status build_image(HQUIL& image, IO_descriptor& io, load_options options, const std::function<Status()>& read);

/// Deletes the image, if there is one, and makes the handle null.
void discard(HQUIL& image);

/// The frame of an export that loads: `load(image)` runs with the caller's output, which ends up null when the load
/// failed. Only the records that the load pushed tell that: errors that a caller left on the stack (with the clear-on
/// setting 0) count in the result but keep the image. A template, as a function object made before the frame could
/// fail to allocate where nothing catches it.
template <class Load>
int32_t framed_load(HQUIL* image, Load&& load) {
    bool has_loaded = false;
    const int32_t errors = framed([&]() -> Status {
        const error_mark mark;
        QM_TRY(write_required(image, nullptr));
        QM_TRY(load(*image));
        QM_TRY(mark.status());
        has_loaded = true;
        return {};
    });
    if (!has_loaded && image) discard(*image);
    return errors;
}
/// @}

}  // namespace qm
