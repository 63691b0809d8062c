/* The palette of an image, and palette files. */
#ifndef QUILLMARK_PALETTE_H
#define QUILLMARK_PALETTE_H

#include "quillmark/types.h"

enum { QM_PALETTE_MAX_ENTRIES = 256 };

/* Read and replace the whole palette: 2, 16 or 256 entries at 1, 4 or 8 bits per pixel, and none at 32.
 * Error: QM_ERR_NO_PALETTE (16 and 24 bits). */
QM_API int32_t QM_CALL QM_palette_get(HQUIL image, QM_palette_entry* entries);
QM_API int32_t QM_CALL QM_palette_set(HQUIL image, const QM_palette_entry* entries);

/* The same for one entry; setting it clears its reserved byte. Further error: QM_ERR_OUT_OF_LIMITS (index). */
QM_API int32_t QM_CALL QM_palette_entry_get(HQUIL image, QM_color* color, uint32_t index);
QM_API int32_t QM_CALL QM_palette_entry_set(HQUIL image, const QM_color* color, uint32_t index);

/* The kinds of palette file. The raw ones are nothing but the entries' bytes, and load only with 2, 16 or 256 entries.
 */
enum {
    QM_PALETTE_FILE_UNKNOWN = 0,
    QM_PALETTE_FILE_RAW_BGR = 1,
    QM_PALETTE_FILE_RAW_BGRQ = 2, /* with the reserved byte */
    QM_PALETTE_FILE_RAW_RGB = 3,
    QM_PALETTE_FILE_RAW_RGBQ = 4,
    QM_PALETTE_FILE_TEXT = 5, /* a title, then lines of index, red, green and blue */
    QM_PALETTE_FILE_HALO = 6
};

/* Reads a palette file into `entries`, which must have room for QM_PALETTE_MAX_ENTRIES; what the file does not hold
 * stays as it was. `count` is required and receives the number of entries read. A raw file cannot tell its order, so
 * `is_bgr` does. `kind` may be null, and receives the QM_PALETTE_FILE_ kind found. Errors: QM_ERR_FILE_OPEN,
 * QM_ERR_PALETTE_FILE_READ, and for any other file QM_ERR_PALETTE_FILE_UNDETECTED followed by QM_ERR_PALETTE_FILE_TYPE.
 */
QM_API int32_t QM_CALL QM_palette_load(const char* file_name, QM_palette_entry* entries, uint32_t* count,
                                       int32_t is_bgr, int32_t* kind);

/* Writes `count` entries as a palette file of a QM_PALETTE_FILE_ kind other than QM_PALETTE_FILE_UNKNOWN. Errors:
 * QM_ERR_PALETTE_FILE_TYPE and QM_ERR_OUT_OF_LIMITS (more than 65,535 entries), which leave an existing file alone;
 * QM_ERR_FILE_CREATE, QM_ERR_PALETTE_FILE_WRITE. */
QM_API int32_t QM_CALL QM_palette_save(const char* file_name, const QM_palette_entry* entries, uint32_t count,
                                       int32_t kind);

#endif
