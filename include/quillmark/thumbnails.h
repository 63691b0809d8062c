/* The thumbnail window: a scrolling grid of small pictures of image files, one for each file or page that the
 * application appends by name, from memory or by scanning a folder, or that the user drops onto the window.
 *
 * The Windows DLLs alone have these functions. Each item keeps its rendered picture, the lower-cased file name, an
 * optional title, the bitmap header of the image it shows and a word of state (QM_THUMBNAIL_HIGHLIGHTED,
 * QM_THUMBNAIL_SELECTED and bits of the caller's own). Items count from 0. The user selects items with the mouse and
 * the keyboard (also several at once with QM_THUMBNAIL_MULTIPLE_SELECTION), opens one with a click or with Enter or
 * Space (the general callback), and with Shift and the left button sees an enlarged preview while the button is held
 * (with QM_THUMBNAIL_PREVIEWS on).
 *
 * The conventions of the windows family hold (gui.h); the window's close request comes with QM_GUI_CLOSE_THUMBNAIL.
 * Every callback gets the user data given with it first, and may append or remove items or destroy the window.
 *
 * Errors of all: QM_ERR_WINDOW_HANDLE for a handle that is not a thumbnail window, QM_ERR_PAGE_MISSING for an index
 * outside the items (with the index as its first value). Pages and files that fail to load are skipped and their errors
 * stay on the stack; while the stack holds an error the window paints no items. */
#ifndef QUILLMARK_THUMBNAILS_H
#define QUILLMARK_THUMBNAILS_H

#include "quillmark/gui.h"
#include "quillmark/handles.h"
#include "quillmark/types.h"

/* Attribute codes of QM_GUI_thumbnail_attribute_set and _get, with their defaults. Unless stated the value is a 32-bit
 * number, and an unknown code is ignored. Setting any attribute lays out and repaints a window that has items. */
enum {
    QM_THUMBNAIL_WIDTH = 0,               /* of the box into which pictures are rendered and shown: 64 */
    QM_THUMBNAIL_HEIGHT = 1,              /* 64 */
    QM_THUMBNAIL_TITLES = 2,              /* titles shown under the pictures: 1 */
    QM_THUMBNAIL_H_SPACING = 3,           /* between cells, in pixels: 5 */
    QM_THUMBNAIL_V_SPACING = 4,           /* 5 */
    QM_THUMBNAIL_NO_FRAME = 5,            /* non-zero leaves out the bevel and the gap around the picture: 0 */
    QM_THUMBNAIL_PEN_WIDTH = 6,           /* of the selection frame: 1 */
    QM_THUMBNAIL_BEVEL = 7,               /* width: 1 */
    QM_THUMBNAIL_PREVIEW_SCALE = 8,       /* a double, set through its address and written as 8 bytes: 2.5 */
    QM_THUMBNAIL_GAP = 9,                 /* between the bevel and the picture: 2 */
    QM_THUMBNAIL_PREVIEWS = 10,           /* loading also renders a preview, which Shift and a click show: 0 */
    QM_THUMBNAIL_TITLE_HEIGHT = 11,       /* 30 */
    QM_THUMBNAIL_STORED_PICTURES = 12,    /* use the picture that a JPEG or TGA file holds: 1 */
    QM_THUMBNAIL_ALL_PAGES = 13,          /* an item for every page of a file, not only the first: 0 */
    QM_THUMBNAIL_TITLE_FONT = 15,         /* a font handle (pointer-sized), which the window deletes at its end */
    QM_THUMBNAIL_CURRENT = 16,            /* the current item; setting it selects it: 0 */
    QM_THUMBNAIL_MULTIPLE_SELECTION = 17, /* 0; switching it off leaves only the current item selected */
    QM_THUMBNAIL_HIGHLIGHT_COLOR = 18,    /* set through the address of 4 bytes blue, green, red, 0; got as a word: 0 */
    QM_THUMBNAIL_THRESHOLD = 19           /* of the antialiasing with which pictures are rendered, 0 to 100: 0 */
};

/* Pictures are rendered with QM_ANTIALIAS_GRAY (display.h) at QM_THUMBNAIL_THRESHOLD, a value outside 0 to 100 counting
 * as the nearer end; a change holds for the items appended after it. The threshold decides how a 1-bit page shrinks:
 * at the default 0 each cell of a picture takes the colour of the page's 0-pixels unless all its pixels are 1. On a
 * fax page as a load gives it the 0-pixels are the black ink, so no stroke is lost, but text comes out bold and close
 * lines run together. 50 shades each cell by its share of 1-pixels, and higher values lighten it sooner. */

