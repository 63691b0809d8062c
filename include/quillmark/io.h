/* How loads and saves reach files, and the callbacks through which they exchange rows and tags with the caller.
 * Register callbacks while no other thread is inside the library. */
#ifndef QUILLMARK_IO_H
#define QUILLMARK_IO_H

#include "quillmark/formats.h"

/* An open file: a HANDLE on Windows, a file descriptor elsewhere, or whatever the registered file functions take.
 * Positions are signed 32-bit numbers, so a file ends at 2 GB. */
typedef intptr_t QM_file;

enum { QM_NO_FILE = -1 };
enum { QM_SEEK_START = 0, QM_SEEK_CURRENT = 1, QM_SEEK_END = 2 };

#define QM_ACCESS_READ 0x80000000u
#define QM_ACCESS_WRITE 0x40000000u

/* They return the number of bytes transferred, and the new position or -1. A read may give fewer bytes than asked, as
 * a pipe does: the library asks again, and takes an answer of 0 or -1 for the end of the file. */
typedef int32_t(QM_CALL* QM_file_read_callback)(QM_file file, void* data, int32_t count);
typedef int32_t(QM_CALL* QM_file_write_callback)(QM_file file, const void* data, int32_t count);
typedef int32_t(QM_CALL* QM_file_seek_callback)(QM_file file, int32_t offset, int32_t origin);

/* Replaces the functions that all later loads and saves use on handles, those of files that the library opens by name
 * included. Null restores the system's function. Returns 0. */
QM_API int32_t QM_CALL QM_file_IO_register(QM_file_read_callback read, QM_file_write_callback write,
                                           QM_file_seek_callback seek);

/* A load hands over the header and palette once, then each row in the order of the file. Rows count from the top and
 * are packed as in a bitmap block. Any result but 0 stops the load. */
typedef int32_t(QM_CALL* QM_header_set_callback)(void* user, const QM_DIB_header* header,
                                                 const QM_palette_entry* palette);
typedef int32_t(QM_CALL* QM_row_set_callback)(void* user, const uint8_t* row, int32_t y, uint32_t size);

/* A save asks for the header and palette (room for 256 entries), and for rows in any order and maybe more than once.
 * They return 0, or an error code that stops the save. */
typedef int32_t(QM_CALL* QM_header_get_callback)(void* user, QM_DIB_header* header, QM_palette_entry* palette);
typedef int32_t(QM_CALL* QM_row_get_callback)(void* user, uint8_t* row, int32_t y, uint32_t size);

/* Gives the address of `size` bytes of a row, or null with an error code in `status`. The bytes must stay as they are
 * until the save returns. */
typedef const uint8_t*(QM_CALL* QM_row_address_callback)(void* user, int32_t y, uint32_t size, int32_t* status);

/* A reader reports a field of the file: its id, its QM_TAG_ type, and the address and size in bytes of its value, which
 * is good only during the call. The result is not used. */
typedef int32_t(QM_CALL* QM_tag_set_callback)(void* user, uint32_t id, uint32_t type, const void* value, uint32_t size);

/* A writer offers a field before writing it. The callback may change the value, and then returns non-zero. */
typedef int32_t(QM_CALL* QM_tag_get_callback)(void* user, uint32_t id, uint32_t* type, void* value, uint32_t size);

/* A writer asks for the next private tag, for as long as the callback returns non-zero. The value must stay as it is
 * until the save returns. */
typedef int32_t(QM_CALL* QM_user_tag_callback)(void* user, uint32_t* id, uint32_t* type, const void** value,
                                               uint32_t* size);

/* Register the tag callbacks of all later loads and saves, replacing those before; null removes one. `user` is kept
 * and passed back as the first argument. Both return 0. */
QM_API int32_t QM_CALL QM_load_tag_CB_register(QM_tag_set_callback callback, void* user);
QM_API int32_t QM_CALL QM_save_tag_CB_register(QM_tag_get_callback callback, QM_user_tag_callback user_tags,
                                               void* user);

#endif
