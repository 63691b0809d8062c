/* Showing and printing images.
 *
 * All that decides how an image is shown is kept per image and display group, a number that the caller chooses. So one
 * image can be in several windows, each with its own zoom. A group comes into being with its first use, and then holds:
 *   - the layout QM_FIT_WHOLE, centred (QM_ALIGN_CENTER | QM_ALIGN_MIDDLE), without zoom or stretch, aspect 1, and
 *     no resolution correction; the whole image in the whole window or page; map mode MM_TEXT;
 *   - the image's own orientation and transparent colour; no mask;
 *   - dithering QM_DISPLAY_DEPTH_DEVICE, palette mode QM_PALETTE_FOREGROUND without a palette of the caller's, display
 *     tables that change nothing, raster operation SRCCOPY, scroll-bar flags QM_SCROLL_DEFAULT;
 *   - antialiasing QM_ANTIALIAS_NONE with a threshold of 50;
 *   - the background QM_BACKGROUND_UNDER | QM_BACKGROUND_AROUND in grey (red, green and blue 127), without a pattern,
 *     and a black foreground.
 * Group QM_GROUP_ANTIALIASED alone starts with QM_ANTIALIAS_GRAY and QM_BACKGROUND_NONE. QM_dspl_grp_reset brings a
 * group's defaults back.
 *
 * Two of these defaults tell against document pages. Without antialiasing, a 1-bit image shown smaller than it is (a
 * fax page fitted to a window) is drawn from some of its rows and columns only, so thin strokes drop out. And the grey
 * fills all of the window or printed page that the image leaves free, so a print carries grey bars beside or below the
 * page. For readable pages on white paper, give each group that shows them:
 *
 *     QM_color white = {255, 255, 255};
 *     QM_dspl_antialias_set(image, group, QM_ANTIALIAS_GRAY, 50);
 *     QM_dspl_background_set(image, group, QM_BACKGROUND_UNDER | QM_BACKGROUND_AROUND, &white, NULL);
 *
 * The QM_dspl_ functions do not clear the error stack, so earlier errors count in their result. An invalid image gives
 * QM_ERR_DISPLAY_IMAGE. Outputs may be null, and so may a window or a device context unless it is what is drawn into.
 * The library never takes over a palette, pattern or mask image that it is given.
 *
 * The Linux library has no windows and no device contexts. It holds the functions up to "Drawing", and ignores those
 * two arguments. */
#ifndef QUILLMARK_DISPLAY_H
#define QUILLMARK_DISPLAY_H

#include "quillmark/handles.h"
#include "quillmark/types.h"

/* The second integer of a QM_ERR_DISPLAY_IMAGE record tells which function met the invalid image. Each value is named
 * after its function (QM_DISPLAY_CALL_ZOOM_SET: QM_dspl_zoom_set), and the _d forms share the value of their function;
 * the others are noted. */
