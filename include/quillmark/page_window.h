/* The page window: a scrolling grid of small pictures that stands for a multi-page document. Each page is an image
 * handle that the window keeps in a list and draws as a thumbnail with a frame and a title under it. The user makes a
 * page active with the mouse or the keyboard, moves one by Shift and a drag with the left button, removes the active
 * one with Delete, and adds the pages of files dropped from the shell.
 *
 * The Windows DLLs alone have these functions. Pages count from 1; a page number outside 1 to the page count is ignored
 * and getters then give 0. The window never deletes an image: removing a page only forgets the window's display group
 * on it and tells the delete callback, whose owner decides what becomes of the image (pages that the window loaded
 * from files included).
 *
 * Every callback gets the user data given with it first, uses the standard calling convention, and may insert or
 * remove pages or destroy the window. Its result is ignored.
 *
 * Errors: QM_ERR_WINDOW_CREATE when the window cannot be made, QM_ERR_WINDOW_HANDLE from QM_GUI_page_update and the
 * attribute functions for a handle that is not a page window (the other functions ignore one), and QM_ERR_FILE_OPEN
 * when a file to append cannot be opened. Pages of a file that fail to load are skipped, the others are appended, and
 * the failures' records stay on the stack. */
#ifndef QUILLMARK_PAGE_WINDOW_H
#define QUILLMARK_PAGE_WINDOW_H

#include "quillmark/display.h"
#include "quillmark/handles.h"
#include "quillmark/types.h"

/* Attribute codes of QM_GUI_page_attribute_set and _get, with their defaults. Other codes are ignored. A threshold
 * outside 0 to 100 is stored as given; each page rendered with it then leaves QM_ERR_DISPLAY_SETTING on the error
 * stack and keeps the antialiasing that its group had. */
enum {
    QM_PAGE_PALETTE_WINDOW = 0, /* a window handle (pointer-sized), stored and returned: 0 */
    QM_PAGE_DRAGGING = 1,       /* Shift and the left button move a page; with 0 that press is a plain click: 1 */
    QM_PAGE_THRESHOLD = 2       /* of the antialiasing with which bitonal pages are rendered, 0 to 100: 50 */
};

/* After a drag moved a page, and after a removal that leaves pages. */
typedef void(QM_CALL* QM_page_order_callback)(void* user, QM_HWND window);
/* When a click ends on the page where it began, when Enter or Space is released over the active page, and from
 * QM_GUI_page_active_set. */
typedef void(QM_CALL* QM_page_select_callback)(void* user, QM_HWND window, HQUIL image, int32_t page);
/* For every page removed, before it goes; `is_destroying` is 1 when the window is being destroyed, which removes page 1
 * until none is left. */
typedef void(QM_CALL* QM_page_delete_callback)(void* user, QM_HWND window, HQUIL image, int32_t page,
                                               int32_t is_destroying);

/* Makes a page window with the style WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL. See _ex. */
QM_API int32_t QM_CALL QM_GUI_page_window_create(QM_HWND parent, uint32_t group, const char* title, int32_t x,
                                                 int32_t y, int32_t width, int32_t height, QM_HWND* window);

/* Makes a page window whose pages are drawn under display `group`: a child of `parent` with WS_CHILD in `style`, else
 * owned by it. A child without WS_VISIBLE stays hidden; any other window is shown and takes the keyboard focus. The
 * handle is written to `window` when it is given, which is left alone on failure. `x`, `y`, `width` and `height`
 * place the whole window, its frame included, as the system takes them. A new window has no pages and reports page 1
 * as active. */
QM_API int32_t QM_CALL QM_GUI_page_window_create_ex(QM_HWND parent, uint32_t group, uint32_t style, const char* title,
                                                    int32_t x, int32_t y, int32_t width, int32_t height,
                                                    QM_HWND* window);

/* Gives the window its parent's client area, without changing its Z order, and fills it with light grey. */
QM_API int32_t QM_CALL QM_GUI_page_update(QM_HWND window);

/* Draws every thumbnail again under `group` and repaints the window. */
QM_API int32_t QM_CALL QM_GUI_page_document_update(QM_HWND window, uint32_t group);

/* Draws one page's thumbnail again, after its image changed, and repaints the window. */
QM_API int32_t QM_CALL QM_GUI_page_document_refresh(QM_HWND window, int32_t page);

