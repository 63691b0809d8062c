#include "core/settings.hpp"

#include "core/frame.hpp"
#include "core/instance.hpp"
#include "os/cpu.hpp"

namespace qm {
namespace {

/// The second integer of a colour space that has no level.
constexpr int32_t color_space_mark = 1;

Status progress_callback_set(QM_progress_callback callback, void* user) {
    settings.progress_callback = callback;
    settings.progress_user = user;
    return {};
}

}  // namespace

constinit settings_record settings;

void settings_record_create() {
    settings = {};
    inst_slot_claim(slot::settings, &settings);
}

bool processor_extensions_enabled() { return settings.processor_extensions != 0 && OS_cpu_has_mmx(); }

QM_API int32_t QM_CALL QM_status_bar_CB_register(QM_progress_callback callback, void* user) {
    return framed_code([&] { return progress_callback_set(callback, user); });
}

QM_API int32_t QM_CALL QPb_status_callback_get(QM_progress_callback* callback, void** user) {
    write_optional(callback, settings.progress_callback);
    write_optional(user, settings.progress_user);
    return 0;
}

QM_API int32_t QM_CALL QM_mem_CB_register(QM_allocate_callback allocate, QM_reallocate_callback reallocate,
                                          QM_free_callback release) {
    return framed([&] { settings.memory = {allocate, reallocate, release}; });
}

QM_API int32_t QM_CALL QPb_mem_callback_get(QM_allocate_callback* allocate, QM_reallocate_callback* reallocate,
                                            QM_free_callback* release) {
    write_optional(allocate, settings.memory.allocate);
    write_optional(reallocate, settings.memory.reallocate);
    write_optional(release, settings.memory.release);
    return 0;
}

QM_API int32_t QM_CALL QM_DIB_resolution_units_set(int32_t unit) {
    return framed_code([&] { settings.resolution_unit = unit; });
}

QM_API int32_t QM_CALL QM_DIB_resolution_units_get(int32_t* unit) {
    return framed_code([&] { write_optional(unit, settings.resolution_unit); });
}

QM_API int32_t QM_CALL QM_util_MMX_usage_set(int32_t enabled) {
    return framed_code([&] { settings.processor_extensions = enabled; });
}

QM_API int32_t QM_CALL QM_util_MMX_usage_get(int32_t* enabled) {
    return framed_code([&] { return write_required(enabled, settings.processor_extensions); });
}

QM_API int32_t QM_CALL QM_util_CutHeight_set(int32_t height) {
    return framed_code([&] { settings.cut_height = height; });
}

QM_API int32_t QM_CALL QM_util_CutHeight_get(int32_t* height) {
    return framed_code([&] { return write_required(height, settings.cut_height); });
}

namespace {

/// Only CMYK has levels; a level that is neither of the two leaves the one in force.
Status color_space_level_set(int32_t color_space, int32_t level) {
    if (color_space != QM_COLOR_SPACE_CMYK) return fail(QM_ERR_COLOR_SPACE_ID, 0, color_space_mark);
    if (level == QM_COLOR_LEVEL_CONVERTED || level == QM_COLOR_LEVEL_STORED) settings.cmyk_level = level;
    return {};
}

Status color_space_level_get(int32_t color_space, int32_t* level) {
    if (color_space != QM_COLOR_SPACE_CMYK) return fail(QM_ERR_COLOR_SPACE_ID);
    write_optional(level, settings.cmyk_level);
    return {};
}

}  // namespace

QM_API int32_t QM_CALL QM_color_space_level_set(int32_t color_space, int32_t level) {
    return framed([&] { return color_space_level_set(color_space, level); });
}

QM_API int32_t QM_CALL QM_color_space_level_get(int32_t color_space, int32_t* level) {
    return framed([&] { return color_space_level_get(color_space, level); });
}

QM_API int32_t QM_CALL QPb_error_clear_on_set(int32_t value) {
    settings.error_clear_on = value;
    return 0;
}

QM_API int32_t QM_CALL QPb_error_clear_on_get(int32_t* value) {
    return write_required(value, settings.error_clear_on).code();
}

QM_API int32_t QM_CALL QPb_warning_clear_on_set(int32_t value) {
    settings.warning_clear_on = value;
    return 0;
}

QM_API int32_t QM_CALL QPb_warning_clear_on_get(int32_t* value) {
    return write_required(value, settings.warning_clear_on).code();
}

QM_API int32_t QM_CALL QPb_settings_hook_func_set(uint32_t index, QM_function hook) {
    if (index >= settings.hooks.size()) return static_cast<int32_t>(index);
    settings.hooks[index] = hook;
    return 0;
}

QM_API int32_t QM_CALL QPb_settings_hook_func_get(uint32_t index, QM_function* hook) {
    if (index >= settings.hooks.size()) return static_cast<int32_t>(index);
    return write_required(hook, settings.hooks[index]).code();
}

}  // namespace qm
