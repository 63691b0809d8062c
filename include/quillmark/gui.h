/* Ready-made windows: the image window, rubber-band selection, thumbnail and page strips, pan, magnifier,
 * pixel-dump, histogram, line-profile, palette and scanner windows.
 *
 * The Windows DLLs alone have these functions. The windows run on the caller's message loop, on the thread that
 * made them.
 *
 * Conventions of the family:
 *   - A window handle that is not one of the library's windows of the kind asked for gives QM_ERR_WINDOW_HANDLE, an
 *     application window that is not bound as an image window gives QM_ERR_WINDOW_NOT_ASSOCIATED; some windows answer
 *     -1 without an error record instead, as their functions say.
 *   - Window handles, fonts, images and every user-data word are pointer-sized; other values are 32 bits.
 *   - Every callback receives the caller's user data first. A null callback means none.
 *   - A window keeps the handle of each image it is given and never deletes the image, which stays the caller's.
 *   - A window that the user may close (pan, magnifier, palette, thumbnail) first sends its image window or parent
 *     WM_NOTIFY with an NMHDR whose code is QM_GUI_CLOSE_REQUEST and whose identifier is one of QM_GUI_CLOSE_; a
 *     non-zero answer keeps it open, and the pan, magnifier and palette windows return that answer for WM_CLOSE. */
#ifndef QUILLMARK_GUI_H
#define QUILLMARK_GUI_H

#include "quillmark/color.h"
#include "quillmark/handles.h"
#include "quillmark/types.h"

/* The notification code of a close request, and the identifiers that tell which window asks. */
enum { QM_GUI_CLOSE_REQUEST = 16 };
enum { QM_GUI_CLOSE_PAN = 0, QM_GUI_CLOSE_MAGNIFIER = 1, QM_GUI_CLOSE_PALETTE = 2, QM_GUI_CLOSE_THUMBNAIL = 3 };

/* ---- Image window ----
 *
 * One image under one display group, painted, erased, scrolled and resized through the display functions (display.h),
 * scrolled by the arrow, page, Home and End keys and zoomed by '+' and '-', with the settings hooks
 * QM_HOOK_WINDOW_MOUSE and QM_HOOK_WINDOW_CURSOR, and with frame images animated over it. It is a window of the
 * library's class "QUILWindowClass", or any window of the application bound to an image: the library then takes the
 * window's messages first and passes them on to the application's procedure, which after every paint also receives
 * the registered message "QUILPaintEventMsg" (wParam and lParam 0), so that it can draw over the image.
 *
 * What the application's procedure sees differs from what the system sent: WM_CHAR carries only the character and
 * the repeat count, WM_ERASEBKGND comes only without an image and with lParam 0, a timer message comes with lParam 0,
 * and WM_PAINT and the palette messages do not come at all.
 *
 * While the error stack holds an error, frames do not advance. */

/* The two hooks of image windows. Their codes, QM_HOOK_WINDOW_MOUSE and QM_HOOK_WINDOW_CURSOR, are in
 * <quillmark/module/core.h>, which <quillmark/module.h> includes, with QPb_settings_hook_func_set, the function that
 * sets them. A hook holds for every image window of the process, from the next message on, until it is set to null:
 *
 *     #include <quillmark/module.h>
 *     QPb_settings_hook_func_set(QM_HOOK_WINDOW_MOUSE, (QM_function)on_mouse);
 *
 * QM_GUI_WINDOW_HOOKS_OFF keeps both away from one window. */

/* The type of QM_HOOK_WINDOW_MOUSE: told of each button message of an image window (WM_LBUTTONDOWN
 * to WM_RBUTTONDBLCLK) with the message number in the low 16 bits of `message_and_keys`, the message's MK_ key flags
 * in the high 16 bits and its client point. 0 takes the message: the application's procedure does not get it. */
typedef int32_t(QM_CALL* QM_window_mouse_hook)(HQUIL image, uint32_t group, QM_HWND window, uint32_t message_and_keys,
                                               int32_t x, int32_t y);

/* The type of QM_HOOK_WINDOW_CURSOR: asked when the cursor is over the client area of an image window, at its client
 * point. 0 means that the hook has set the cursor. */
typedef int32_t(QM_CALL* QM_window_cursor_hook)(HQUIL image, uint32_t group, QM_HWND window, int32_t x, int32_t y);

/* Called when an image window is destroyed, before it lets go of the image. */
typedef void(QM_CALL* QM_GUI_window_destroy_callback)(void* user, HQUIL image, QM_HWND window);

