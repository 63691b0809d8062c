/* For add-on modules: errors, memory, per-process data, settings and hooks. */
#ifndef QUILLMARK_MODULE_CORE_H
#define QUILLMARK_MODULE_CORE_H

#include "quillmark/errors.h"
#include "quillmark/settings.h"

/* The error stack, under its names for modules. */
QM_API int32_t QM_CALL QPb_VF_error_check(void) QM_ALIAS_OF(QM_error_check);
QM_API int32_t QM_CALL QPb_VF_warning_check(void) QM_ALIAS_OF(QM_warning_check);
QM_API int32_t QM_CALL QPb_VF_error_clear(void) QM_ALIAS_OF(QM_err_stack_clear);
QM_API int32_t QM_CALL QPb_VF_warning_clear(void) QM_ALIAS_OF(QM_error_clear);
QM_API int32_t QM_CALL QPb_VF_error_set(const char* file, int32_t line, int32_t code, int32_t level, int32_t value1,
                                        int32_t value2, const char* info) QM_ALIAS_OF(QM_err_error_set);
QM_API int32_t QM_CALL QPb_VF_warning_set(const char* file, int32_t line, int32_t code, int32_t value1, int32_t value2,
                                          const char* info) QM_ALIAS_OF(QM_warning_set);

/* Both switches are 1 at first. While the error switch is not 1, nothing clears the error stack: that is how a module
 * calls QM_ functions without losing the errors of the operation it runs in. Their results then count the older errors
 * too, and a function that undoes its work when the count is not 0 does so: a load, for one, gives no image. The
 * warning switch is only stored. All four return 0, but a get without an output pushes and returns QM_ERR_POINTER. */
QM_API int32_t QM_CALL QPb_error_clear_on_set(int32_t value);
QM_API int32_t QM_CALL QPb_error_clear_on_get(int32_t* value);
QM_API int32_t QM_CALL QPb_warning_clear_on_set(int32_t value);
QM_API int32_t QM_CALL QPb_warning_clear_on_get(int32_t* value);

/* Every block belongs to a tag, and freeing a tag frees all its blocks. These functions push no errors. */

/* A tag that nothing else uses. */
QM_API uint32_t QM_CALL QPb_VF_mem_unique_tag_get(void);

/* An uninitialised block, or null. */
QM_API void* QM_CALL QPb_VF_mem_alloc(uint32_t tag, uint32_t size);

/* The block's new address, or null with the old block untouched. */
QM_API void* QM_CALL QPb_VF_mem_realloc(uint32_t tag, void* address, uint32_t size);

/* Returns null, or `address` when the tag has no such block. */
QM_API void* QM_CALL QPb_VF_mem_free(uint32_t tag, void* address);

/* Returns the number of blocks freed, or -1 when the tag has none. */
QM_API int32_t QM_CALL QPb_VF_mem_free_all(uint32_t tag);

/* The callbacks that the application registered. Both return 0; each output may be null. */
QM_API int32_t QM_CALL QPb_mem_callback_get(QM_allocate_callback* allocate, QM_reallocate_callback* reallocate,
                                            QM_free_callback* release);
QM_API int32_t QM_CALL QPb_status_callback_get(QM_progress_callback* callback, void** user);

enum { QM_SLOT_NO_MEMORY = -2, QM_SLOT_PRESENT = -5, QM_SLOT_ABSENT = -6 };

/* One pointer per key for the whole process. The library uses the keys 827, 832, 835, 837, 872, 879, 910, 920 and
 * 1001; key 0 is never found. They return 0 or a QM_SLOT_ code and push nothing, except that a lookup of a key that
 * is present into a null `value` pushes and returns QM_ERR_POINTER. */
QM_API int32_t QM_CALL QPb_VF_inst_data_insert(uint32_t key, void* value);
QM_API int32_t QM_CALL QPb_VF_inst_data_lookup(uint32_t key, void** value);
QM_API int32_t QM_CALL QPb_VF_inst_data_remove(uint32_t key);

/* Hooks let a module take part in the library's operations; none is set at first. Each is cast to QM_function. */
enum {
    QM_HOOK_IMAGE_CREATED = 0,          /* QM_image_created_hook */
    QM_HOOK_IMAGE_DELETING = 1,         /* QM_image_hook */
    QM_HOOK_BEFORE_DRAW = 2,            /* QM_draw_hook, in display.h */
    QM_HOOK_AFTER_DRAW = 3,             /* QM_draw_hook, in display.h */
    QM_HOOK_WINDOW_MOUSE = 4,           /* QM_window_mouse_hook, in gui.h */
    QM_HOOK_WINDOW_CURSOR = 5,          /* QM_window_cursor_hook, in gui.h */
    QM_HOOK_IMAGE_CHANGED = 6,          /* QM_image_changed_hook */
    QM_HOOK_GRAY16_EDGE_MAP = 7,        /* QM_gray16_edge_map_hook */
    QM_HOOK_GRAY16_STRETCH_RANGE = 8,   /* QM_gray16_stretch_range_hook */
    QM_HOOK_GRAY16_HISTOGRAM_CLEAR = 9, /* QM_gray16_histogram_clear_hook */
    QM_HOOK_GRAY16_HISTOGRAM = 10,      /* QM_gray16_histogram_hook */
    QM_HOOK_GRAY16_VALUE_RANGE = 11,    /* QM_gray16_value_range_hook */
    QM_HOOK_GRAY16_DUPLICATED = 12,     /* QM_image_duplicated_hook, for images with QM_INFO_GRAY16 */
    QM_HOOK_GRAY16_CHANGED = 13,        /* QM_image_changed_hook, for images with QM_INFO_GRAY16 */
    QM_HOOK_GRAY16_TO_GRAY8 = 14,       /* QM_gray16_to_gray8_hook, in module/process.h: grey from 16-bit images */
    QM_HOOK_GRAY16_PROMOTE = 15,        /* QM_gray16_promote_hook, pasting grey of another depth into 16-bit grey */
    QM_HOOK_CLIPBOARD_COPY = 16,        /* QM_clipboard_render_hook, copying 16-bit grey to the clipboard */
    QM_HOOK_CLIPBOARD_PASTE = 17,       /* QM_gray16_sign_hook, pasting into 16-bit grey */
    QM_HOOK_CLIPBOARD_GRAY16 = 18,      /* QM_image_hook, pasting 16-bit grey into an image of another kind */
    QM_HOOK_COUNT = 19
};

