/* An add-on module with one file format of its own: "GRAY", the width and the height as 32-bit little-endian numbers,
 * then the rows from the top, one byte of grey per pixel. It reads such files into 8-bit grey images and saves 8-bit
 * images into them, and is found by its first bytes or by the extension .gry. */
#include <quillmark/module.h>
#include <string.h>

#ifdef _WIN32
#define MODULE_EXPORT __declspec(dllexport)
#else
#define MODULE_EXPORT QM_VISIBLE
#endif

enum { GRAY_FORMAT = 1000, HEADER_SIZE = 12 };

static const char extensions[] = "GRY|";
static const char description[] = "Grey pictures";

/* The number of the feature that the library asks about; this module has one. */
static intptr_t selected_feature = 0;

static int32_t push_error(int32_t line, int32_t code, int32_t value) {
    return QPb_VF_error_set(__FILE__, line, code, QM_LEVEL_ERROR, value, 0, NULL);
}

static void gray_palette(QM_palette_entry* palette) {
    for (int i = 0; i < 256; ++i) {
        palette[i].blue = palette[i].green = palette[i].red = (uint8_t)i;
        palette[i].reserved = 0;
    }
}

static int32_t QM_CALL gray_detect(QM_IO_descriptor* io, const uint8_t* start, int32_t count) {
    (void)io;
    return count >= HEADER_SIZE && memcmp(start, "GRAY", 4) == 0;
}

/* Reads the header, and leaves the stream at the first row. */
static int32_t read_header(QM_IO_descriptor* io, QM_DIB_header* header) {
    char signature[4];
    uint32_t width = 0, height = 0;
    if (QPb_IO_read(io, signature, 4) != 4 || memcmp(signature, "GRAY", 4) != 0)
        return push_error(__LINE__, QM_ERR_FILE_FORMAT, 0);
    if (QPb_IO_ii_dword_read(io, &width) != 4 || QPb_IO_ii_dword_read(io, &height) != 4)
        return push_error(__LINE__, QM_ERR_HEADER_READ, 0);
    if (width == 0 || height == 0 || width > 65535 || height > 65535)
        return push_error(__LINE__, QM_ERR_HEADER_INVALID, (int32_t)width);
    QPb_DIB_init(header, (int32_t)width, (int32_t)height, 8, QM_STORAGE_PLAIN, 0, 0);
    return 0;
}

static int32_t QM_CALL gray_info(QM_IO_descriptor* io, QM_DIB_header* header, QM_palette_entry* palette,
                                 int32_t* compression, void* options, int32_t page, void* context) {
    (void)options, (void)context;
    if (page > 1) return push_error(__LINE__, QM_ERR_PAGE_MISSING, page);
    const int32_t error = read_header(io, header);
    if (error) return error;
    gray_palette(palette);
    *compression = QM_COMPRESSION_NONE;
    return 0;
}

static int32_t QM_CALL gray_read(QM_IO_descriptor* io, void* options, int32_t page, int32_t tile, void* context) {
    (void)options, (void)tile, (void)context;
    if (page > 1) return push_error(__LINE__, QM_ERR_PAGE_MISSING, page);
    QM_DIB_header header;
    QM_palette_entry palette[256];
    if (read_header(io, &header) != 0) return QPb_VF_error_check();
    gray_palette(palette);
    if (QPb_IO_DIB_create(io, &header, palette) != 0) return QPb_VF_error_check();

    /* Memory in a tag of its own is freed all at once, whichever way the function ends. */
    const uint32_t tag = QPb_VF_mem_unique_tag_get();
    const uint32_t size = QPb_DIB_bytes_per_raster_get(&header);
    uint8_t* row = QPb_VF_mem_alloc(tag, size);
    if (!row) return push_error(__LINE__, QM_ERR_NO_MEMORY, (int32_t)size);
    memset(row, 0, size);
    for (int32_t y = 0; y < header.height; ++y) {
        if (QPb_IO_read(io, row, header.width) != header.width) {
            push_error(__LINE__, QM_ERR_PIXELS_READ, y);
            break;
        }
        if (QPb_IO_raster_set(io, row, y, size) != 0) break;
    }
    QPb_VF_mem_free_all(tag);
    return QPb_VF_error_check();
}

