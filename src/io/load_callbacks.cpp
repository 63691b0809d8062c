/*
 * Builds an image record from the header, rows, planes and attributes that a reader delivers. The
 * create callback has to come first, because it stores the handle through which the row callbacks
 * find their image, and an alpha image needs the main image to exist already. A delivered row
 * passes begin_loaded_row, which checks its number and reports progress, and is then copied into
 * packed storage or stored as runs. Failures inside the create, row and plane callbacks become a
 * non-zero answer through callback_result, while the attribute callback works on a handle's
 * address and answers whether it took the value.
 */
#include "io/load_callbacks.hpp"

#include "core/progress.hpp"
#include "image/attributes.hpp"
#include "image/display_options.hpp"
#include "image/pixel_row.hpp"

namespace qm {
namespace {

// Indexed by the Gray code, it gives the plain number. The code of n is n ^ (n >> 1): 4 is coded
// as 4 ^ 2 = 6, so entry 6 is 4.
constexpr std::array<uint8_t, 16> value_of_gray_code{0, 1, 3, 2, 7, 6, 4, 5, 15, 14, 12, 13, 8, 9, 11, 10};

// Any setting other than inch counts as meter, so make_image gets one of just these two units.
int32_t header_unit() { return settings.resolution_unit == QM_UNIT_INCH ? QM_UNIT_INCH : QM_UNIT_METER; }

// An image of 1 bit is held as runs, but its rows may arrive as run records or as packed bits; the
// flag set at creation tells which. Records are taken for 1 bit alone, and everything else goes in
// as packed bytes.
Status store_row(void* context, layer which, const_bytes row, int32_t y) {
    bitmap& pixels = *QM_TRY(begin_loaded_row(context, which, y));
    if (!half_of(*static_cast<load_CB_data*>(context), which).rows_are_records || pixels.bits() != 1) {
        return store_packed_row(pixels, y, row);
    }
    return pixels.store_row(y, QM_TRY(delivered_record(row, pixels.width())));
}

// Replaces one bit of each 4-bit pixel and keeps the other three, so the planes may arrive in any
// order. With plane 2, a pixel of 1111 and a sample bit of 0 give 1111 & 1011 = 1011.
void store_bit_plane(bytes row, const_bytes samples, size_t count, int32_t plane) {
    const pixel_row<4> pixels(row);
    const const_pixel_row<1> bits(samples);
    for (size_t x = 0; x < count; ++x) pixels.set(x, (pixels.get(x) & ~(1U << plane)) | bits.get(x) << plane);
}

// A plane is one bit of each pixel at 4 bits, and one byte of each pixel at 16 and 24 bits. The
// plane number is therefore below 4, 2 or 3.
Status store_plane(bitmap& pixels, int32_t y, const uint8_t* samples, size_t count, int32_t plane) {
    const int32_t bits = pixels.bits();
    if (bits != 4 && bits != 16 && bits != 24) return fail(QM_ERR_NOT_IMPLEMENTED, 0, bits);
    const int32_t plane_count = bits == 4 ? 4 : bits / 8;
    if (plane < 0 || plane >= plane_count) return fail(QM_ERR_OUT_OF_LIMITS, plane, plane_count);

    const bytes row = pixels.row(y);
    // Samples beyond the width are dropped, so that they cannot run past the pixels of this row.
    count = std::min<size_t>(count, pixels.width());
    if (bits == 4) {
        // The samples are packed eight to a byte and a started byte counts whole: 10 pixels take
        // (10 + 7) / 8 = 2 bytes.
        store_bit_plane(row, {samples, (count + 7) / 8}, count, plane);
    } else {
        // Samples are spread at the distance of one pixel: at 24 bits, plane 1 of pixel 2 goes to
        // byte 2 * 3 + 1 = 7.
        for (size_t x = 0; x < count; ++x) row[x * plane_count + plane] = samples[x];
    }
    return {};
}

// Answers whether the mask fits the image's storage. A 16-bit gray image takes its own code and
// has the value in all its masks; red, green and blue masks need bit fields.
bool set_mask(const bitmap& pixels, int32_t code, uint32_t mask) {
    const bool is_gray = pixels.storage() == QM_STORAGE_GRAY16;
    if (code == QM_ATTRIBUTE_GRAY16_MASK) {
        if (is_gray) std::ranges::fill(pixels.masks(), mask);
        return is_gray;
    }
    if (!is_gray && pixels.storage() != QM_STORAGE_BIT_FIELDS) return false;
    // The index relies on the codes for red, green and blue being consecutive and in the order of
    // the masks.
    pixels.masks()[code - QM_ATTRIBUTE_RED_MASK] = mask;
    return true;
}

/// Codes from 10 on act without saying so.
Status set_quiet_attribute(image_record& image, int32_t code, intptr_t value) {
    // The value holds a number or an address, depending on the code. The cases that need an
    // address cast the full value, since this narrowing would cut a 64-bit pointer.
    const auto number = static_cast<int32_t>(value);
    switch (code) {
        case QM_ATTRIBUTE_INFO_TYPE: image.info.type = number; break;
        case QM_ATTRIBUTE_INFO_TAG: image.set_info_tag(static_cast<mem_tag>(number)); break;
        case QM_ATTRIBUTE_INFO: image.info.data = reinterpret_cast<void*>(value); break;
        case QM_ATTRIBUTE_GRAY16_LUT_SET: return gray16_table_set(image, reinterpret_cast<const uint8_t*>(value));
        // The value is the address of a pointer, which receives the start of the image's table. If
        // fetching the table fails, nothing is written.
        case QM_ATTRIBUTE_GRAY16_LUT_GET:
            return write_required(reinterpret_cast<uint8_t**>(value), QM_TRY(gray16_table_get(image)).data());
        case QM_ATTRIBUTE_GRAY16_SHIFT_GET:
            return write_required(reinterpret_cast<int32_t*>(value), image.gray16_shift);
        case QM_ATTRIBUTE_GRAY16_SHIFT_SET: image.gray16_shift = number; break;
        case QM_ATTRIBUTE_SIGNED: image.is_signed = number; break;
        // An unknown code is passed over without an error.
        default: break;
    }
    return {};
}

// True means that the attribute was recognised and taken. The last case always answers false, even
// when set_quiet_attribute has changed the image, so false does not prove that nothing was set.
bool set_attribute(image_record& image, int32_t code, intptr_t value) {
    const auto number = static_cast<int32_t>(value);
    const auto* address = reinterpret_cast<const void*>(value);
    switch (code) {
        case QM_ATTRIBUTE_TRANSPARENT_COLOR:
            if (require(address).failed()) return false;
            image.transparent_color = *static_cast<const color*>(address);
            image.is_transparent = 1;
            return true;
        case QM_ATTRIBUTE_ANIMATION_DELAY: image.animation_delay = number; return true;
        case QM_ATTRIBUTE_CARRIED_WORD: image.carried_word = number; return true;
        case QM_ATTRIBUTE_RESOLUTION:
            if (require(address).failed()) return false;
            // A resolution that the image does not accept is no reason to stop a load, so the
            // answer is true either way.
            iQM_image_resolution_set(image, *static_cast<const QM_resolution*>(address)).ignore();
            return true;
        case QM_ATTRIBUTE_ORIENTATION:
            // A number that is no orientation is replaced with top left instead of being refused.
            image.orientation = is_orientation(number) ? number : QM_ORIENTATION_TOP_LEFT;
            return true;
        case QM_ATTRIBUTE_RED_MASK:
        case QM_ATTRIBUTE_GREEN_MASK:
        case QM_ATTRIBUTE_BLUE_MASK:
        case QM_ATTRIBUTE_GRAY16_MASK: return set_mask(image.pixels, code, number);
        default: set_quiet_attribute(image, code, value).ignore(); return false;
    }
}

// Goes through callback_result so that the refusal is recorded as an error and the reader gets a
// non-zero answer.
int32_t QM_CALL refuse_plane(void* /*context*/, const uint8_t* /*samples*/, int32_t /*y*/, uint32_t /*count*/,
                             int32_t /*plane*/) {
    return callback_result([] { return fail(QM_ERR_NOT_IMPLEMENTED); });
}

int32_t QM_CALL refuse_post_process(void* /*context*/, int32_t /*y*/, int32_t /*unused*/, int32_t /*mode*/) {
    return callback_result([] { return fail(QM_ERR_NOT_IMPLEMENTED); });
}

}  // namespace

// Both layers start with the same progress callback and user pointer. The alpha handle's address
// is not set here; create_loaded_image sets it.
load_CB_data plain_load_CB_data(HQUIL* image) {
    const load_half half{.progress_user = settings.progress_user, .progress = settings.progress_callback};
    return {.image = image, .alpha_half = half, .main_half = half};
}

bool can_omit_zero_rows(const IO_descriptor& io) {
    // This test has to come first: only with the default row callback is the context known to be a
    // load_CB_data, which the casts below depend on.
    if (io.row_set != load_raster_set_default) return false;
    const image_record* image = image_being_loaded(io.row_set_context, layer::image);
    // A new packed image is filled with zeros by default, so a zero row left out changes nothing
    // in it. With a progress callback, each row left out would be a missing report.
    return image && !image->pixels.has_runs() && !static_cast<load_CB_data*>(io.row_set_context)->main_half.progress;
}

void refuse_planes(IO_descriptor& io) {
    io.plane_set = refuse_plane;
    io.post_process = refuse_post_process;
}

Status create_loaded_image(load_CB_data& block, layer which, const bitmap_header& header, const palette_entry* palette,
                           fill rows) {
    // The block holds the address of the caller's handle, and without it the new image would have
    // nowhere to go.
    QM_TRY(require(block.image));
    if (which == layer::alpha) {
        // The alpha handle lives inside the main image's record. Keeping its address in the block
        // lets the later row calls find the alpha image without looking up the main one.
        block.alpha = &QM_TRY(require_image(*block.image))->alpha;
        // A second alpha replaces the first. The handle is cleared before the old image is
        // deleted, so it does not point at a deleted image if making the new one fails.
        if (image_record* earlier = find_image(std::exchange(*block.alpha, nullptr))) iQM_image_delete(*earlier);
    } else {
        *block.image = nullptr;
        // Both handles are cleared before the header is checked, so rows sent after a failed
        // creation are refused with QM_ERR_HANDLE.
        block.alpha = nullptr;
        if (header.bits == 0 || header.width == 0 || header.height == 0) return fail(QM_ERR_HEADER_INVALID);
    }

    // The change of storage is made in a copy, because the header as delivered is still needed
    // below to tell how the rows will arrive.
    bitmap_header own = header;
    if (own.bits == 1) own.storage = QM_STORAGE_RUNS;
    // The entry count is derived from the header, as the callback passes none. A null palette
    // gives an empty span.
    const const_palette_span colors(palette, palette ? palette_entries(own.bits, own.storage) : 0);
    // The owner object keeps the image until release() hands it to the handle.
    owned_image image = QM_TRY(make_image(QM_TRY(bitmap::create(own, colors, rows)), header_unit()));

    // Asks the delivered header, not the copy: for a packed 1-bit header the copy already says
    // runs, yet its rows still come as packed bits.
    half_of(block, which).rows_are_records = header.storage == QM_STORAGE_RUNS;
    *(which == layer::image ? block.image : block.alpha) = image.release()->handle();
    return {};
}

// The handle was made here, so it needs no test, which would take a lock for every row.
image_record* image_being_loaded(void* context, layer which) {
    // Null can mean no block, no alpha address yet, or a handle not yet filled, and the callers
    // treat these alike.
    const auto* block = static_cast<const load_CB_data*>(context);
    const HQUIL* handle = !block ? nullptr : which == layer::image ? block->image : block->alpha;
    return handle ? reinterpret_cast<image_record*>(*handle) : nullptr;
}

// The image is tested before its height is read, and both tests come before the report, so a
// refused row counts for no progress.
Result<bitmap*> begin_loaded_row(void* context, layer which, int32_t y) {
    image_record* image = image_being_loaded(context, which);
    if (!image) return fail(QM_ERR_HANDLE);
    const int32_t height = image->pixels.height();
    if (y < 0 || y >= height) return fail(QM_ERR_ROW_NUMBER, y, height);

    const load_half& half = half_of(*static_cast<load_CB_data*>(context), which);
    // Progress counts from the highest row number down: with 100 rows, row 99 reports 0 and row 0
    // reports 99. If the report fails, the row is not stored.
    QM_TRY(progress_meter(half.progress, half.progress_user, height).report(height - 1 - y));
    return &image->pixels;
}

Status store_packed_row(bitmap& pixels, int32_t y, const_bytes row) {
    // Bytes beyond the stride are cut off, as they would land in the next row.
    row = row.first(std::min(row.size(), pixels.stride()));
    if (!pixels.has_runs()) {
        // A short row overwrites just its own bytes and leaves the rest of the stored row as it
        // was.
        std::ranges::copy(row, pixels.row(y).begin());
        return {};
    }
    // Storing as runs reads a bit for each pixel of the width, so the row may be used directly
    // only if it covers them all.
    if (row.size() >= pixel_bytes(pixels.width(), 1)) return pixels.store_row(y, row);

    // A shorter row is first copied into a buffer of a full stride, so that the reading stays
    // within memory that exists.
    auto whole = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(pixels.stride())));
    std::ranges::copy(row, whole.begin());
    return pixels.store_row(y, const_bytes(whole));
}