enum {
    QM_DISPLAY_CALL_DRAW = 0, /* QM_dspl_image_draw and QM_dspl_image_calc */
    QM_DISPLAY_CALL_IMAGE_PRINT = 1,
    QM_DISPLAY_CALL_PAGE_PRINT = 2,
    QM_DISPLAY_CALL_DDB_CREATE = 3,
    QM_DISPLAY_CALL_PALETTE_CREATE = 4,
    QM_DISPLAY_CALL_LAYOUT_GET = 5,
    QM_DISPLAY_CALL_LAYOUT_SET = 6,
    QM_DISPLAY_CALL_SCROLL_HANDLE = 7,
    QM_DISPLAY_CALL_SCROLL_GET = 8,
    QM_DISPLAY_CALL_SCROLL_TO = 9,
    QM_DISPLAY_CALL_SCROLL_SET = 10,
    QM_DISPLAY_CALL_ORIENTATION_GET = 11,
    QM_DISPLAY_CALL_ORIENTATION_SET = 12,
    QM_DISPLAY_CALL_ZOOM_GET = 13,
    QM_DISPLAY_CALL_ZOOM_SET = 14,
    QM_DISPLAY_CALL_ZOOM_TO_RECT = 15,
    QM_DISPLAY_CALL_DEVICE_TO_IMAGE = 16,
    QM_DISPLAY_CALL_IMAGE_TO_DEVICE = 17,
    QM_DISPLAY_CALL_TRANSPARENCY_GET = 18,
    QM_DISPLAY_CALL_TRANSPARENCY_SET = 19,
    QM_DISPLAY_CALL_COLOR_GET = 20, /* QM_dspl_background_get and QM_dspl_foreground_get */
    QM_DISPLAY_CALL_COLOR_SET = 21, /* QM_dspl_background_set and QM_dspl_foreground_set */
    QM_DISPLAY_CALL_LUT_SET = 22,
    QM_DISPLAY_CALL_LUT_GET = 23,
    QM_DISPLAY_CALL_GAMMA_SET = 24, /* QM_dspl_gamma_correction_set */
    QM_DISPLAY_CALL_DITHERING_GET = 25,
    QM_DISPLAY_CALL_DITHERING_SET = 26,
    QM_DISPLAY_CALL_ANTIALIAS_GET = 27,
    QM_DISPLAY_CALL_ANTIALIAS_SET = 28,
    QM_DISPLAY_CALL_PALETTE_GET = 29,
    QM_DISPLAY_CALL_ROP_SET = 32,
    QM_DISPLAY_CALL_ROP_GET = 33,
    QM_DISPLAY_CALL_CORRECTION_SET = 34, /* QM_dspl_PPM_correct_set */
    QM_DISPLAY_CALL_CORRECTION_GET = 35, /* QM_dspl_PPM_correct_get */
    QM_DISPLAY_CALL_MAPMODE_SET = 36,
    QM_DISPLAY_CALL_MAPMODE_GET = 37,
    QM_DISPLAY_CALL_RESIZE_HANDLE = 101,
    QM_DISPLAY_CALL_GROUP_RESET = 1000,   /* QM_dspl_grp_reset */
    QM_DISPLAY_CALL_FREE_GROUP_GET = 1001 /* QM_dspl_free_grp_id_get */
};

/* Starts with QM_ANTIALIAS_GRAY and without a background: nothing is painted where the image is not. */
#define QM_GROUP_ANTIALIASED 0xFFFFFFFEu

/* Always reads as the defaults; every write goes to a new group. */
#define QM_GROUP_THREAD 0xFFFFFFFFu

typedef struct QM_point {
    int32_t x, y;
} QM_point;

typedef struct QM_point_d {
    double x, y;
} QM_point_d;

/* In device pixels. The position is subtracted from the image's place; minimum <= 0 <= maximum. */
typedef struct QM_scroll_axis {
    int32_t minimum, maximum, position, page;
} QM_scroll_axis;

typedef struct QM_scroll_state {
    QM_scroll_axis horizontal, vertical;
} QM_scroll_state;

/* How the image rectangle is fitted into the device rectangle. */
enum { QM_FIT_WHOLE = 0, QM_FIT_WIDTH = 1, QM_FIT_HEIGHT = 2, QM_FIT_ACTUAL_SIZE = 3 };

/* An alignment is one horizontal value plus one vertical. */
enum {
    QM_ALIGN_LEFT = 0x00,
    QM_ALIGN_CENTER = 0x10,
    QM_ALIGN_RIGHT = 0x20,
    QM_ALIGN_TOP = 0x00,
    QM_ALIGN_MIDDLE = 0x01,
    QM_ALIGN_BOTTOM = 0x02
};

/* The axes whose zoom factor applies. */
enum { QM_ZOOM_NONE = 0, QM_ZOOM_VERTICAL = 0x01, QM_ZOOM_HORIZONTAL = 0x10, QM_ZOOM_BOTH = 0x11 };