/* Marks of the state word. */
enum { QM_THUMBNAIL_HIGHLIGHTED = 1, QM_THUMBNAIL_SELECTED = 2 };

/* Codes of QM_GUI_thumbnail_data_get, and codes 4 and 5 of _data_set. */
enum {
    QM_THUMBNAIL_PAGE_COUNT = 0,   /* of the file: 32 bits */
    QM_THUMBNAIL_PAGE = 1,         /* shown by the item, from 1: 32 bits */
    QM_THUMBNAIL_FROM_FOLDER = 2,  /* 1 for an item of QM_GUI_thumbnail_dir_append: 32 bits */
    QM_THUMBNAIL_FILE_NAME = 3,    /* lower case and ended by a zero, empty for memory; up to 260 bytes */
    QM_THUMBNAIL_TITLE = 4,        /* ended by a zero, empty without a title; up to 260 bytes */
    QM_THUMBNAIL_CALLER_VALUE = 5, /* pointer-sized */
    QM_THUMBNAIL_SOURCE_HEADER = 6 /* the 40-byte bitmap header of the image shown */
};

/* Event codes of the mouse callback. */
enum { QM_THUMBNAIL_LEFT_PRESS = 0, QM_THUMBNAIL_RELEASE = 1, QM_THUMBNAIL_RIGHT_PRESS = 3 };

/* An item was clicked (pressed and released over it), or pressed and released with Enter or Space. */
typedef void(QM_CALL* QM_thumbnail_callback)(void* user, QM_HWND window, const char* file_name,
                                             const QM_DIB_header* source, int32_t page);

/* For a new item. A non-zero answer makes the zero-ended text in `title` (260 bytes) its title. */
typedef int32_t(QM_CALL* QM_thumbnail_title_callback)(void* user, QM_HWND window, const char* file_name,
                                                      const QM_DIB_header* source, int32_t page, char* title);

/* Before the window handles a press or release. `keys` are the key flags of the message, `index` the item under the
 * point or -1. A non-zero answer to a left press or release takes the click from the window: a press then selects
 * nothing, and a release opens nothing (but still ends the press and the preview). */
typedef int32_t(QM_CALL* QM_thumbnail_mouse_callback)(void* user, QM_HWND window, int32_t event, uint32_t keys,
                                                      int32_t x, int32_t y, int32_t index);

/* Before an item is removed, and for every item when the window is destroyed. */
typedef void(QM_CALL* QM_thumbnail_delete_callback)(void* user, QM_HWND window, int32_t index);

/* After an item was appended. */
typedef void(QM_CALL* QM_thumbnail_create_callback)(void* user, QM_HWND window, int32_t index);

/* For QM_GUI_thumbnail_sort: 1 or more when item A belongs after item B. */
typedef int32_t(QM_CALL* QM_thumbnail_compare_callback)(void* user, QM_HWND window, const char* file_name_a,
                                                        const char* file_name_b, const QM_DIB_header* source_a,
                                                        const QM_DIB_header* source_b);

/* Creates a thumbnail window with the style WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL. */
QM_API int32_t QM_CALL QM_GUI_thumbnail_window_create(QM_HWND parent, const char* title, int32_t x, int32_t y,
                                                      int32_t width, int32_t height, QM_HWND* window);

/* Creates a thumbnail window with a window style. A child style without WS_VISIBLE leaves it hidden; otherwise it is
 * shown and takes the keyboard focus. The window takes dropped files. `window` may be null. Errors:
 * QM_ERR_WINDOW_CREATE. */
QM_API int32_t QM_CALL QM_GUI_thumbnail_window_create_ex(QM_HWND parent, uint32_t style, const char* title, int32_t x,
                                                         int32_t y, int32_t width, int32_t height, QM_HWND* window);

/* Moves the window to fill its parent's client area and fills it with light grey. */
QM_API int32_t QM_CALL QM_GUI_thumbnail_update(QM_HWND window);

/* Appends the file's first page, or with QM_THUMBNAIL_ALL_PAGES every page, unless an item has this very name (as
 * stored, in lower case). Shows the wait cursor; Escape stops. Errors: QM_ERR_FILE_OPEN, and those of loading. */
