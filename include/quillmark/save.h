/* Saving images.
 *
 * `format` is a QM_FORMAT_, or QM_SAVE_FORMAT(format, compression). `page` is where a multi-page format puts the page,
 * from 1, or 0 for the end; `tile` is 1. When display group 0 shows only a part of the image, that part is saved.
 * Errors: QM_ERR_IMAGE_FORMAT, QM_ERR_READ_ONLY (the format has no writer), QM_ERR_DIMENSIONS (no pixels, or more than
 * the format holds), QM_ERR_FILE_WRITE, QM_ERR_INTERRUPTED, and those of the format. */
#ifndef QUILLMARK_SAVE_H
#define QUILLMARK_SAVE_H

#include "quillmark/io.h"

/* Format 0 is chosen by the name's extension. A multi-page format adds a page to an existing file, unless told to
 * overwrite it; an existing file that the library's own writer of the format does not take for one of its files, or in
 * which it counts no page, is replaced whole. A failed save in a built-in format leaves an existing file as it was,
 * unless it had to be overwritten for want of a spare file beside it; a new one stays, unfinished. Errors:
 * QM_ERR_OPEN_FAILURE, QM_ERR_SAVE_FAILURE. */
QM_API int32_t QM_CALL QM_save_file(HQUIL image, const char* name, uint32_t format);
QM_API int32_t QM_CALL QM_fltr_save_file(HQUIL image, const char* name, uint32_t format, int32_t page,
                                         int32_t overwrite);

/* Writes from the handle's position on, and leaves it after the data. */
QM_API int32_t QM_CALL QM_save_FD(HQUIL image, QM_file file, int32_t page, int32_t tile, uint32_t format);

/* Writes from the start of `size` bytes of the caller's memory, which the library does not keep. The first `used` of
 * them hold a file that a multi-page format adds to. `used_after` (which may be null) is the size of the file, or as
 * much of it as fitted: a file that does not fit fails with QM_ERR_HEADER_WRITE or QM_ERR_PIXELS_WRITE. No memory
 * gives QM_ERR_FILE_WRITE. */
QM_API int32_t QM_CALL QM_save_mem(HQUIL image, void* memory, uint32_t used, uint32_t size, int32_t page, int32_t tile,
                                   uint32_t format, uint32_t* used_after);

/* The size that a new file would have, or 0 after an error. It costs as much time as saving. */
QM_API int32_t QM_CALL QM_save_file_size_calc(HQUIL image, uint32_t format, uint32_t* size);

/* Save what the callbacks deliver. A format without a writer gives QM_ERR_IMAGE_FORMAT. A callback's error code stops
 * the save: it is pushed, or QM_ERR_INTERRUPTED for a writer that was cut short inside its coded data, unless the
 * callback pushed an error itself. */
QM_API int32_t QM_CALL QM_save_FD_CB(QM_file file, int32_t page, int32_t tile, uint32_t format,
                                     QM_row_get_callback row_callback, QM_header_get_callback header_callback,
                                     void* user);
QM_API int32_t QM_CALL QM_save_FD_CB_direct(QM_file file, int32_t page, int32_t tile, uint32_t format,
                                            QM_row_get_callback row_callback, QM_header_get_callback header_callback,
                                            void* user) QM_ALIAS_OF(QM_save_FD_CB);
QM_API int32_t QM_CALL QM_save_mem_CB(void* memory, uint32_t used, uint32_t size, int32_t page, int32_t tile,
                                      uint32_t format, QM_row_get_callback row_callback,
                                      QM_header_get_callback header_callback, void* user, uint32_t* used_after);
QM_API int32_t QM_CALL QM_save_mem_CB_direct(void* memory, uint32_t used, uint32_t size, int32_t page, int32_t tile,
                                             uint32_t format, QM_row_address_callback row_callback,
                                             QM_header_get_callback header_callback, void* user, uint32_t* used_after);

/* Whether JPEG and TGA files get a thumbnail, and its size: the image controls of both formats at once (see
 * controls.h for their defaults). */
QM_API int32_t QM_CALL QM_save_thumbnail_set(int32_t enabled, int32_t width, int32_t height);

/* The image control for the JPEG quality, 1 to 100 (default 75). Any value is stored; a save takes 0 and values above
 * 100 as 100. The output of the get is required. */
QM_API int32_t QM_CALL QM_save_JPEG_quality_set(int32_t quality);
QM_API int32_t QM_CALL QM_save_JPEG_quality_get(int32_t* quality);

/* With this answer, or with null and status 0, a row callback tells the TIFF writer that no more rows come.
 * Uncompressed, PackBits and LZW strips then end without an error, and the page's length and strips become those of
 * the rows delivered; a page that got no row at all fails with QM_ERR_PIXELS_WRITE. */
enum { QM_NO_MORE_ROWS = -2610 };

/* Batch conversion: every file of a folder that matches one of the patterns becomes a file of one format in another
 * folder, page by page. A target takes the source's name up to its last "." and the format's first extension; the pages
 * of a multi-page format go into one file, and of a single-page format the last page stays. */
typedef struct QM_image_batch_source {
    const char* directory;
    const char* patterns; /* separated by ";", with "*" for any run of characters and "?" for any one */
} QM_image_batch_source;

typedef struct QM_image_batch_target {
    const char* directory; /* made with all its levels when missing; on Windows it begins with a drive */
    uint32_t naming;       /* 0: the only way of naming targets */
    uint32_t format;       /* as for QM_save_file; a built-in format */
} QM_image_batch_target;

/* Converts all that matches, going on after each file or page that fails, whose errors count in the result. With a log
 * path, a text file is written there with a line for each page: "Image: SOURCE\t<FORMAT,COMPRESSION>\t" and then
 * "Converted: TARGET\t\t<FORMAT,0>", "File Save Error: \t<CODE>" or "File Load Error: \t<CODE>". A file that the
 * library cannot read gets no line.
 * Errors: QM_ERR_POINTER (a record or its texts missing), QM_ERR_BATCH_NAMING (naming not 0; nothing is converted),
 * QM_ERR_FILE_FORMAT (not a built-in format), QM_ERR_BATCH_DIRECTORY, QM_ERR_BATCH_LOG, QM_ERR_PATH (a path of more
 * than 259 characters, which is skipped), and for a file that is skipped: QM_ERR_FILE_OPEN, QM_ERR_OPEN_FAILURE (its
 * target would be the source itself), and the errors of its load and save. Errors that the caller left on the stack
 * (with the error clear-on setting 0) make it return at once, converting nothing. */
QM_API int32_t QM_CALL QM_image_batch_convert(const QM_image_batch_source* source, const QM_image_batch_target* target,
                                              const char* log_path);

#endif