/* The attributes of an image window. */
enum {
    QM_GUI_WINDOW_PAINTING = 0,     /* 0 or 1, set by binding: with 0 a paint only validates the window */
    QM_GUI_WINDOW_RESIZING = 1,     /* 0 or 1, 1 after each binding: WM_SIZE repaints the window */
    QM_GUI_WINDOW_FRAME_ADD = 2,    /* set only: the value is a frame image, shown under the group given */
    QM_GUI_WINDOW_FRAME_REMOVE = 3, /* set only: the value is a frame image */
    QM_GUI_WINDOW_KEYBOARD = 4,     /* 0 or 1 (1 at first): the keys scroll and zoom */
    QM_GUI_WINDOW_HOOKS_OFF = 5     /* 0 or 1 (0 at first): with 1 the mouse and cursor hooks are not called */
};

/* Makes a window of the class "QUILWindowClass" whose client area is `width` x `height`, at (x, y), overlapped with the
 * usual frame, bound to the image and shown. The window is null after any error, also one that was on the stack
 * before (with the error clear-on setting 0). Errors: QM_ERR_WINDOW_CREATE. */
QM_API int32_t QM_CALL QM_GUI_window_create(HQUIL image, uint32_t group, QM_HWND parent, const char* title, int32_t x,
                                            int32_t y, int32_t width, int32_t height, QM_HWND* window);

/* With `attach` non-zero binds the window to the image and group, or binds it anew: the image and the group are
 * replaced, QM_GUI_WINDOW_RESIZING becomes 1 and everything else is kept. An application's window then has its messages
 * taken first, until it is detached or destroyed. A visible window with a valid image paints at once (attribute 0 is
 * 1); a hidden one starts with painting off. With `attach` 0 the window is let go and its own procedure put back.
 * Errors: QM_ERR_WINDOW_HANDLE, QM_ERR_WINDOW_NOT_ASSOCIATED (detaching a window that is not bound),
 * QM_ERR_ALLOC_FAILED.
 */
QM_API int32_t QM_CALL QM_GUI_window_associate(HQUIL image, uint32_t group, QM_HWND window, int32_t attach);

/* The callback of the window's destruction, replacing the previous one. */
QM_API int32_t QM_CALL QM_GUI_window_CB_register(QM_HWND window, QM_GUI_window_destroy_callback callback, void* user);

/* Sets a QM_GUI_WINDOW_ attribute; other codes are ignored. `group` is used by QM_GUI_WINDOW_FRAME_ADD alone: frames
 * whose groups have the same device rectangle (QM_dspl_layout_set) take turns at that place, each shown for its
 * image's animation delay in milliseconds (QM_display_animation_delay_set). The first frame of a place shows at once;
 * the second starts the animation. A frame keeps its place on the main image when that is zoomed or scrolled. Removing
 * a frame image resets its display group. Errors: QM_ERR_WINDOW_HANDLE, QM_ERR_WINDOW_NOT_ASSOCIATED,
 * QM_ERR_DISPLAY_IMAGE (adding an invalid frame image). */
QM_API int32_t QM_CALL QM_GUI_window_attribute_set(QM_HWND window, int32_t code, uint32_t group, intptr_t value);

/* Gives attribute 0, 1, 4 or 5; for other codes nothing is written. */
QM_API int32_t QM_CALL QM_GUI_window_attribute_get(QM_HWND window, int32_t code, int32_t* value);

/* ---- Rubber-band selection ----
 *
 * A dotted rectangle that the user drags over the image in a window that shows it through the display functions
 * (an image window or any other). The application starts it when a mouse button goes down; the library then takes
 * the window's messages and the mouse until that button comes up, scrolls the image when the mouse leaves the client
 * area where the image goes on, and lets the arrow keys move the pointer in growing steps (they do not reach the
 * application meanwhile; other keys do). While the group's layout does not stretch (QM_LAYOUT_STRETCH), the
 * rectangle keeps the proportions of the client area, as zooming to it wants. */

/* Gets the rectangle, in client coordinates of the window with left <= right and top <= bottom, at the release of the
 * button. The result is not used. QM_dspl_device_to_image converts the corners to image pixels. */
typedef int32_t(QM_CALL* QM_GUI_select_callback)(void* user, const QM_rect* selected);