QM_API int32_t QM_CALL QM_GUI_thumbnail_file_append(QM_HWND window, const char* file_name);

/* The same for a file in memory, without a name. `page` 0 loads as above; a page from 1 on loads that page, or the
 * last one. */
QM_API int32_t QM_CALL QM_GUI_thumbnail_memory_append(QM_HWND window, const void* data, uint32_t size, int32_t page);

/* Appends every file of the folder that matches one of the masks (such as "*.tif;*.jpg"), skipping names already
 * there and files that are not images. Errors of a file last only until the next file is tried. */
QM_API int32_t QM_CALL QM_GUI_thumbnail_dir_append(QM_HWND window, const char* folder, const char* masks);

/* Removes `count` items from `index` on, or as many as there are. Errors: QM_ERR_PAGE_MISSING for an index beyond the
 * last item or a count of 0. */
QM_API int32_t QM_CALL QM_GUI_thumbnail_remove(QM_HWND window, int32_t index, int32_t count);

/* Highlights every item with the file name of item `index`, and no other. */
QM_API int32_t QM_CALL QM_GUI_thumbnail_highlight_icons(QM_HWND window, int32_t index);

/* The item's state word AND `mask`. `state` may be null. */
QM_API int32_t QM_CALL QM_GUI_thumbnail_state_get(QM_HWND window, int32_t index, uint32_t mask, uint32_t* state);

/* Sets the bits of `mask` to those of `state`, and repaints. */
QM_API int32_t QM_CALL QM_GUI_thumbnail_state_set(QM_HWND window, int32_t index, uint32_t mask, uint32_t state);

/* QM_THUMBNAIL_TITLE: `data` is the address of a zero-ended title, which is copied; QM_THUMBNAIL_CALLER_VALUE: `data`
 * itself is kept.
 * Errors: QM_ERR_NOT_ALLOWED for other codes. */
QM_API int32_t QM_CALL QM_GUI_thumbnail_data_set(QM_HWND window, int32_t index, int32_t code, intptr_t data);

/* Writes what a QM_THUMBNAIL_ data code names to `data`; nothing for other codes. */
QM_API int32_t QM_CALL QM_GUI_thumbnail_data_get(QM_HWND window, int32_t index, int32_t code, void* data);

/* Sets `*index` to the item whose cell holds the client point, or to -1. */
QM_API int32_t QM_CALL QM_GUI_thumbnail_hit_test(QM_HWND window, int32_t x, int32_t y, int32_t* index);

/* Sorts the items by file name, byte by byte, or by the callback. The current index stays as it was. */
QM_API int32_t QM_CALL QM_GUI_thumbnail_sort(QM_HWND window, QM_thumbnail_compare_callback compare, void* user);

/* `value` is pointer-sized; see the attribute codes. QM_THUMBNAIL_CURRENT gives QM_ERR_PAGE_MISSING for an index
 * outside the items. */
QM_API int32_t QM_CALL QM_GUI_thumbnail_attribute_set(QM_HWND window, int32_t code, intptr_t value);

/* Writes 32 bits, 8 for QM_THUMBNAIL_PREVIEW_SCALE and a pointer-sized handle for QM_THUMBNAIL_TITLE_FONT. */
QM_API int32_t QM_CALL QM_GUI_thumbnail_attribute_get(QM_HWND window, int32_t code, void* value);

/* Each replaces the callback of its kind; a null callback means none. */
QM_API int32_t QM_CALL QM_GUI_thumbnail_CB_register(QM_HWND window, QM_thumbnail_callback callback, void* user);
QM_API int32_t QM_CALL QM_GUI_thumbnail_title_CB_register(QM_HWND window, QM_thumbnail_title_callback callback,
                                                          void* user);
QM_API int32_t QM_CALL QM_GUI_thumbnail_mouse_CB_register(QM_HWND window, QM_thumbnail_mouse_callback callback,
                                                          void* user);
QM_API int32_t QM_CALL QM_GUI_thumbnail_delete_CB_register(QM_HWND window, QM_thumbnail_delete_callback callback,
                                                           void* user);
QM_API int32_t QM_CALL QM_GUI_thumbnail_create_CB_register(QM_HWND window, QM_thumbnail_create_callback callback,
                                                           void* user);

#endif