Result<runs_row> delivered_record(const_bytes row, int32_t width) {
    // A record says itself how long it is; not every reader repeats that in the byte count.
    const auto* words = reinterpret_cast<const uint16_t*>(row.data());
    const size_t length = load_le<uint16_t>(words);
    // The length counts bytes and the span counts 16-bit words: a first word of 12 gives 6 words.
    // The record is checked against the image's width before it is used.
    if (const auto runs = runs_row::checked({words, length / sizeof(uint16_t)}, width)) return *runs;
    return fail(QM_ERR_TIFF_UNEXPECTED_DATA, length, width);
}

// Without a context this is an error, since a load without a main image has no result.
int32_t QM_CALL load_DIB_create_default(void* context, const bitmap_header* header, const palette_entry* palette) {
    return callback_result([&]() -> Status {
        QM_TRY(require(context));
        return create_loaded_image(*static_cast<load_CB_data*>(context), layer::image, *header, palette);
    });
}

int32_t QM_CALL load_alpha_create_default(void* context, const bitmap_header* header, const palette_entry* palette) {
    // An alpha channel is optional: without a context it is dropped and the reader is told that
    // all went well. Its rows are treated likewise.
    if (!context) return 0;
    return callback_result(
        [&] { return create_loaded_image(*static_cast<load_CB_data*>(context), layer::alpha, *header, palette); });
}