/* What QM_image_changed_hook is told, and the value that comes with it. */
enum {
    QM_CHANGE_TURNED = 0,       /* quarter turns */
    QM_CHANGE_RESIZED = 1,      /* 0 */
    QM_CHANGE_FLIPPED = 3,      /* direction */
    QM_CHANGE_CROPPED = 4,      /* address of the QM_rect */
    QM_CHANGE_MADE_GRAY = 5,    /* 0 */
    QM_CHANGE_PROMOTED = 6,     /* promotion mode */
    QM_CHANGE_REDUCED = 7,      /* bits per pixel */
    QM_CHANGE_ROTATED = 8,      /* 0 */
    QM_CHANGE_FRAME_DRAWN = 9,  /* 0 */
    QM_CHANGE_WILL_FLIP = 10,   /* direction */
    QM_CHANGE_WILL_CROP = 11,   /* address of the QM_rect */
    QM_CHANGE_WILL_RESIZE = 12, /* 0 */
    QM_CHANGE_WILL_TURN = 13    /* quarter turns */
};

/* Every image has this many bytes, zeroed at first, that only hooks use. */
enum { QM_HOOK_DATA_SIZE = 68 };

typedef int32_t(QM_CALL* QM_image_created_hook)(HQUIL image, void* hook_data);
typedef int32_t(QM_CALL* QM_image_hook)(HQUIL image);
typedef int32_t(QM_CALL* QM_image_changed_hook)(HQUIL image, int32_t change, intptr_t value);
typedef int32_t(QM_CALL* QM_image_duplicated_hook)(HQUIL source, HQUIL copy);

/* The hooks for processing 16-bit images. Their results are ignored, and their reserved arguments are 0. A contrast
 * operation fails with QM_ERR_MODULE_MISSING when a hook that it needs is not set. */

/* Told of the rectangle that a gradient edge map has rewritten. */
typedef int32_t(QM_CALL* QM_gray16_edge_map_hook)(HQUIL image, const QM_rect* area, intptr_t reserved1,
                                                  intptr_t reserved2, intptr_t reserved3, intptr_t reserved4);

/* Gives the values within a rectangle that a stretch spreads over the image's range, and whether they are signed. */
typedef int32_t(QM_CALL* QM_gray16_stretch_range_hook)(HQUIL image, const QM_rect* area, int32_t* lowest,
                                                       int32_t* highest, int32_t* is_signed);

/* Zeroes a histogram. */
typedef int32_t(QM_CALL* QM_gray16_histogram_clear_hook)(uint32_t* histogram, uint32_t entries);

/* Counts the pixels of every `row_step`-th row of a rectangle by value, and gives their number. */
typedef int32_t(QM_CALL* QM_gray16_histogram_hook)(HQUIL image, const QM_rect* area, uint32_t* histogram,
                                                   uint32_t row_step, uint32_t entries, intptr_t reserved,
                                                   uint32_t* total);

/* Gives the range of values that the image uses. `area` is always null; either output may be null. */
typedef int32_t(QM_CALL* QM_gray16_value_range_hook)(HQUIL image, const QM_rect* area, int32_t* least,
                                                     int32_t* greatest, intptr_t reserved);

/* The clipboard's hooks for 16-bit grey. Their results are ignored. */

/* Turns a grey image into 16-bit grey (QM_STORAGE_GRAY16); `bits` is 16 and `mode` 15. */
typedef int32_t(QM_CALL* QM_gray16_promote_hook)(HQUIL image, int32_t bits, int32_t mode);

/* Gives a new 8-bit image with what a 16-bit grey image shows within `area` (null for all of it), for other
 * applications to paste. The library deletes it. */
typedef int32_t(QM_CALL* QM_clipboard_render_hook)(HQUIL image, const QM_rect* area, HQUIL* rendering);

/* Marks the pixels of a 16-bit grey image as signed or unsigned, converting them as they must. */
typedef int32_t(QM_CALL* QM_gray16_sign_hook)(HQUIL image, int32_t is_signed);

/* Set and read a hook; null removes it. They return 0, or the index when there is no such hook; a read without an
 * output pushes and returns QM_ERR_POINTER. */
QM_API int32_t QM_CALL QPb_settings_hook_func_set(uint32_t index, QM_function hook);
QM_API int32_t QM_CALL QPb_settings_hook_func_get(uint32_t index, QM_function* hook);

#endif
