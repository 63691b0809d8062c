/* Loading images, and asking about files without loading them.
 *
 * A file is given by name, as a handle whose position plus `offset` is where the file begins (_FD), or as `size` bytes
 * of memory (_mem), which is read only during the call and stays the caller's. Its format is detected from its
 * content. Pages and tiles count from 1. A page stored in tiles loads one tile at a time, with the tile's size: tile 1
 * is its top left one. QM_tile_count_get tells how many there are and QM_load_tiles_stitch joins them into the page.
 *
 * A load gives an image that the caller deletes with QM_image_delete, or null after an error of its own. Errors left on
 * the stack by earlier calls (with the error clear-on setting 0) count in the result but keep the image. 1-bit images
 * are held as run lists. A file that ends early may load with the warning QM_WARN_END_OF_DATA.
 * Errors: QM_ERR_FILE_OPEN, QM_ERR_UNDETECTED, QM_ERR_NO_READER, QM_ERR_INTERRUPTED, and those of the format. */
#ifndef QUILLMARK_LOAD_H
#define QUILLMARK_LOAD_H

#include "quillmark/io.h"

/* Errors of the XPM reader. Their records have no text. */
enum {
    QM_ERR_XPM_COLOR = -50,   /* neither a known name nor "#RRGGBB" or longer */
    QM_ERR_XPM_REFUSED = -51, /* follows the reason why the image could not be made */
    QM_ERR_XPM_ROW = -52      /* a row is missing; the first integer is its number */
};

/* The second integer of QM_ERR_UNDETECTED. A multi-page file opened only for reading that holds no image has 0. */
enum { QM_UNDETECTED_NO_FORMAT = -1 /* no reader takes the content for its own */ };

/* Load page 1, or another. A name that begins with http://, ftp:// or gopher:// is a URL and always gives page 1. */
QM_API int32_t QM_CALL QM_load_file(const char* name, HQUIL* image);
QM_API int32_t QM_CALL QM_fltr_load_file(const char* name, int32_t page, HQUIL* image);

/* The services of a load from a server. */
enum { QM_SERVICE_FTP = 1, QM_SERVICE_GOPHER = 2, QM_SERVICE_HTTP = 3 };

/* The second integer of QM_ERR_DOWNLOAD_FILE: what the object's temporary file lacked. */
enum {
    QM_TEMPORARY_FOLDER = 1, /* the system named no temporary folder */
    QM_TEMPORARY_NAME = 2,   /* no unique name could be had in it */
    QM_TEMPORARY_FILE = 3    /* the file could not be created */
};

/* Loads page 1 of an object on a server through the system's internet library: the object is copied to a temporary
 * file, which is loaded as by QM_load_file and then removed. Null user and password texts stand for none (an anonymous
 * FTP login). The extended form passes the access type, the proxy, the list of names that bypass it and the flags to
 * the internet library's session as they stand. Where there is no internet library, QM_ERR_PLATFORM. Errors:
 * QM_ERR_OUT_OF_LIMITS (another service), QM_ERR_INTERNET_SESSION, QM_ERR_INTERNET_CONNECT, QM_ERR_FTP_OPEN,
 * QM_ERR_GOPHER_OPEN, QM_ERR_HTTP_OPEN (also when the request cannot be sent), QM_ERR_DOWNLOAD_FILE (the temporary
 * file, with a QM_TEMPORARY_ value as its second integer), QM_ERR_FILE_READ (the transfer broke
 * off), QM_ERR_FILE_WRITE, and those of the load. A URL given to QM_load_file that cannot be split gives
 * QM_ERR_FILE_NAME, with the URL as its text and *** in place of its password, and one of another scheme
 * QM_ERR_INTERNAL. */
QM_API int32_t QM_CALL QM_load_internet(const char* server, const char* object, const char* user, const char* password,
                                        int32_t port, int32_t service, HQUIL* image);
QM_API int32_t QM_CALL QM_load_internet_ex(const char* server, const char* object, const char* user,
                                           const char* password, int32_t port, int32_t service, uint32_t access_type,
                                           const char* proxy, const char* proxy_bypass, uint32_t flags, HQUIL* image);

/* The handle's position is put back. */
QM_API int32_t QM_CALL QM_load_FD(QM_file file, int32_t offset, int32_t page, int32_t tile, HQUIL* image);
QM_API int32_t QM_CALL QM_load_mem(const void* data, uint32_t size, int32_t page, int32_t tile, HQUIL* image);