/* Scroll-bar flags. Without any, a bar is shown when there is something to scroll. */
enum {
    QM_SCROLL_HORIZONTAL_ALWAYS = 0x0001, /* shown even with nothing to scroll */
    QM_SCROLL_HORIZONTAL_MANUAL = 0x0002, /* the application shows the bar and moves its thumb */
    QM_SCROLL_VERTICAL_ALWAYS = 0x0100,
    QM_SCROLL_VERTICAL_MANUAL = 0x0200,
    QM_SCROLL_DEFAULT = 0x8080
};

/* Dithering: the depth that is drawn, plus flags. */
enum {
    QM_DISPLAY_DEPTH_DEVICE = 0,
    QM_DISPLAY_DEPTH_8 = 1,
    QM_DISPLAY_DEPTH_4 = 2,
    QM_DISPLAY_DEPTH_1 = 3,
    QM_DISPLAY_DEPTH_IMAGE = 4,
    QM_DISPLAY_DITHER_ALWAYS = 0x100, /* up to 8 bits, use the library's palette even where the image's would do */
    QM_DISPLAY_DITHER_CUBE = 0x200    /* at 8 bits, that palette is the cube of 216 colours */
};

/* How the display palette is selected into a device context. */
enum { QM_PALETTE_FOREGROUND = 0, QM_PALETTE_BACKGROUND = 1, QM_PALETTE_UNSELECTED = 2 };

/* Antialiasing of 1-bit images that are not enlarged: a method, plus a flag. */
enum {
    QM_ANTIALIAS_NONE = 0,
    QM_ANTIALIAS_GRAY = 1,         /* 16 shades between the two colours */
    QM_ANTIALIAS_KEEP_ONES = 2,    /* 1 where at least the threshold's percentage of the source pixels is 1 */
    QM_ANTIALIAS_KEEP_ZEROS = 3,   /* 0 where at least that percentage is 0 */
    QM_ANTIALIAS_FIRST_ROW = 0x100 /* look at one source row per row drawn */
};

/* Transparency flags. */
enum {
    QM_TRANSPARENT_COLOR = 0x01, /* pixels of the transparent colour are not drawn */
    QM_TRANSPARENT_MASK = 0x10,  /* nor are those under black pixels of the mask image */
    QM_MASK_ZOOMED = 0x20,       /* with QM_MASK_ON_IMAGE, the mask's offset and size follow the zoom */
    QM_MASK_ON_IMAGE = 0x100,    /* the offset counts from the image's corner, and the mask turns with the image */
    QM_MASK_ON_DRAWING = 0x200,  /* it counts from the drawing rectangle's corner */
    QM_MASK_ON_DEVICE = 0x300,   /* it is a device position */
    QM_MASK_PLACEMENT = 0xF00    /* the bits of those three; any other value counts as QM_MASK_ON_IMAGE */
};

/* Where the background is painted. */
enum { QM_BACKGROUND_NONE = 0, QM_BACKGROUND_UNDER = 1, QM_BACKGROUND_AROUND = 2 };

/* The type of QM_HOOK_BEFORE_DRAW and QM_HOOK_AFTER_DRAW, called before and after each draw of any image. `context`
 * is what is drawn into, and `area` the part of it that is painted. The result is ignored. The hook codes are in
 * <quillmark/module/core.h> (which <quillmark/module.h> includes); an application sets one for the whole process with
 * QPb_settings_hook_func_set(QM_HOOK_AFTER_DRAW, (QM_function)my_hook) and removes it by setting null. */
typedef int32_t(QM_CALL* QM_draw_hook)(HQUIL image, QM_HWND window, uint32_t group, QM_HDC context,
                                       const QM_WINDOWS_RECT* area);

/* ---- Groups ---- */

/* Forgets all that the group holds. Its next use takes the orientation and the transparent colour from the image. */
QM_API int32_t QM_CALL QM_dspl_grp_reset(HQUIL image, uint32_t group);

/* Reserves the smallest unused group from `first` on, until that group is reset. */
QM_API int32_t QM_CALL QM_dspl_free_grp_id_get(HQUIL image, uint32_t first, uint32_t* group);

/* ---- Layout ---- */

