// Asks about any bytes and loads them. A format takes part by being registered.
#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "attach.hpp"
#include "quillmark/quillmark.h"

namespace {

/// A few bytes can describe a huge blank image. That is no fault, and filling it would take all the time.
constexpr uint32_t largest_block = 16 << 20;

void* QM_CALL allocate(uint32_t size) { return size <= largest_block ? std::malloc(size) : nullptr; }
void* QM_CALL reallocate(void* old, uint32_t size) { return size <= largest_block ? std::realloc(old, size) : nullptr; }
void QM_CALL release(void* address) { std::free(address); }

/// A load gives an image exactly when it reports no error.
template <class... Arguments>
void load(int32_t (*function)(const void*, uint32_t, Arguments...), const uint8_t* data, uint32_t size, auto... more) {
    HQUIL image = nullptr;
    const int32_t errors = function(data, size, more..., &image);
    if ((errors == 0) != (QM_image_is_valid(image) != 0)) std::abort();
    QM_image_delete(image);
}

void set_load_options(int32_t reduction, int32_t side) {
    QM_load_color_reduction_set(reduction);
    QM_load_rect_set(3, 1, 2 * side, 2 * side);
    QM_load_size_set(side, side);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    if (!qm::inst_process_attach(nullptr)) std::abort();
    QM_mem_CB_register(allocate, reallocate, release);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t length) {
    const auto size = static_cast<uint32_t>(length);
    int32_t pages = 0, across = 0, down = 0;
    QM_page_count_get_mem(data, size, &pages);
    QM_DIB_header header;
    const int32_t last_page = std::max(pages, 1);
    QM_info_get_mem(data, size, last_page, nullptr, nullptr, &header);
    QM_tile_count_get_mem(data, size, 1, &across, &down);

    // Metafiles are played only on Windows; elsewhere only the bitmaps inside them can be read.
    QM_image_control_set(QM_CONTROL_WMF_RENDER, static_cast<int32_t>(size % 2));
    load(QM_load_mem, data, size, 1, 1);
    QM_image_control_set(QM_CONTROL_WMF_RENDER, 1);
    load(QM_load_thumbnail_mem, data, size);

    // Text is taken only where its detection is switched on, which also changes how some other formats are told apart.
    QM_load_auto_detect_set(QM_FORMAT_TXT, 1);
    load(QM_load_mem, data, size, 1, 1);
    QM_load_auto_detect_set(QM_FORMAT_TXT, 0);

    // Raw pixels have no header of their own, so the first bytes give their geometry.
    if (size >= 3) {
        constexpr int32_t depths[] = {1, 4, 8, 16, 24};
        const int32_t depth = depths[data[2] % std::size(depths)];
        const uint32_t byte_order = 1 + data[2] / std::size(depths) % 2;
        load(QM_load_raw_mem, data, size, 1 + data[0], 1 + data[1], depth, byte_order, QM_COMPRESSION_NONE);
    }

    // With load options no block grows with the file's image, so nothing else would refuse a huge one.
    if (std::abs(int64_t{header.width} * header.height) > largest_block) return 0;

    // The size picks the options, so that a sample stays a file that other programs can open.
    set_load_options(static_cast<int32_t>(size % (QM_LOAD_COLORS_GRAY + 1)), static_cast<int32_t>(size % 11));
    load(QM_load_mem, data, size, last_page, across > 1 ? 2 : 1);
    set_load_options(QM_LOAD_COLORS_UNCHANGED, 0);
    return 0;
}
