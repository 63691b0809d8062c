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
 *   - A window that the user may close (pan, magnifier, palette, thumbnail) first sends its image window or parent
 *     WM_NOTIFY with an NMHDR whose code is QM_GUI_CLOSE_REQUEST and whose identifier is one of QM_GUI_CLOSE_; a
 *     non-zero answer keeps it open. */
#ifndef QUILLMARK_GUI_H
#define QUILLMARK_GUI_H

#include "quillmark/handles.h"
#include "quillmark/types.h"

/* The notification code of a close request, and the identifiers that tell which window asks. */
enum { QM_GUI_CLOSE_REQUEST = 16 };
enum { QM_GUI_CLOSE_PAN = 0, QM_GUI_CLOSE_MAGNIFIER = 1, QM_GUI_CLOSE_PALETTE = 2, QM_GUI_CLOSE_THUMBNAIL = 3 };

#endif