/* Which arguments of QM_dspl_layout_set are taken. */
enum {
    QM_LAYOUT_IMAGE_RECT = 0x01,
    QM_LAYOUT_DEVICE_RECT = 0x02,
    QM_LAYOUT_DRAWING_RECT = 0x04,
    QM_LAYOUT_FIT = 0x08,
    QM_LAYOUT_ALIGNMENT = 0x10,
    QM_LAYOUT_STRETCH = 0x20,
    QM_LAYOUT_ASPECT = 0x80
};

/* The image rectangle (null or empty: the whole image) is fitted into the device rectangle (null or empty: the drawing
 * rectangle), and only the drawing rectangle (null or empty: the window or page) is painted. The last two are in the
 * units of the group's map mode. The image rectangle of group 0 is also what a save writes.
 *
 * With `stretch` 1, an axis without zoom fills the device rectangle. `aspect` is a pixel's width over its height, cut
 * to four decimals. Each refused value gives QM_ERR_OPTION; the others are taken all the same. */
QM_API int32_t QM_CALL QM_dspl_layout_set(HQUIL image, uint32_t group, uint32_t which, const QM_rect_xywh* image_rect,
                                          const QM_rect_xywh* device_rect, const QM_rect_xywh* drawing_rect,
                                          uint32_t fit, uint32_t alignment, uint32_t stretch, double aspect);
QM_API int32_t QM_CALL QM_dspl_layout_get(HQUIL image, uint32_t group, QM_rect_xywh* image_rect,
                                          QM_rect_xywh* device_rect, QM_rect_xywh* drawing_rect, uint32_t* fit,
                                          uint32_t* alignment, uint32_t* stretch, double* aspect);

/* A QM_ORIENTATION_; any other value gives QM_ERR_DISPLAY_ORIENTATION. */
QM_API int32_t QM_CALL QM_dspl_orientation_set(HQUIL image, uint32_t group, int32_t orientation);
QM_API int32_t QM_CALL QM_dspl_orientation_get(HQUIL image, uint32_t group, int32_t* orientation);

/* Whether the layout makes up for unequal horizontal and vertical resolutions. */
QM_API int32_t QM_CALL QM_dspl_PPM_correct_set(HQUIL image, uint32_t group, int32_t is_on);
QM_API int32_t QM_CALL QM_dspl_PPM_correct_get(HQUIL image, uint32_t group, int32_t* is_on);

/* The Windows map mode of the device and drawing rectangles, MM_TEXT at first. `viewport` and `window` each hold an
 * origin and an extent; null keeps them. */
QM_API int32_t QM_CALL QM_dspl_mapmode_set(HQUIL image, uint32_t group, int32_t mode, const QM_rect_xywh* viewport,
                                           const QM_rect_xywh* window);
QM_API int32_t QM_CALL QM_dspl_mapmode_get(HQUIL image, uint32_t group, int32_t* mode, QM_rect_xywh* viewport,
                                           QM_rect_xywh* window);

/* `mode` is a QM_ZOOM_ (else QM_ERR_OPTION). A factor is rounded to six decimals; one that is not above 0 keeps the
 * present one. A new group has QM_ZOOM_NONE and factors of 1.
 *
 * A zoom that is switched on replaces the fit. Unless the fit is QM_FIT_ACTUAL_SIZE or the layout stretches, a mode
 * with QM_ZOOM_HORIZONTAL shows the image at the horizontal factor times its width, whatever QM_FIT_WHOLE, _WIDTH or
 * _HEIGHT says, and the height follows from the aspect; the vertical factor plays no part, and QM_ZOOM_VERTICAL alone
 * changes nothing. With QM_FIT_ACTUAL_SIZE each axis that is on takes its own factor, and with a stretching layout
 * each axis that is on takes its factor while the others fill the device rectangle. Setting QM_ZOOM_NONE fits the
 * image again. The axes are those of the device, so for an image shown turned by a quarter (orientations 5 to 8) the
 * vertical axis takes the part of the horizontal one: QM_ZOOM_VERTICAL and the vertical factor then decide the size.
 *
 * The get gives the scales at which the image is really shown. */