/* Starts a selection at (x, y), client coordinates of the window, when exactly one mouse button has just been pressed
 * and the point lies on the image. A selection that runs on the window already ends first, without its callback, and
 * so does one whose window is destroyed. Nothing starts while the error stack holds an error. `callback` may be null.
 * Returns the error count, or 0 when the point lies off the image. */
QM_API int32_t QM_CALL QM_GUI_select_track_mouse(HQUIL image, uint32_t group, QM_HWND window, int32_t x, int32_t y,
                                                 QM_GUI_select_callback callback, void* user);
/* ---- Pan window ----
 * Shows the whole image small under a display group of its own and marks by inversion the part that an image window
 * shows. A click or drag in it brings that point to the middle of the image window. */

/* Told after each scroll, with the pan window (or the image window, for a drag started on a plain image window) and
 * the part of the image that the image window now shows, in image pixels. The result is ignored. */
typedef int32_t(QM_CALL* QM_pan_callback)(void* user, QM_HWND window, const QM_WINDOWS_RECT* view);

/* As QM_GUI_pan_window_create_ex with the image window as the parent and WS_OVERLAPPEDWINDOW. */
QM_API int32_t QM_CALL QM_GUI_pan_window_create(HQUIL image, uint32_t group, QM_HWND image_window, const char* title,
                                                int32_t x, int32_t y, int32_t width, int32_t height, QM_HWND* window);

/* Creates a pan window for what `image_window` shows of `image` under `group`. With any WS_CAPTION bit in `style`,
 * `width` and `height` are those of the client area that a WS_OVERLAPPEDWINDOW window of that size has; otherwise
 * they are the size of the whole window. An invalid image leaves the window grey until an update brings a
 * valid one. Errors: QM_ERR_WINDOW_CREATE. */
QM_API int32_t QM_CALL QM_GUI_pan_window_create_ex(HQUIL image, uint32_t group, QM_HWND parent, QM_HWND image_window,
                                                   uint32_t style, const char* title, int32_t x, int32_t y,
                                                   int32_t width, int32_t height, QM_HWND* window);

/* Takes `image` and the image window's `group` again. With `full` the window is repainted; otherwise only the mark
 * moves. A handle that is not a pan window is ignored. */
QM_API int32_t QM_CALL QM_GUI_pan_update(HQUIL image, uint32_t group, QM_HWND window, int32_t full);

/* Errors: QM_ERR_WINDOW_HANDLE for a handle that is not a pan window. */
QM_API int32_t QM_CALL QM_GUI_pan_CB_register(QM_HWND window, QM_pan_callback callback, void* user);

/* Call on a button press over `window`, a pan window (the drag then scrolls its image window) or any image window: the
 * image follows the mouse until that button is released. Nothing happens unless exactly one button was just pressed. */
QM_API int32_t QM_CALL QM_GUI_pan_track_mouse(HQUIL image, uint32_t group, QM_HWND window, int32_t x, int32_t y);

/* ---- Magnifier window and popup ----
 * The magnifier window shows enlarged the part of an image window that an inverted lens frames while the mouse is
 * dragged over it; its vertical bar sets the magnification, 1 to 16. Without a magnifier window, a track shows a
 * popup that follows the mouse. */

enum {
    QM_MAGNIFY_POPUP_WIDTH = 0,   /* 200; values below 1 are ignored */
    QM_MAGNIFY_POPUP_HEIGHT = 1,  /* 200; values below 1 are ignored */
    QM_MAGNIFY_MAGNIFICATION = 2, /* 8; the low 16 bits are taken, and 0 there is ignored */
    QM_MAGNIFY_ELLIPTIC = 3,      /* 0; non-zero for an elliptic popup */
    QM_MAGNIFY_POPUP_GROUP = 4    /* the display group of the last popup */
};

/* Creates a magnifier window beside `image_window` and writes its handle to `*window` (may be null). Errors:
 * QM_ERR_WINDOW_CREATE, and `*window` is then null. */
QM_API int32_t QM_CALL QM_GUI_magnify_window_create(HQUIL image, uint32_t group, QM_HWND image_window,
                                                    const char* title, int32_t x, int32_t y, int32_t width,
                                                    int32_t height, QM_HWND* window);

/* Takes `image` and the image window's `group` again, shows the window and repaints it. */
QM_API int32_t QM_CALL QM_GUI_magnify_update(HQUIL image, uint32_t group, QM_HWND window);

/* Call on a button press: over the magnifier window's image window with `window` the magnifier window, or over any
 * image window `window` for the popup. The track ends at that button's release. Errors: QM_ERR_WINDOW_CREATE for a
 * popup that cannot be made, and then no track starts. Nothing starts while the error stack holds an error. */