/* Only 8-bit images are saved; each pixel becomes the grey level of its palette entry. */
static int32_t QM_CALL gray_write(QM_IO_descriptor* io, void* options, int32_t page, int32_t tile, int32_t compression,
                                  void* context) {
    (void)options, (void)page, (void)tile, (void)context;
    QM_DIB_header header;
    QM_palette_entry palette[256];
    if (QPb_IO_DIB_get(io, &header, palette) != 0) return QPb_VF_error_check();
    if (header.bits != 8) return push_error(__LINE__, QM_ERR_WRITE_BIT_COUNT, header.bits);
    if (compression != QM_COMPRESSION_NONE) return push_error(__LINE__, QM_ERR_COMPRESSION, compression);

    const uint32_t width = (uint32_t)header.width, height = (uint32_t)header.height;
    QPb_IO_write(io, "GRAY", 4);
    QPb_IO_ii_dword_write(io, &width);
    QPb_IO_ii_dword_write(io, &height);

    uint8_t levels[256];
    for (int i = 0; i < 256; ++i)
        levels[i] = (uint8_t)((palette[i].red * 299 + palette[i].green * 587 + palette[i].blue * 114 + 500) / 1000);
    const uint32_t tag = QPb_VF_mem_unique_tag_get();
    const uint32_t size = QPb_DIB_bytes_per_raster_get(&header);
    uint8_t* row = QPb_VF_mem_alloc(tag, size);
    if (!row) return push_error(__LINE__, QM_ERR_NO_MEMORY, (int32_t)size);
    for (int32_t y = 0; y < header.height; ++y) {
        if (QPb_IO_raster_get(io, row, y, size) != 0) break;
        for (int32_t x = 0; x < header.width; ++x) row[x] = levels[row[x]];
        /* A short write to a file pushes its own error. */
        if (QPb_IO_write(io, row, header.width) != header.width) break;
    }
    QPb_VF_mem_free_all(tag);
    return QPb_VF_error_check();
}

/* Function items are handed over as addresses of this type. */
static int32_t give_function(void* value, QM_function function) {
    memcpy(value, &function, sizeof function);
    return 1;
}

static int32_t give_number(void* value, int32_t number) {
    memcpy(value, &number, sizeof number);
    return 1;
}

MODULE_EXPORT int32_t QM_CALL QuilExtEntryProc(void* library_instance, int32_t reason, void* process) {
    (void)library_instance, (void)reason, (void)process;
    return 1;
}

MODULE_EXPORT int32_t QM_CALL QuilExtInfoGet(int32_t item, void* value) {
    if (selected_feature != 0) return 0;
    switch (item) {
        case QM_ITEM_FEATURE_COUNT: return give_number(value, 1);
        case QM_ITEM_NUMBER_1: return give_number(value, 1);
        case QM_ITEM_TEXT_1_SIZE: return give_number(value, (int32_t)sizeof description);
        case QM_ITEM_TEXT_1: memcpy(value, description, sizeof description); return 1;
        case QM_ITEM_FEATURE_KIND: return give_number(value, QM_FEATURE_FILTER);
        case QM_ITEM_FORMAT_ID: return give_number(value, GRAY_FORMAT);
        case QM_ITEM_EXTENSIONS_SIZE: return give_number(value, (int32_t)sizeof extensions);
        case QM_ITEM_EXTENSIONS: memcpy(value, extensions, sizeof extensions); return 1;
        case QM_ITEM_DETECT_FUNCTION: return give_function(value, (QM_function)gray_detect);
        case QM_ITEM_PAGE_INFO_FUNCTION: return give_function(value, (QM_function)gray_info);
        case QM_ITEM_READ_FUNCTION: return give_function(value, (QM_function)gray_read);
        case QM_ITEM_WRITE_FUNCTION: return give_function(value, (QM_function)gray_write);
        default: return 0; /* an item left unwritten counts as 0 */
    }
}

MODULE_EXPORT int32_t QM_CALL QuilExtInfoSet(int32_t item, intptr_t value) {
    if (item != QM_ITEM_SELECT_FEATURE) return 0;
    selected_feature = value;
    return 1;
}