QM_API int32_t QM_CALL QM_dspl_zoom_set(HQUIL image, uint32_t group, uint32_t mode, double horizontal, double vertical);
QM_API int32_t QM_CALL QM_dspl_zoom_get(HQUIL image, uint32_t group, QM_HWND window, uint32_t* mode, double* horizontal,
                                        double* vertical);

/* Zooms and scrolls so that what now lies in `area` (device pixels) fills the drawing rectangle, and gives the new
 * factors. It does not repaint. An empty area or layout changes nothing. */
QM_API int32_t QM_CALL QM_dspl_zoom_to_rect(HQUIL image, uint32_t group, QM_HWND window, const QM_rect_xywh* area,
                                            double* horizontal, double* vertical);

/* Gives the place of the whole image rectangle in device pixels and brings the window's scroll bars up to date, without
 * painting. Where nothing would be shown, `placement` is left alone. */
QM_API int32_t QM_CALL QM_dspl_image_calc(HQUIL image, uint32_t group, QM_HWND window, QM_HDC context,
                                          QM_rect_xywh* placement);

/* Convert `count` points in place. Where nothing would be shown, they are left alone. */
QM_API int32_t QM_CALL QM_dspl_device_to_image(HQUIL image, uint32_t group, QM_HWND window, QM_HDC context,
                                               QM_point* points, int32_t count);
QM_API int32_t QM_CALL QM_dspl_device_to_image_d(HQUIL image, uint32_t group, QM_HWND window, QM_HDC context,
                                                 QM_point_d* points, int32_t count);
QM_API int32_t QM_CALL QM_dspl_image_to_device(HQUIL image, uint32_t group, QM_HWND window, QM_HDC context,
                                               QM_point* points, int32_t count);
QM_API int32_t QM_CALL QM_dspl_image_to_device_d(HQUIL image, uint32_t group, QM_HWND window, QM_HDC context,
                                                 QM_point_d* points, int32_t count);

/* ---- Scrolling ---- */

enum { QM_SCROLL_BAR_HORIZONTAL = 1, QM_SCROLL_BAR_VERTICAL = 2 };

/* Answers WM_HSCROLL or WM_VSCROLL. `code` is the message's SB_ code; a line is one pixel. `position` is ignored, since
 * the window knows the thumb's place in all 32 bits. */
QM_API int32_t QM_CALL QM_dspl_scroll_handle(HQUIL image, uint32_t group, QM_HWND window, int32_t bar, int32_t code,
                                             int32_t position, QM_scroll_state* state);

/* Scrolls to the nearest position that the ranges allow. */
QM_API int32_t QM_CALL QM_dspl_scroll_to(HQUIL image, uint32_t group, QM_HWND window, int32_t x, int32_t y,
                                         QM_scroll_state* state);

/* `flags` are QM_SCROLL_ flags. The steps become the pages of the state, until the next layout replaces them by the
 * size of the drawing rectangle. */
QM_API int32_t QM_CALL QM_dspl_scroll_set(HQUIL image, uint32_t group, QM_HWND window, uint32_t flags,
                                          int32_t horizontal_step, int32_t vertical_step, QM_scroll_state* state);
QM_API int32_t QM_CALL QM_dspl_scroll_get(HQUIL image, uint32_t group, QM_HWND window, uint32_t* flags,
                                          QM_scroll_state* state);

/* Answers WM_SIZE: marks the window for repainting. */
QM_API int32_t QM_CALL QM_dspl_resize_handle(HQUIL image, uint32_t group, QM_HWND window);

/* ---- Appearance ---- */

/* A null `color` keeps the present one. The mask is `mask_rect` (null or empty: all) of `mask_image`, at `mask_offset`
 * (null: 0, 0). With an invalid mask image, or a rectangle outside it, QM_TRANSPARENT_MASK is taken out of the flags.
 */
QM_API int32_t QM_CALL QM_dspl_transparency_set(HQUIL image, uint32_t group, uint32_t flags, const QM_color* color,
                                                HQUIL mask_image, const QM_rect_xywh* mask_rect,
                                                const QM_point* mask_offset);
