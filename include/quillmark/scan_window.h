/* The scanner window: a window with a "Scanning" and a "Settings" menu whose client area is a page window (see
 * page_window.h) that collects the pages acquired from the TWAIN source (see scan.h).
 *
 * The menu chooses the source, acquires one page or as many pages as the setting QM_SCAN_TRANSFER_COUNT says, switches
 * the source's own user interface on or off, and opens a dialog of scan parameters and one of the transfer mode. The
 * window keeps its own scan settings and hands all of them to the scanning layer (as QM_scan_cap_set_int and
 * QM_scan_cap_set_float would) whenever one changes through QM_GUI_scan_attribute_set or a dialog's OK. Nothing is
 * handed over when the window is made, so until then the scanning layer keeps its own settings.
 *
 * Each acquired image is appended to the page window and made its active page. The windows never delete an acquired
 * image: it stays the application's, which deletes it from the page window's delete callback (register it on the page
 * window that QM_SCAN_WINDOW_PAGE_WINDOW gives). When the window is destroyed with QM_SCAN_WINDOW_REMOVE_PAGES set,
 * every page is removed first, so that callback hears of each.
 *
 * The Windows DLLs alone have these functions. The attribute functions return -1 without an error record for a
 * handle that is not a scanner window and for a code they do not know. */
#ifndef QUILLMARK_SCAN_WINDOW_H
#define QUILLMARK_SCAN_WINDOW_H

#include "quillmark/handles.h"
#include "quillmark/scan.h"
#include "quillmark/types.h"

/* Attribute codes. These scan setting codes of scan.h are kept by the window, with their defaults here:
 * QM_SCAN_PIXEL_TYPE (0, black and white), QM_SCAN_TRANSFER_COUNT (1 page), QM_SCAN_PIXEL_FLAVOR (0),
 * QM_SCAN_CONTRAST (0), QM_SCAN_BRIGHTNESS (0), QM_SCAN_X_RESOLUTION (75), QM_SCAN_Y_RESOLUTION (75), QM_SCAN_BITS (1),
 * QM_SCAN_TRANSFER_MECHANISM (QM_SCAN_NATIVE; the low 16 bits of the value are kept, and QM_SCAN_MEMORY is the other
 * mode the dialog offers) and QM_SCAN_BUFFER_SIZE (32768 bytes; handed over only in memory mode, and then as -1 while
 * the dialog's "default buffer size" box is checked, which it is at first and which setting the size leaves alone).
 * Setting any of them hands every setting over. The window's own codes follow. */
enum {
    QM_SCAN_WINDOW_PAGE_WINDOW = 32768,   /* get only: the page window (pointer-sized) */
    QM_SCAN_WINDOW_USE_INTERFACE = 32769, /* non-zero lets the source show its own user interface: 1 */
    QM_SCAN_WINDOW_REMOVE_PAGES = 32770,  /* non-zero removes every page when the window is destroyed: 1 */
    QM_SCAN_WINDOW_FRAME = 32771,         /* the address of four doubles: left, top, right, bottom; 0, 0, 8.5, 11 */
    QM_SCAN_WINDOW_ACQUIRE_ONE = 32772,   /* set only: acquires one page, as the menu does */
    QM_SCAN_WINDOW_ACQUIRE_PAGES = 32773, /* set only: acquires QM_SCAN_TRANSFER_COUNT pages, as the menu does */
    QM_SCAN_WINDOW_PARAMETERS = 32774,    /* set only: runs the dialog of scan parameters */
    QM_SCAN_WINDOW_TRANSFER = 32775       /* set only: runs the dialog of the transfer mode */
};

/* Makes a scanner window of `style` at x, y with this outer size, owned by or a child of `parent`, whose page window
 * draws its pages under display `group`. The window is shown; its handle is written to `window` when it is given.
 * QM_ERR_WINDOW_CREATE when the window or its page window cannot be made: nothing is left behind. */
QM_API int32_t QM_CALL QM_GUI_scan_window_create(QM_HWND parent, uint32_t group, uint32_t style, const char* title,
                                                 int32_t x, int32_t y, int32_t width, int32_t height, QM_HWND* window);

/* Sets an attribute; `value` is the value, or for QM_SCAN_WINDOW_FRAME the address of four doubles. Returns the error
 * count: a bit depth below 1 is refused by the scanning layer (QM_ERR_TW_BIT_DEPTH_VALUE) while the other settings are
 * still handed over, and the acquisition codes leave the scanning layer's records of a failed acquisition. */
QM_API int32_t QM_CALL QM_GUI_scan_attribute_set(QM_HWND window, int32_t code, intptr_t value);

/* Reads an attribute into `value`: 32 bits, a window handle for QM_SCAN_WINDOW_PAGE_WINDOW, and four doubles for
 * QM_SCAN_WINDOW_FRAME. QM_ERR_POINTER when `value` is null. */
QM_API int32_t QM_CALL QM_GUI_scan_attribute_get(QM_HWND window, int32_t code, void* value);

#endif