/* A block of a page's tiles, which are numbered row by row from the top left. */
typedef struct QM_tile_rect {
    uint32_t first, across, down;
} QM_tile_rect;

/* Load a block of tiles, or for null all, as one image. Each takes the room of the first; what a smaller one leaves is
 * 0. After an error past the first tile the caller still gets, and owns, the image as far as it got. Errors:
 * QM_ERR_OUT_OF_LIMITS for a block that is empty or passes the page's tiles, or a format without tiles. */
QM_API int32_t QM_CALL QM_load_tiles_stitch(const char* name, int32_t page, const QM_tile_rect* tiles, HQUIL* image);
QM_API int32_t QM_CALL QM_load_tiles_stitch_FD(QM_file file, int32_t offset, int32_t page, const QM_tile_rect* tiles,
                                               HQUIL* image);
QM_API int32_t QM_CALL QM_load_tiles_stitch_mem(const void* data, uint32_t size, int32_t page,
                                                const QM_tile_rect* tiles, HQUIL* image);

/* Hand the header and the packed rows to the caller and make no image. A callback that answers non-zero stops the load
 * without an error. Alpha, attributes and the load options play no part. */
QM_API int32_t QM_CALL QM_load_FD_CB(QM_file file, int32_t offset, int32_t page, int32_t tile,
                                     QM_row_set_callback row_callback, QM_header_set_callback header_callback,
                                     void* user);
QM_API int32_t QM_CALL QM_load_mem_CB(const void* data, uint32_t size, int32_t page, int32_t tile,
                                      QM_row_set_callback row_callback, QM_header_set_callback header_callback,
                                      void* user);

/* Load the thumbnail that a file holds. Errors: QM_ERR_THUMBNAIL_UNSUPPORTED, QM_ERR_NO_THUMBNAIL. */
QM_API int32_t QM_CALL QM_load_thumbnail(const char* name, HQUIL* image);
QM_API int32_t QM_CALL QM_load_thumbnail_FD(QM_file file, int32_t offset, HQUIL* image);
QM_API int32_t QM_CALL QM_load_thumbnail_mem(const void* data, uint32_t size, HQUIL* image);

/* Load headerless fax data: QM_COMPRESSION_G3, QM_COMPRESSION_G3_2D, or for any other value Group 4. `flags` is the
 * fill order: 1 for the most significant bit first, 2 for the least. A handle is read from its position and left after
 * what was read; one below 1 gives QM_ERR_FILE_OPEN. */
QM_API int32_t QM_CALL QM_load_CCITT_FD(QM_file file, int32_t width, int32_t height, int32_t compression,
                                        uint32_t flags, HQUIL* image);
QM_API int32_t QM_CALL QM_load_CCITT_mem(const void* data, uint32_t size, int32_t width, int32_t height,
                                         int32_t compression, uint32_t flags, HQUIL* image);

/* The same, and also QM_COMPRESSION_NONE and, with their add-on modules, the ABIC and JBIG compressions. Uncompressed
 * data are rows of 1, 4, 8, 16 or 24 bits (else QM_ERR_FORMAT_BIT_COUNT), each padded to a multiple of 4 bytes, the
 * bottom row first; up to 8 bits they get a grey ramp, and 16 bits are grey whose bytes come low byte first when
 * `flags` is 1, else high byte first. No memory gives QM_ERR_OUT_OF_LIMITS. */
QM_API int32_t QM_CALL QM_load_raw_file(const char* name, int32_t offset, int32_t width, int32_t height, int32_t bits,
                                        uint32_t flags, int32_t compression, HQUIL* image);
QM_API int32_t QM_CALL QM_load_raw_FD(QM_file file, int32_t width, int32_t height, int32_t bits, uint32_t flags,
                                      int32_t compression, HQUIL* image);
QM_API int32_t QM_CALL QM_load_raw_mem(const void* data, uint32_t size, int32_t width, int32_t height, int32_t bits,
                                       uint32_t flags, int32_t compression, HQUIL* image);

/* The format, compression and bitmap header of page 1, or of another. Each output may be null, and is 0 after an error.
 * A handle is left moved by `offset`. */
QM_API int32_t QM_CALL QM_info_get(const char* name, int32_t* format, int32_t* compression, QM_DIB_header* header);
QM_API int32_t QM_CALL QM_fltr_pageinfo_get(const char* name, int32_t page, int32_t* format, int32_t* compression,
                                            QM_DIB_header* header);
QM_API int32_t QM_CALL QM_info_get_FD(QM_file file, int32_t offset, int32_t page, int32_t* format, int32_t* compression,
                                      QM_DIB_header* header);