QM_API int32_t QM_CALL QM_dspl_transparency_get(HQUIL image, uint32_t group, uint32_t* flags, QM_color* color,
                                                HQUIL* mask_image, QM_rect_xywh* mask_rect, QM_point* mask_offset);

/* `mode` holds QM_BACKGROUND_ flags. The background is the pattern, or with none the colour (null keeps it). */
QM_API int32_t QM_CALL QM_dspl_background_set(HQUIL image, uint32_t group, uint32_t mode, const QM_color* color,
                                              QM_HBITMAP pattern);
QM_API int32_t QM_CALL QM_dspl_background_get(HQUIL image, uint32_t group, uint32_t* mode, QM_color* color,
                                              QM_HBITMAP* pattern);

/* The colour of the 0-bits of a monochrome pattern; its 1-bits show the background colour. */
QM_API int32_t QM_CALL QM_dspl_foreground_set(HQUIL image, uint32_t group, const QM_color* color);
QM_API int32_t QM_CALL QM_dspl_foreground_get(HQUIL image, uint32_t group, QM_color* color);

enum { QM_DISPLAY_LUT_RED = 1, QM_DISPLAY_LUT_GREEN = 2, QM_DISPLAY_LUT_BLUE = 4, QM_DISPLAY_LUT_ALL = 7 };

/* Tables of 256 bytes that colours pass through on their way to the device. Those named in `which` are copied; null
 * stands for the table that changes nothing. */
QM_API int32_t QM_CALL QM_dspl_LUT_set(HQUIL image, uint32_t group, uint32_t which, const uint8_t* red,
                                       const uint8_t* green, const uint8_t* blue);
QM_API int32_t QM_CALL QM_dspl_LUT_get(HQUIL image, uint32_t group, uint8_t* red, uint8_t* green, uint8_t* blue);

/* The table 255 * ((i * |slope| + offset) / 255) ^ gamma, reversed unless the slope is above 0. A negative gamma gives
 * QM_ERR_OUT_OF_LIMITS. The first fills 256 bytes; the second sets the group's tables named in `which`. */
QM_API int32_t QM_CALL QM_dspl_gamma_correction_LUT_build(double slope, double offset, double gamma, uint8_t* table);
QM_API int32_t QM_CALL QM_dspl_gamma_correction_set(HQUIL image, uint32_t group, uint32_t which, double slope,
                                                    double offset, double gamma);

/* A QM_DISPLAY_DEPTH_ (else QM_ERR_DISPLAY_SETTING) plus QM_DISPLAY_DITHER_ flags. */
QM_API int32_t QM_CALL QM_dspl_dithering_set(HQUIL image, uint32_t group, uint32_t dithering);
QM_API int32_t QM_CALL QM_dspl_dithering_get(HQUIL image, uint32_t group, uint32_t* dithering);

/* A QM_ANTIALIAS_ value and a threshold of 0 to 100, 50 at first. Either out of range gives QM_ERR_DISPLAY_SETTING and
 * changes nothing. */
QM_API int32_t QM_CALL QM_dspl_antialias_set(HQUIL image, uint32_t group, uint32_t antialiasing, int32_t threshold);
QM_API int32_t QM_CALL QM_dspl_antialias_get(HQUIL image, uint32_t group, uint32_t* antialiasing, int32_t* threshold);

/* A QM_PALETTE_ mode (else QM_ERR_DISPLAY_SETTING), and the palette to draw with; with null each draw makes its own.
 * The set ignores an invalid image. */
QM_API int32_t QM_CALL QM_dspl_palette_set(HQUIL image, uint32_t group, uint32_t mode, QM_HPALETTE palette);
QM_API int32_t QM_CALL QM_dspl_palette_get(HQUIL image, uint32_t group, uint32_t* mode, QM_HPALETTE* palette);

