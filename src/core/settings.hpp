#pragma once

#include <array>
#include <cstdint>

#include "quillmark/module/core.h"

namespace qm {

struct memory_callbacks {
    QM_allocate_callback allocate = nullptr;
    QM_reallocate_callback reallocate = nullptr;
    QM_free_callback release = nullptr;
};

/// The magnifier popup, for the whole process: its size, magnification, shape and display group.
struct magnifier_settings {
    int32_t width = 200;
    int32_t height = 200;
    int16_t magnification = 8;
    int32_t elliptic = 0;     ///< non-zero: the popup is an ellipse; stored as set
    int32_t popup_group = 0;  ///< as set, or the display group of the last popup
};

/// Everything that callers set for the whole process. Operations read it without a lock.
struct settings_record {
    QM_progress_callback progress_callback = nullptr;
    void* progress_user = nullptr;
    memory_callbacks memory;
    std::array<QM_function, QM_HOOK_COUNT> hooks{};

    int32_t error_clear_on = 1;
    int32_t warning_clear_on = 1;
    int32_t processor_extensions = 1;
    int32_t resolution_unit = QM_UNIT_METER;  ///< of bitmap headers; unchecked
    int32_t cmyk_level = QM_COLOR_LEVEL_STORED;
    int32_t cut_height = 0;

    int32_t load_color_reduction = 0;
    QM_rect_xywh load_rect{};
    int32_t load_width = 0;
    int32_t load_height = 0;

    int32_t gray16_shift = 8;
    int32_t display_flag = 1;
    int32_t draw_off_screen = 0;

    magnifier_settings magnifier;
};

extern constinit settings_record settings;

void settings_record_create();

/// The hook in a slot as its real type, or null: `if (auto notify = hook<QM_image_hook>(...)) notify(...);`
template <class Function>
Function hook(int32_t index) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(settings.hooks[index]));
}

/// Whether the JPEG and PNG coders are to use their processor-extension variants.
bool processor_extensions_enabled();

}  // namespace qm
