// Loads any bytes and, when they give an image, saves it in every format and coding that takes it, each into memory of
// exactly the size that the library gives for it, loads each file back, and puts the image through the processing
// operations that build new pixels: rotation by any angle and by quarter turns, flips, every resize method, a
// convolution, promotion and every colour reduction.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "attach.hpp"
#include "quillmark/format_lists.h"
#include "quillmark/quillmark.h"

namespace {

/// As in the load fuzzer: a few bytes can describe a huge blank image.
constexpr uint32_t largest_block = 16 << 20;

/// Larger images make each input too slow to be worth fuzzing here; the loads of any size are the load fuzzer's work.
/// A long thin image would grow to a large square when it is rotated.
constexpr int64_t most_pixels = 64 * 64;
constexpr int32_t longest_side = 256;

/// Every format and coding, for the largest header.
constexpr int32_t most_save_formats = 512;

void* QM_CALL allocate(uint32_t size) { return size <= largest_block ? std::malloc(size) : nullptr; }
void* QM_CALL reallocate(void* old, uint32_t size) { return size <= largest_block ? std::realloc(old, size) : nullptr; }
void QM_CALL release(void* address) { std::free(address); }

/// An image that the fuzzer deletes.
class owned {
public:
    owned() = default;
    ~owned() { QM_image_delete(handle_); }
    owned(const owned&) = delete;
    owned& operator=(const owned&) = delete;