QM_API int32_t QM_CALL QM_info_get_mem(const void* data, uint32_t size, int32_t page, int32_t* format,
                                       int32_t* compression, QM_DIB_header* header);

/* The number of pages, and of a page's tiles; 0 for a format that does not count them. The outputs are required. A
 * handle's position is put back. A file that names a page which cannot be read gives the error that loading it gives,
 * and a count of 0. */
QM_API int32_t QM_CALL QM_page_count_get(const char* name, int32_t* count);
QM_API int32_t QM_CALL QM_page_count_get_FD(QM_file file, int32_t offset, int32_t* count);
QM_API int32_t QM_CALL QM_page_count_get_mem(const void* data, uint32_t size, int32_t* count);
QM_API int32_t QM_CALL QM_tile_count_get(const char* name, int32_t page, int32_t* across, int32_t* down);
QM_API int32_t QM_CALL QM_tile_count_get_FD(QM_file file, int32_t offset, int32_t page, int32_t* across, int32_t* down);
QM_API int32_t QM_CALL QM_tile_count_get_mem(const void* data, uint32_t size, int32_t page, int32_t* across,
                                             int32_t* down);

/* The format of a file, or QM_FORMAT_UNKNOWN, also for a file that cannot be opened. The output may be null. Programs,
 * archives and help files push an error of their own and QM_ERR_SYSTEM_FILE, but the last two functions return 0 for
 * them: those two return the error count only when memory ran out. A handle is left moved by `offset`. */
QM_API int32_t QM_CALL QM_fltr_detect_file(const char* name, int32_t* format);
QM_API int32_t QM_CALL QM_fltr_detect_FD(QM_file file, int32_t offset, int32_t* format);
QM_API int32_t QM_CALL QM_fltr_detect_mem(const void* data, uint32_t size, int32_t* format);

/* Whether detection tries a format: at first every format but QM_FORMAT_TXT. Setting format 0 means the first that it
 * tries. The output of the get is required. Error: QM_ERR_IMAGE_FORMAT (no such format). */
QM_API int32_t QM_CALL QM_load_auto_detect_set(int32_t format, int32_t enabled);
QM_API int32_t QM_CALL QM_load_auto_detect_get(int32_t format, int32_t* enabled);

/* Text files as 1-bit pages, laid out with the options of QM_FORMAT_TXT, whatever detection is set to; the settings
 * of detection stay as they were. The page width is in thousandths of an inch: what the widest line needs in the
 * formatted layout, margins included. Errors: QM_ERR_FILE_OPEN; for the width QM_ERR_TIFF_UNEXPECTED_DATA when the file
 * holds a NUL byte; QM_ERR_PLATFORM where there are no fonts. */
QM_API int32_t QM_CALL QM_ascii_import(const char* name, int32_t page, HQUIL* image);
QM_API int32_t QM_CALL QM_ascii_page_width_get(const char* name, int32_t* width);

/* Load options make every later load cut, then scale, then reduce the rows as they arrive; an alpha image is cut and
 * scaled too. All are off at first. Their functions store what they get and return 0; outputs may be null. */

/* The part to load. One that sticks out is moved back inside. Off while the width or the height is below 1. */
QM_API int32_t QM_CALL QM_load_rect_set(int32_t x, int32_t y, int32_t width, int32_t height);
QM_API int32_t QM_CALL QM_load_rect_get(int32_t* x, int32_t* y, int32_t* width, int32_t* height);

/* The size to scale to, by picking pixels. Off while the width or the height is below 1. */
QM_API int32_t QM_CALL QM_load_size_set(int32_t width, int32_t height);
QM_API int32_t QM_CALL QM_load_size_get(int32_t* width, int32_t* height);

/* The first three dither deeper images, except 16-bit ones, to a fixed palette. */
enum {
    QM_LOAD_COLORS_UNCHANGED = 0,
    QM_LOAD_COLORS_2 = 1,
    QM_LOAD_COLORS_16 = 2,
    QM_LOAD_COLORS_256 = 3,
    QM_LOAD_COLORS_GRAY = 4 /* any image becomes 8-bit grey */
};

/* The reduction of later loads, one of the QM_LOAD_COLORS_ modes (default QM_LOAD_COLORS_UNCHANGED); any other value
 * leaves the colours unchanged too. */
QM_API int32_t QM_CALL QM_load_color_reduction_set(int32_t mode);
QM_API int32_t QM_CALL QM_load_color_reduction_get(int32_t* mode);

#endif
