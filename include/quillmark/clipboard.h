/* The Windows clipboard: putting an image or a part of it there for other applications, and taking one back.
 *
 * The Windows DLLs alone have these functions. Copies go on the clipboard as a device-independent bitmap of 1, 4, 8,
 * 16, 24 or 32 bits; CMYK and bit-field pixels become 24-bit colour, and 16-bit grey with a look-up palette becomes
 * 8-bit grey. A 16-bit grey image (QM_STORAGE_GRAY16) needs the hook QM_HOOK_CLIPBOARD_COPY, which gives its 8-bit
 * rendering for other applications; the library keeps the 16-bit image beside that in a format of its own, which it
 * reads back only while an add-on module supplies 16-bit grey.
 *
 * With an image's region on (see region.h), copy and cut take the part under the region and put its mask beside it,
 * and paste gives such an image its region back, at (0, 0) and on.
 *
 * Whatever the clipboard holds is checked before it is used: a block too small for what it claims to hold gives
 * QM_ERR_CLIPBOARD_OPEN and no image.
 *
 * Errors of all: QM_ERR_CLIPBOARD_EMPTY (nothing to paste), QM_ERR_CLIPBOARD_OPEN (the clipboard could not be opened,
 * or what it holds could not be read), QM_ERR_CLIPBOARD_PUT. */
#ifndef QUILLMARK_CLIPBOARD_H
#define QUILLMARK_CLIPBOARD_H

#include "quillmark/types.h"

/* Puts the part of the image within `area` (null for all of it) on the clipboard, as the only content. The part is
 * the rectangle clipped to the image; QM_ERR_RECTANGLE when nothing is left. A 16-bit grey image without the hook
 * QM_HOOK_CLIPBOARD_COPY gives QM_ERR_MODULE_MISSING and leaves the clipboard as it was. Region-aware: `area` is then
 * ignored. */
QM_API int32_t QM_CALL QM_clipboard_copy(HQUIL image, const QM_rect* area);

/* The same, and then sets the pixels copied to `fill` (an index, or the pixel's bytes as a little-endian number),
 * unless the copy failed. Region-aware: the pixels inside the region become 0 and `fill` is ignored. */
QM_API int32_t QM_CALL QM_clipboard_cut(HQUIL image, const QM_rect* area, uint32_t fill);

/* A new image from the clipboard, with the region that a region-aware copy gave it; null after an error of its own (see
 * load.h). */
QM_API int32_t QM_CALL QM_clipboard_paste(HQUIL* image);

/* Sets `*available` to 1 when the clipboard holds a device-independent bitmap or a bitmap, else to 0. */
QM_API int32_t QM_CALL QM_clipboard_paste_available(int32_t* available);

enum { QM_CLIPBOARD_PLAIN = 0, QM_CLIPBOARD_WITH_REGION = 1, QM_CLIPBOARD_NOTHING = 255 };

/* Whether there is something to paste, and which QM_CLIPBOARD_ kind. Nothing is written when `available` is null;
 * otherwise `kind` must be given. */
QM_API int32_t QM_CALL QM_clipboard_paste_available_ex(int32_t* available, int32_t* kind);

/* The size and depth of what a paste would give; each output may be null. A device-independent bitmap gives its
 * height as stored, which is negative when its rows run from the top. */
QM_API int32_t QM_CALL QM_clipboard_dimensions(int32_t* width, int32_t* height, int32_t* bits);

/* Combines the clipboard's image into the image with its top left pixel at (x, y), by the image's paste operation
 * (QM_clipboard_paste_op_set: a QM_ARITH_ code, or 0 to copy). What falls outside the image is left out; a negative or
 * outside corner gives QM_ERR_OUT_OF_LIMITS.
 *
 * The pasted image is first brought to the image's depth: to 1 bit by error diffusion, to 4 bits by promotion or by
 * error diffusion to the image's palette, to 8 bits by promotion (a 16-bit grey paste becomes 8-bit grey, deeper
 * colour gives QM_ERR_BIT_COUNT_UNSUPPORTED), to 24 bits by promotion. Other depths must already agree, else
 * QM_ERR_BIT_COUNT_UNSUPPORTED. Indices are copied as they are, whatever the palettes; a 1-bit paste copied into an
 * 8-bit image has 255 for its 1-pixels. A 16-bit grey image takes a paste through the hooks QM_HOOK_GRAY16_PROMOTE and
 * QM_HOOK_CLIPBOARD_PASTE, and copies with QM_ARITH_COPY. */
QM_API int32_t QM_CALL QM_clipboard_paste_merge(HQUIL image, int32_t x, int32_t y);

/* The same, and a paste that carries a region changes only the image's pixels under its mask, placed at (x, y). */
QM_API int32_t QM_CALL QM_clipboard_paste_merge_ex(HQUIL image, int32_t x, int32_t y);

#endif