QM_API int32_t QM_CALL QM_GUI_magnify_track_mouse(HQUIL image, uint32_t group, QM_HWND window, int32_t x, int32_t y);

/* The process-wide QM_MAGNIFY_ settings, each a 32-bit number: the set takes the low 32 bits of `value`, the get
 * writes 32 bits. `window` is not used. Errors: QM_ERR_OPTION for another code (the get then
 * gives -1), QM_ERR_NULL_ARGUMENT for a null output. */
QM_API int32_t QM_CALL QM_GUI_magnify_attribute_set(QM_HWND window, int32_t code, intptr_t value);
QM_API int32_t QM_CALL QM_GUI_magnify_attribute_get(QM_HWND window, int32_t code, int32_t* value);

/* ---- Pixel-dump window ----
 * A table of the values of the pixels that an inverted rectangle frames on an image window while the mouse is dragged
 * over it. */

enum {
    QM_PIXDUMP_FONT = 100,   /* an HFONT, which the window deletes when it is replaced and when the window goes */
    QM_PIXDUMP_FORMAT = 101, /* QM_PIXDUMP_ flags, 0 at first */
    QM_PIXDUMP_CHANNEL = 102 /* see below; 0 reads as QM_PIXDUMP_RGB_TRIPLE */
};
enum { QM_PIXDUMP_HEXADECIMAL = 0x1, QM_PIXDUMP_PALETTE_COLOR = 0x2 };
/* The selector of QM_PIXDUMP_CHANNEL is a QM_CHANNEL_ of quillmark/color.h (red, green, blue or intensity), or any
 * other value for the three of them in brackets, as the first one: */
enum { QM_PIXDUMP_RGB_TRIPLE = 8 };

/* Creates a pixel-dump window for what `image_window` shows of `image` under `group`; `width` and `height` are those of
 * the client area. Errors: QM_ERR_WINDOW_CREATE, and `*window` is then null. */
QM_API int32_t QM_CALL QM_GUI_pixdump_window_create(HQUIL image, uint32_t group, QM_HWND parent, QM_HWND image_window,
                                                    uint32_t style, const char* title, int32_t x, int32_t y,
                                                    int32_t width, int32_t height, QM_HWND* window);

/* Call on a left button press over the image window; the track ends at the release. -1 for a window that is not a
 * pixel-dump window. Nothing starts while the error stack holds an error. */
QM_API int32_t QM_CALL QM_GUI_pixdump_track_mouse(HQUIL image, uint32_t group, QM_HWND window, int32_t x, int32_t y);

/* Takes `image` and `group` again and repaints. -1 for a window that is not a pixel-dump window. */
QM_API int32_t QM_CALL QM_GUI_pixdump_update(HQUIL image, uint32_t group, QM_HWND window);

/* The QM_PIXDUMP_ attributes. -1 for another code or a window that is not a pixel-dump window. The get writes a
 * pointer-sized handle for QM_PIXDUMP_FONT and 32 bits for the others. */
QM_API int32_t QM_CALL QM_GUI_pixdump_attribute_set(QM_HWND window, int32_t code, intptr_t value);
QM_API int32_t QM_CALL QM_GUI_pixdump_attribute_get(QM_HWND window, int32_t code, void* value);

/* ---- Line-profile window ----
 * Plots the channels of the pixels along a line that the mouse draws on an image window. */

enum {
    QM_PROFILE_CHANNELS = 1,    /* QM_CHANNEL_RED | _GREEN | _BLUE | _INTENSITY, 7 at first */
    QM_PROFILE_STYLE = 2,       /* QM_PROFILE_ flags, 0x302 at first */
    QM_PROFILE_IMAGE_WINDOW = 3 /* the HWND */
};
enum {
    QM_PROFILE_BANDS = 0x002,      /* one band per channel, unless overlaid */
    QM_PROFILE_OVERLAID = 0x004,   /* the bars of all channels over one another; else stacked, unless in bands */
    QM_PROFILE_SHOW_LINE = 0x100,  /* the line is drawn on the image window while the mouse moves */
    QM_PROFILE_SHOW_POINTS = 0x200 /* the image coordinates of both ends are written under the graph */
};

/* Creates a line-profile window; `width` and `height` are those of the client area. Errors: QM_ERR_WINDOW_CREATE, and
 * `*window` is then null. */