/* The raster operation with which an image without transparency is drawn, SRCCOPY at first. */
QM_API int32_t QM_CALL QM_dspl_ROP_set(HQUIL image, uint32_t group, uint32_t operation);
QM_API int32_t QM_CALL QM_dspl_ROP_get(HQUIL image, uint32_t group, uint32_t* operation);

/* ---- Loading into a window ---- */

/* Told of the new image as soon as its size is known, before any row has arrived. */
typedef void(QM_CALL* QM_load_display_callback)(void* user, HQUIL image);

/* Loads the first page of a file as QM_load_file does, clearing the error stack, but without the load options and not
 * from a URL. Whenever another hundredth of the image has arrived, the window is made to paint the place where `group`
 * shows it, and the rest is marked for painting at the end. `repaint` is ignored; `on_created` may be null. */
QM_API int32_t QM_CALL QM_load_file_display(const char* name, uint32_t group, QM_HWND window, int32_t repaint,
                                            QM_load_display_callback on_created, void* user, HQUIL* image);

/* ---- Drawing ---- */

/* As QM_dspl_image_calc, and with a device context it paints what the context's clip box shows.
 * Errors: QM_ERR_DISPLAY_STORAGE (QM_STORAGE_BIT_FIELDS, QM_STORAGE_GRAY16_LUT), QM_ERR_DISPLAY_DEPTH (plain 16 or 32
 * bits), QM_ERR_NO_MEMORY (also when the system refuses a copy). */
QM_API int32_t QM_CALL QM_dspl_image_draw(HQUIL image, uint32_t group, QM_HWND window, QM_HDC context,
                                          QM_rect_xywh* placement);

/* The palette with which the group shows the image, which the caller deletes; null when it is shown in true colour. */
QM_API int32_t QM_CALL QM_dspl_palette_create(HQUIL image, uint32_t group, QM_HWND window, QM_HDC context,
                                              QM_HPALETTE* palette);

/* Answers WM_QUERYNEWPALETTE (QM_PALETTE_FOREGROUND) or WM_PALETTECHANGED (QM_PALETTE_BACKGROUND): realises the group's
 * palette, makes `mode` the group's palette mode and marks the window for repainting. An invalid image is ignored. */
QM_API int32_t QM_CALL QM_dspl_palette_handle(HQUIL image, uint32_t group, QM_HWND window, QM_HDC context,
                                              uint32_t mode, uint32_t* colors_changed);

/* Draws the image into a new bitmap for `context` (null: the screen). The caller deletes the bitmap and the palette,
 * which may be null. With `delete_image`, success deletes the image. Errors: QM_ERR_DDB_CREATE, and those of a draw. */
QM_API int32_t QM_CALL QM_dspl_DDB_create(HQUIL image, uint32_t group, QM_HDC context, int32_t width, int32_t height,
                                          int32_t delete_image, QM_HBITMAP* bitmap, QM_HPALETTE* palette);

/* Copies a bitmap to (x, y), or reports QM_ERR_DDB_DRAW. `window` is not used, and `palette` may be null. */
QM_API int32_t QM_CALL QM_dspl_DDB_draw(QM_HWND window, QM_HDC context, QM_HBITMAP bitmap, QM_HPALETTE palette,
                                        int32_t x, int32_t y);

/* Makes an image of 1, 4, 8 or 24 bits from a bitmap, which stays the caller's. `context` and `palette` may be null;
 * without `bitmap` or `image` nothing happens. Errors, after which the image is null: QM_ERR_DDB_DIMENSIONS (not a
 * bitmap), QM_ERR_DDB_DATA, QM_ERR_NO_MEMORY. */
QM_API int32_t QM_CALL QM_dspl_DDB_import(QM_HDC context, QM_HBITMAP bitmap, QM_HPALETTE palette, HQUIL* image);

/* ---- Printing ----
 *
 * The application starts the document and its first page, and ends both. An image is printed in bands of 64 KB, or with
 * `in_one_piece` as one bitmap that the driver scales. The progress callback is called for every row; stopping gives
 * QM_ERR_INTERRUPTED. A group's own drawing rectangle takes the place of the page, of its part and of a cell. */