    HQUIL get() const { return handle_; }
    HQUIL* out() { return &handle_; }

private:
    HQUIL handle_ = nullptr;
};

/// An operation may refuse an image, but it must leave a valid one.
void expect_valid(HQUIL image) {
    if (QM_image_is_valid(image) == 0) std::abort();
}

struct dimensions {
    int32_t width = 0, height = 0, bits = 0;
    bool is_small() const {
        const int64_t across = std::abs(int64_t{width}), down = std::abs(int64_t{height});
        return across * down <= most_pixels && across <= longest_side && down <= longest_side;
    }
};

dimensions dimensions_of(HQUIL image) {
    dimensions result;
    if (QM_image_dimensions_get(image, &result.width, &result.height, &result.bits) != 0) std::abort();
    return result;
}

/// A load gives an image exactly when it reports no error.
bool load(const uint8_t* data, uint32_t size, owned& image) {
    const int32_t errors = QM_load_mem(data, size, 1, 1, image.out());
    if ((errors == 0) != (QM_image_is_valid(image.get()) != 0)) std::abort();
    return errors == 0;
}

/// A QM_SAVE_FORMAT without its compression.
constexpr int32_t format_of(uint32_t save_format) { return static_cast<int32_t>(save_format % 0x10000); }

/// The headerless fax formats are read with the size that they were written with.
bool load_headerless(const std::vector<uint8_t>& file, uint32_t save_format, dimensions size, owned& image) {
    constexpr uint32_t most_significant_bit_first = 1;
    int32_t compression = QM_COMPRESSION_G4;
    switch (format_of(save_format)) {
        case QM_FORMAT_G3: compression = QM_COMPRESSION_G3; break;
        case QM_FORMAT_G3_2D: compression = QM_COMPRESSION_G3_2D; break;
        case QM_FORMAT_G4: break;
        default: return true;  // a format that only an add-on module reads
    }
    const auto length = static_cast<uint32_t>(file.size());
    const int32_t errors = QM_load_CCITT_mem(file.data(), length, size.width, size.height, compression,
                                             most_significant_bit_first, image.out());
    if ((errors == 0) != (QM_image_is_valid(image.get()) != 0)) std::abort();
    return errors == 0;
}

/// A format tried earlier may find its signature in the pixels of another; its detection is switched off until the
/// file is taken for the format that it was saved in.
bool load_as_saved(const std::vector<uint8_t>& file, int32_t format, owned& image) {
    constexpr size_t most_claims = 64;
    const auto size = static_cast<uint32_t>(file.size());
    std::vector<int32_t> passed_over;
    int32_t found = QM_FORMAT_UNKNOWN;
    while (QM_fltr_detect_mem(file.data(), size, &found) == 0 && found != format && found != QM_FORMAT_UNKNOWN &&
           passed_over.size() < most_claims && QM_load_auto_detect_set(found, 0) == 0)
        passed_over.push_back(found);
    const bool loaded = load(file.data(), size, image);
    for (const int32_t each : passed_over) QM_load_auto_detect_set(each, 1);
    return loaded;
}

/// A save writes just the size that it announced, and what it writes loads again as an image of the same size.
void save_and_load(HQUIL image, uint32_t save_format) {
    uint32_t size = 0;
    if (QM_save_file_size_calc(image, save_format, &size) != 0 || size == 0) return;
    std::vector<uint8_t> file(size);
    uint32_t used = 0;
    if (QM_save_mem(image, file.data(), 0, size, 1, 1, save_format, &used) != 0 || used != size) std::abort();

    uint32_t capabilities = 0;
    if (QM_fltr_info_get(format_of(save_format), &capabilities, nullptr, 0, nullptr, 0, nullptr, 0) != 0) std::abort();
    const dimensions saved = dimensions_of(image);
    owned back;
    const bool loaded = capabilities & QM_CAN_DETECT ? load_as_saved(file, format_of(save_format), back)
                                                     : load_headerless(file, save_format, saved, back);
    if (!loaded) std::abort();
    if (!back.get()) return;
    const dimensions found = dimensions_of(back.get());
    if (found.width != saved.width || found.height != saved.height) std::abort();
}

void save_in_every_format(HQUIL image) {
    QM_DIB_header* header = nullptr;
    if (QM_image_DIB_pntr_get(image, &header) != 0) std::abort();
    std::array<uint32_t, most_save_formats> formats{};
    int32_t format_count = 0, count = 0;
    if (QM_fltr_savelist_get(header, nullptr, &format_count, formats.data(), most_save_formats, &count) != 0) return;
    for (int32_t i = 0; i < std::min(count, most_save_formats); ++i) save_and_load(image, formats[i]);
}

/// Each operation on a copy of its own.
template <class Operation>
void on_copy(HQUIL image, Operation operation) {
    owned copy;
    if (QM_image_duplicate(image, copy.out()) != 0) std::abort();
    operation(copy.get());
    expect_valid(copy.get());
}

/// The pixels of the whole image as packed rows, whose unused bits read as 0.
std::vector<uint8_t> pixels_of(HQUIL image) {
    uint32_t size = 0;
    if (QM_DIB_area_size_get(image, nullptr, QM_PIXELS_PACKED, &size) != 0) std::abort();
    std::vector<uint8_t> pixels(size);
    if (QM_DIB_area_get(image, nullptr, pixels.data(), QM_PIXELS_PACKED) != 0) std::abort();
    return pixels;
}

/// Quarter turns and flips only move pixels, so the turn or flip that undoes one gives the image back. The turns are
/// asked for as angles, the way back by their number.
void turn_and_flip(HQUIL image) {
    constexpr int32_t whole_turn = 4;
    constexpr double quarter_degrees = 90.0;
    const std::vector<uint8_t> original = pixels_of(image);
    for (const int32_t turns : {QM_TURN_RIGHT, QM_TURN_HALF, QM_TURN_LEFT})
        on_copy(image, [&](HQUIL copy) {
            if (QM_IP_rotate_any_angle(copy, quarter_degrees * turns, QM_ROTATE_KEEP_SIZE) != 0) return;
            if (QM_IP_rotate_multiple_90(copy, whole_turn - turns) != 0 || pixels_of(copy) != original) std::abort();
        });
    for (const int32_t direction : {QM_FLIP_HORIZONTAL, QM_FLIP_VERTICAL})
        on_copy(image, [&](HQUIL copy) {
            if (QM_IP_flip(copy, direction) != 0) return;
            if (QM_IP_flip(copy, direction) != 0 || pixels_of(copy) != original) std::abort();
        });
}

void process(HQUIL image, uint8_t choice) {
    const dimensions size = dimensions_of(image);
    const int32_t width = size.width, height = size.height;
    for (const int32_t size_mode : {QM_ROTATE_KEEP_SIZE, QM_ROTATE_GROW})
        on_copy(image, [&](HQUIL copy) { QM_IP_rotate_any_angle(copy, 17.0 + choice % 61, size_mode); });
    turn_and_flip(image);

    // Both shrinking and growing, within the cap.
    const int32_t new_width = std::max(1, choice % 2 ? width / 2 : width + 7);
    const int32_t new_height = std::max(1, choice % 4 < 2 ? height + 5 : height / 3);
    for (uint32_t method = QM_RESIZE_REPLICATE; method <= QM_RESIZE_BICUBIC; ++method)
        on_copy(image, [&](HQUIL copy) { QM_IP_resize_ex(copy, new_width, new_height, method, 0, 30 + choice % 41); });

    constexpr std::array<int32_t, 9> edges{-1, -1, -1, -1, 8, -1, -1, -1, -1};
    on_copy(image, [&](HQUIL copy) {
        QM_IP_convolve_matrix(copy, nullptr, edges.data(), 3, 3, 1.0, QM_CHANNEL_RGB, choice % 3, choice % 2);
    });

    for (const int32_t mode : {QM_PROMOTE_TO_4, QM_PROMOTE_TO_8, QM_PROMOTE_TO_24, QM_PROMOTE_TO_32})
        on_copy(image, [&](HQUIL copy) { QM_IP_color_promote(copy, mode); });

    for (const uint32_t bits : {1U, 4U, 8U}) {
        on_copy(image, [&](HQUIL copy) { QM_IP_color_reduce_bayer(copy, bits, nullptr); });
        on_copy(image, [&](HQUIL copy) { QM_IP_color_reduce_diffuse(copy, bits, choice, nullptr); });
    }
    on_copy(image, [&](HQUIL copy) { QM_IP_color_reduce_halftone(copy, 0); });
    on_copy(image, [&](HQUIL copy) {
        QM_IP_color_reduce_to_bitonal(copy, choice % 3, choice, choice % 5, choice % 7, choice % 3);
    });
    const uint32_t colors = 8U + choice;
    on_copy(image, [&](HQUIL copy) { QM_IP_color_reduce_median_cut(copy, choice % 2, colors); });
    on_copy(image, [&](HQUIL copy) { QM_IP_color_reduce_popularity(copy, 0, colors); });
    on_copy(image, [&](HQUIL copy) { QM_IP_color_reduce_octree(copy, choice % 2, colors, 0, nullptr); });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    if (!qm::inst_process_attach(nullptr)) std::abort();
    QM_mem_CB_register(allocate, reallocate, release);
    // So that what the two writers make can be read back here: the raster of a PostScript file lies in its preview,
    // and metafiles are played only on Windows, elsewhere read for the bitmaps inside.
    QM_image_control_set(QM_CONTROL_EPS_PREVIEW, 1);
    QM_image_control_set(QM_CONTROL_WMF_RENDER, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t length) {
    const auto size = static_cast<uint32_t>(length);
    QM_DIB_header header{};
    if (QM_info_get_mem(data, size, 1, nullptr, nullptr, &header) != 0) return 0;
    if (!dimensions{header.width, header.height, header.bits}.is_small()) return 0;

    owned image;
    if (!load(data, size, image)) return 0;
    if (!dimensions_of(image.get()).is_small()) return 0;

    save_in_every_format(image.get());
    process(image.get(), size > 0 ? data[size / 2] : 0);
    return 0;
}