QM_API int32_t QM_CALL QM_GUI_color_profile_window_create(HQUIL image, uint32_t group, QM_HWND parent,
                                                          QM_HWND image_window, uint32_t style, const char* title,
                                                          int32_t x, int32_t y, int32_t width, int32_t height,
                                                          QM_HWND* window);

/* Call on a left button press over the image window: the line starts at the nearest point of the image and its end
 * follows the mouse until the release. -1 for a window that is not a line-profile window. Nothing starts while the
 * error stack holds an error. */
QM_API int32_t QM_CALL QM_GUI_color_profile_track_mouse(HQUIL image, uint32_t group, QM_HWND window, int32_t x,
                                                        int32_t y);

/* Takes `image` and `group` again and repaints. -1 for a window that is not a line-profile window. */
QM_API int32_t QM_CALL QM_GUI_color_profile_update(HQUIL image, uint32_t group, QM_HWND window);

/* The QM_PROFILE_ attributes. -1 for another code or a window that is not a line-profile window. The get writes a
 * pointer-sized handle for QM_PROFILE_IMAGE_WINDOW and 32 bits for the others. */
QM_API int32_t QM_CALL QM_GUI_color_profile_attribute_set(QM_HWND window, int32_t code, intptr_t value);
QM_API int32_t QM_CALL QM_GUI_color_profile_attribute_get(QM_HWND window, int32_t code, void* value);

/* ---- Histogram window ----
 * The counts of one channel of an image as bars over a strip of the colours counted. Its vertical bar zooms the scale
 * in steps of a tenth; its menu picks red, green, blue or the intensity, and writes the counts, one decimal number and
 * a bare line feed per value, to a file or to the clipboard as text. An indexed image is counted by palette index. */

/* Creates the window, shows the intensity of `image` under `group`, and writes its handle to `*window` (may be null).
 * `width` and `height` are those of the client area with no menu. Errors: QM_ERR_NO_MEMORY, QM_ERR_WINDOW_CREATE
 * (then `*window` is null), and those of counting: a 16-bit image that cannot be counted leaves the window empty. */
QM_API int32_t QM_CALL QM_GUI_histogram_window_create(HQUIL image, uint32_t group, QM_HWND parent, const char* title,
                                                      int32_t x, int32_t y, int32_t width, int32_t height,
                                                      QM_HWND* window);

/* Counts the intensity of `image` under `group` again (for an indexed image, its palette indices) and repaints. -1 for
 * a handle that is not a histogram window. */
QM_API int32_t QM_CALL QM_GUI_histogram_update(HQUIL image, uint32_t group, QM_HWND window);

/* ---- Palette window ----
 * The palette of an image as a grid of cells: 2 for 1 bit, 16 for 4 bits, 256 for 8 bits; a 24-bit image shows the 256
 * colours of its display. The cell under the mouse blinks and its red, green and blue values show under the grid. A
 * click opens the system's colour chooser; a new colour goes into the image's palette once the callback agrees, and
 * the parent window is then invalidated, to be repainted. */

/* Told of a new colour for palette entry `entry`: `color` holds it already. Answer 0 to keep the image's palette as it
 * was, non-zero to take the colour. The window's copy may be changed here to take another colour. */
typedef int32_t(QM_CALL* QM_GUI_palette_callback)(void* user, int32_t entry, QM_palette_entry* color);

/* Creates the window for `image` under `group`, with a client area of at least `width` × `height` in which the grid is
 * a multiple of 32 pixels each way and at least 70 × 32, and writes its handle to `*window` (may be null). `parent`
 * gets the close request and is repainted after an edit. Errors: QM_ERR_NO_MEMORY, QM_ERR_WINDOW_CREATE. */
QM_API int32_t QM_CALL QM_GUI_palette_window_create(HQUIL image, uint32_t group, QM_HWND parent, const char* title,
                                                    int32_t x, int32_t y, int32_t width, int32_t height,
                                                    QM_HWND* window);

/* Shows `image` under `group` and its palette as it is now. Errors: QM_ERR_WINDOW_HANDLE for a handle that is not a
 * window; any other window than a palette window is left alone. */
QM_API int32_t QM_CALL QM_GUI_palette_update(HQUIL image, uint32_t group, QM_HWND window);

/* A null callback takes every colour. Errors: as QM_GUI_palette_update. */
QM_API int32_t QM_CALL QM_GUI_palette_CB_register(QM_HWND window, QM_GUI_palette_callback callback, void* user);

#endif