/* Prints the image on the printer's present page, laid out as the group says over the whole printable page. */
QM_API int32_t QM_CALL QM_dspl_image_print(HQUIL image, uint32_t group, QM_HDC printer, int32_t in_one_piece);

/* `fractions` are the left, top, width and height of a part of the printable page, from 0 to 1; null is the page. */
QM_API int32_t QM_CALL QM_dspl_page_print(HQUIL image, uint32_t group, QM_HDC printer, const double* fractions,
                                          int32_t in_one_piece);

/* Called after each image with its number, from 1, and its cell on the page, from 0. Answering 0 stops the printing. */
typedef int32_t(QM_CALL* QM_print_callback)(void* user, int32_t image_number, int32_t cell);

/* Prints images in a grid, row by row and page after page; an invalid handle leaves its cell empty. The gaps between
 * cells are fractions of the page. The callback may be null. The first failure ends the printing.
 * Errors: QM_ERR_DISPLAY_SETTING (no cells), QM_ERR_FAILURE (page break), and those of a draw. */
QM_API int32_t QM_CALL QM_dspl_document_print(const HQUIL* images, int32_t count, uint32_t group, QM_HDC printer,
                                              int32_t columns, int32_t rows, double horizontal_gap, double vertical_gap,
                                              int32_t in_one_piece, QM_print_callback callback, void* user);

/* ---- Transitions ---- */

enum {
    QM_WIPE_STRIPS_FROM_LEFT = 0,
    QM_WIPE_STRIPS_FROM_RIGHT = 1,
    QM_WIPE_RANDOM_BLOCKS = 2,
    QM_WIPE_DIAGONAL_FROM_TOP_LEFT = 3,
    QM_WIPE_CLOCK = 4,
    QM_WIPE_RANDOM_CLOCK = 5,
    QM_WIPE_DOUBLE_CLOCK = 6,
    QM_WIPE_SLIDE_FROM_LEFT = 7,
    QM_WIPE_SLIDE_FROM_RIGHT = 8,
    QM_WIPE_RANDOM_DRIP = 9,
    QM_WIPE_RANDOM_CURTAIN = 10,
    QM_WIPE_PAGE_TURN = 11,
    QM_WIPE_CURL_FROM_RIGHT = 12,
    QM_WIPE_CURL_FROM_LEFT = 13,
    QM_WIPE_ZOOM = 14,
    QM_WIPE_ZOOM_HORIZONTAL = 15,
    QM_WIPE_ZOOM_VERTICAL = 16,
    QM_WIPE_STRETCHED_BLINDS = 17,
    QM_WIPE_SLIDING_BLINDS = 18,
    QM_WIPE_GROWING_BOXES = 19,
    QM_WIPE_BOUNCING_BALLS = 20,
    QM_WIPE_CRAWLING_BEETLES = 21,
    QM_WIPE_STRIPS_FROM_TOP = 22,
    QM_WIPE_STRIPS_FROM_BOTTOM = 23,
    QM_WIPE_DIAGONAL_FROM_BOTTOM_RIGHT = 24,
    QM_WIPE_DIAGONAL_FROM_TOP_RIGHT = 25,
    QM_WIPE_DIAGONAL_FROM_BOTTOM_LEFT = 26,
    QM_WIPE_SLIDE_FROM_BOTTOM = 27,
    QM_WIPE_SLIDE_FROM_TOP = 28,
    QM_WIPE_STYLE_COUNT = 29
};

/* Replaces the old image, which the window shows, by the new one, in pieces of `step` pixels (1 to 120) and about
 * `duration` milliseconds. No messages are handled meanwhile. An unknown style does nothing. When either image is
 * invalid the result is QM_ERR_DISPLAY_IMAGE itself, not the error count. */
QM_API int32_t QM_CALL QM_dspl_image_wipe(HQUIL old_image, uint32_t old_group, HQUIL new_image, uint32_t new_group,
                                          QM_HWND window, uint32_t style, int32_t step, uint32_t duration);

#endif