/* Makes a page active; a non-zero `scroll` also brings it into view vertically. */
QM_API int32_t QM_CALL QM_GUI_page_focus_set(QM_HWND window, int32_t page, int32_t scroll);

/* The size of the thumbnails, 85 by 110 at first. Setting it draws them all again and lays the window out. */
QM_API int32_t QM_CALL QM_GUI_page_thumbnail_size_set(QM_HWND window, int32_t width, int32_t height);
QM_API int32_t QM_CALL QM_GUI_page_thumbnail_size_get(QM_HWND window, int32_t* width, int32_t* height);

/* A page's thumbnail bitmap and the palette to select when drawing it; both stay the window's. Either output may be
 * null; both are 0 for a page that does not exist. */
QM_API int32_t QM_CALL QM_GUI_page_thumbnail_get(QM_HWND window, int32_t page, QM_HBITMAP* bitmap,
                                                 QM_HPALETTE* palette);

/* The image of a page, which the window never deletes, and the number of pages. Either output may be null; both give 0
 * (null) for a window that is not a page window, and the image also for a page that does not exist. */
QM_API int32_t QM_CALL QM_GUI_page_handle_get(QM_HWND window, int32_t page, HQUIL* image);
QM_API int32_t QM_CALL QM_GUI_page_count_get(QM_HWND window, int32_t* count);

/* Removes a page: the delete callback is told, the window forgets the page, and the reorder callback follows when
 * pages remain. The image stays the caller's. */
QM_API int32_t QM_CALL QM_GUI_page_remove(QM_HWND window, int32_t page);

/* Inserts an image as page `position` (past the end: appended; 0: nothing) and makes it the active page. The handle
 * is not tested: an invalid one shows as a plain grey box. The image stays the caller's. */
QM_API int32_t QM_CALL QM_GUI_page_insert(QM_HWND window, HQUIL image, int32_t position);

/* Appends every page of a file. The wait cursor shows meanwhile, and Escape stops the loading, keeping the pages
 * appended so far. */
QM_API int32_t QM_CALL QM_GUI_page_file_append(QM_HWND window, const char* name);

/* Each replaces the window's callback of its kind and the user data given to it; a null callback means none. */
QM_API int32_t QM_CALL QM_GUI_page_order_CB_register(QM_HWND window, QM_page_order_callback callback, void* user);
QM_API int32_t QM_CALL QM_GUI_page_select_CB_register(QM_HWND window, QM_page_select_callback callback, void* user);
QM_API int32_t QM_CALL QM_GUI_page_delete_CB_register(QM_HWND window, QM_page_delete_callback callback, void* user);

/* Makes a page active and tells the select callback, without scrolling. */
QM_API int32_t QM_CALL QM_GUI_page_active_set(QM_HWND window, int32_t page);

/* The active page; 0 once the last page has been removed. */
QM_API int32_t QM_CALL QM_GUI_page_active_get(QM_HWND window, int32_t* page);

/* A QM_PAGE_ attribute. The get writes a pointer-sized word for QM_PAGE_PALETTE_WINDOW and 32 bits for the others,
 * and leaves `value` alone for an unknown code. */
QM_API int32_t QM_CALL QM_GUI_page_attribute_set(QM_HWND window, int32_t code, intptr_t value);
QM_API int32_t QM_CALL QM_GUI_page_attribute_get(QM_HWND window, int32_t code, void* value);

/* The two that follow are exported under their decorated names alone, and leave the error stack as it was. */

/* The number of the page whose cell holds a point of the client area, or 0 (also for a window that is not a page
 * window). `point` is two 32-bit values, x and y. Returns the error count. */
QM_API int32_t QM_CALL QM_GUI_page_hit_test(QM_HWND window, const QM_point* point, int32_t* page)
    QM_EXPORTED_AS("_QM_GUI_page_hit_test@12");

/* Gives a page a title of its own in place of its number (null: the number again), which is copied; it shows at the
 * next paint of that place. Returns the error count. */
QM_API int32_t QM_CALL QM_GUI_page_title_set(QM_HWND window, int32_t page, const char* text)
    QM_EXPORTED_AS("_QM_GUI_page_title_set@12");

#endif