int32_t QM_CALL load_raster_set_default(void* context, const uint8_t* row, int32_t y, uint32_t size) {
    return callback_result([&] { return store_row(context, layer::image, {row, size}, y); });
}

int32_t QM_CALL load_alpha_raster_set_default(void* context, const uint8_t* row, int32_t y, uint32_t size) {
    return context ? callback_result([&] { return store_row(context, layer::alpha, {row, size}, y); }) : 0;
}

int32_t QM_CALL load_raster_plane_set_default(void* context, const uint8_t* samples, int32_t y, uint32_t count,
                                              int32_t plane) {
    return callback_result([&]() -> Status {
        return store_plane(*QM_TRY(begin_loaded_row(context, layer::image, y)), y, samples, count, plane);
    });
}

// To be called for a row after its planes are stored, as the table needs all four bits of a pixel.
// Doing it twice would decode the row twice.
int32_t QM_CALL load_raster_post_process_default(void* context, int32_t y, int32_t /*unused*/, int32_t mode) {
    return callback_result([&]() -> Status {
        const bitmap& pixels = *QM_TRY(begin_loaded_row(context, layer::image, y));
        // Other modes and depths succeed and change nothing. The row has still been checked and
        // reported by then.
        if (mode != QM_POST_PROCESS_GRAY_CODE || pixels.bits() != 4) return {};
        const pixel_row<4> row(pixels.row(y));
        for (int32_t x = 0; x < pixels.width(); ++x) row.set(x, value_of_gray_code[row.get(x)]);
        return {};
    });
}

int32_t QM_CALL load_attribute_set_default(void* context, int32_t code, intptr_t value) {
    // The context here is the address of a handle and not a load_CB_data. The handle is looked up,
    // so one that finds no image gives 0.
    image_record* image = context ? find_image(*static_cast<const HQUIL*>(context)) : nullptr;
    return image && guarded(false, [&] { return set_attribute(*image, code, value); });
}

}  // namespace qm
