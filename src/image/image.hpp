// The record behind an image handle, and the export frames that take one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/frame.hpp"
#include "core/property_store.hpp"
#include "image/bitmap.hpp"
#include "image/resolution.hpp"
#include "quillmark/module/core.h"
#include "quillmark/module/image.h"

namespace qm {

using NRA_record = QM_NRA_record;
static_assert(sizeof(void*) != 4 || sizeof(NRA_record) == 12);

class image_record {
    // Callers have always found this word at the address of a valid image.
    uint32_t record_tag_ = 0;

public:
    explicit image_record(mem_tag owner) noexcept : tag(owner) {}
    image_record(const image_record&) = delete;
    image_record& operator=(const image_record&) = delete;
    ~image_record();

    HQUIL handle() const { return reinterpret_cast<HQUIL>(const_cast<image_record*>(this)); }

    /// Whether it has a bitmap, and so passes the handle test.
    bool is_bound() const;

    /// @name Building beside
    /// An operation that cannot work in place builds a new bitmap and commits it only on success:
    ///
    ///     bitmap result = QM_TRY(image.new_bitmap(width, height));
    ///     QM_TRY(fill(result, image.pixels));
    ///     image.replace_bitmap(std::move(result));
    /// @{
    /// As bitmap::blank_copy() and bitmap::create(), but refused while a module holds the image's lock.
    Result<bitmap> new_bitmap(int32_t width, int32_t height) const;
    Result<bitmap> new_bitmap(const bitmap_header& header, const_palette_span palette = {}) const;

    /// That refusal alone, for a bitmap that is made in another way.
    Status require_unlocked() const;

    /// Frees the present bitmap. Signed pixels stay signed if they stay 16-bit.
    void replace_bitmap(bitmap replacement);
    /// @}

    /// Gives a newly bound image its first attributes and returns the answer of the creation hook.
    int32_t initialize();

    /// Tells the hooks of a QM_CHANGE_.
    void notify(int32_t change, intptr_t value = 0);

    /// Frees the blocks of the previous tag of the module information.
    void set_info_tag(mem_tag replacement);

    const mem_tag tag;  ///< of the record and of blocks that modules allocate for it
    bitmap pixels;
    QM_resolution resolution{};
    int32_t orientation = 0;
    int32_t is_signed = 0;
    bool is_locked = false;

    color transparent_color{};
    int32_t is_transparent = 0;
    uint32_t animation_delay = 0;
    uint32_t carried_word = 0;  ///< carried from a reader to a writer, and interpreted by neither
    uint32_t paste_operation = 0;

    HQUIL alpha = nullptr;  ///< owned

    /// The images through which a caller knows this one as their alpha image, and may delete it behind their backs.
    std::vector<HQUIL> alpha_owners;

    NRA_record region{};  ///< its mask belongs to the caller
    int32_t is_region_on = 0;

    int32_t gray16_shift = 0;
    buffer<uint8_t> gray16_table;
    int32_t display_flag = 0;
    int32_t monochrome_DDB = 0;
    tsmp_store display_groups;

    struct module_info {
        mem_tag tag = mem_tag::none;
        int32_t type = 0;
        void* data = nullptr;
    } info;
    alignas(void*) std::array<uint8_t, QM_HOOK_DATA_SIZE> hook_data{};
};

/// The handle test: the record of a valid image, else null. Safe for any value.
image_record* find_image(HQUIL handle);

/// Also finds a record that has no bitmap yet.
image_record* find_record(HQUIL handle);

/// For workers that report a bad handle: QM_ERR_HANDLE for null, QM_ERR_HEADER_INVALID for any other.
Result<image_record*> require_image(HQUIL handle, std::source_location where = std::source_location::current());

/// Calls the hooks, deletes the alpha image and frees everything.
void iQM_image_delete(image_record& image);

struct image_deleter {
    void operator()(image_record* image) const { iQM_image_delete(*image); }
};

/// An image that is deleted unless it is handed on: `*output = image.release()->handle();`
using owned_image = std::unique_ptr<image_record, image_deleter>;

/// A record without a bitmap.
Result<owned_image> allocate_image(mem_tag tag);

/// An initialised image around a bitmap. It takes its resolution from the header, as counted in `resolution_unit`.
Result<owned_image> make_image(bitmap pixels, int32_t resolution_unit = QM_UNIT_METER);

/// The same pixels and resolution; a 1-bit copy is held as run lists where they can hold it.
Result<owned_image> iQM_image_duplicate(const image_record& image);

/// Forgets every image, before their memory is freed at detach.
void live_images_clear();

/// The usual frame of an export whose first argument is an image. An invalid handle gives 0.
template <std::invocable<image_record&> Body>
int32_t framed(HQUIL handle, Body&& body) noexcept {
    iQM_error_clear();
    image_record* image = find_image(handle);
    return image ? unframed([&] { return body(*image); }) : 0;
}

/// The same for an export whose result is 0 or an error code.
template <std::invocable<image_record&> Body>
int32_t framed_code(HQUIL handle, Body&& body) noexcept {
    iQM_error_clear();
    image_record* image = find_image(handle);
    return image ? guarded([&] { return body(*image); }).code() : 0;
}

/// For the exports that return the error count even for an invalid handle.
int32_t framed_if_valid(HQUIL handle, auto body) {
    framed(handle, body);
    return iQM_err_error_check();
}

/// The usual frame for two images.
template <std::invocable<image_record&, image_record&> Body>
int32_t framed(HQUIL first_handle, HQUIL second_handle, Body&& body) noexcept {
    iQM_error_clear();
    image_record* first = find_image(first_handle);
    image_record* second = find_image(second_handle);
    return first && second ? unframed([&] { return body(*first, *second); }) : 0;
}

/// For exports that neither clear the stack nor promise a handle test. An invalid handle is reported all the same.
template <std::invocable<image_record&> Body>
int32_t unframed(HQUIL handle, Body&& body) noexcept {
    return unframed([&]() -> Status {
        image_record* image = QM_TRY(require_image(handle));
        return guarded([&] { return body(*image); });
    });
}

/// Change how a 1-bit image is held; any other image is left alone. What run lists cannot hold stays packed.
Status iQM_IP_convert_runs_to_DIB(image_record& image);
Status iQM_IP_convert_DIB_to_runs(image_record& image);

/// Runs `work` while the image has packed rows, and gives it back its run lists afterwards. The run lists it had stay
/// aside until the work and the way back have both succeeded, so that any failure leaves the image as it was.
template <std::invocable Work>
Status with_packed_rows(image_record& image, Work&& work) {
    if (!image.pixels.has_runs()) return work();
    bitmap original = QM_TRY(image.pixels.packed_copy());
    image.pixels.swap(original);
    Status done = guarded(work);
    if (done.ok()) done = iQM_IP_convert_DIB_to_runs(image);
    if (done.failed()) image.replace_bitmap(std::move(original));
    return done;
}

}  // namespace qm
