// A multi-page file format written as a module's author would, with the library's exported helpers alone.
//
// A file is "SMPL" and the number of pages, then for each page its size in bytes, an image and an alpha image. Each of
// these is width, height and depth (all 0 for no alpha), the palette and the rows from the top. Numbers are big-endian.
#include "support/module/sample_filter.hpp"

#include <cstring>

namespace qm::test {
namespace {

constexpr uint32_t signature = 0x534D504C;
constexpr int32_t file_header_size = 8;

struct layer_functions {
    decltype(&QPb_IO_DIB_create) create;
    decltype(&QPb_IO_raster_set) set_row;
    decltype(&QPb_IO_DIB_get) get;
    decltype(&QPb_IO_raster_get) get_row;
};

const layer_functions image_layer{QPb_IO_DIB_create, QPb_IO_raster_set, QPb_IO_DIB_get, QPb_IO_raster_get};
const layer_functions alpha_layer{QPb_IO_alpha_create, QPb_IO_alpha_raster_set, QPb_IO_alpha_get,
                                  QPb_IO_alpha_raster_get};

int32_t fail(int32_t code) { return QPb_VF_error_set(__FILE__, __LINE__, code, QM_LEVEL_ERROR, 0, 0, nullptr); }

/// False when the file ends before the number or cannot be read.
bool read_number(QM_IO_descriptor* io, uint32_t& number) {
    number = 0;
    return QPb_IO_mm_dword_read(io, &number) == sizeof number;
}

void write_number(QM_IO_descriptor* io, uint32_t number) { QPb_IO_mm_dword_write(io, &number); }

/// False when the file cannot be read as one of this format.
bool read_page_count(QM_IO_descriptor* io, uint32_t& count) {
    uint32_t mark = 0;
    return read_number(io, mark) && mark == signature && read_number(io, count);
}

bool skip_pages(QM_IO_descriptor* io, uint32_t count) {
    for (uint32_t size = 0; count-- > 0;) {
        if (!read_number(io, size) || QPb_IO_seek(io, static_cast<int32_t>(size), QM_SEEK_CURRENT) < 0) return false;
    }
    return true;
}

int32_t find_page(QM_IO_descriptor* io, int32_t page) {
    uint32_t count = 0, size = 0;
    if (!read_page_count(io, count)) return fail(QM_ERR_FILE_READ);
    if (page < 1 || static_cast<uint32_t>(page) > count) return fail(QM_ERR_PAGE_MISSING);
    if (!skip_pages(io, page - 1) || !read_number(io, size)) return fail(QM_ERR_FILE_READ);
    return 0;
}

bool read_header(QM_IO_descriptor* io, QM_DIB_header* header, QM_palette_entry* palette) {
    uint32_t sizes[3] = {};
    for (uint32_t& size : sizes) {
        if (!read_number(io, size)) return false;
    }
    QPb_DIB_init(header, static_cast<int32_t>(sizes[0]), static_cast<int32_t>(sizes[1]), static_cast<int32_t>(sizes[2]),
                 QM_STORAGE_PLAIN, 0, 0);
    if (header->bits == 0) return true;
    const auto palette_size = static_cast<int32_t>(QPb_DIB_palette_size_get(header));
    return QPb_IO_read(io, palette, palette_size) == palette_size;
}

int32_t read_layer(QM_IO_descriptor* io, const layer_functions& layer) {
    QM_DIB_header header;
    QM_palette_entry palette[256];
    if (!read_header(io, &header, palette)) return fail(QM_ERR_FILE_READ);
    if (header.bits == 0) return 0;
    QPb_IO_tag_dword_set(io, sample_width_tag, &header.width);
    int32_t result = layer.create(io, &header, palette);

    const uint32_t tag = QPb_VF_mem_unique_tag_get();
    const uint32_t size = QPb_DIB_bytes_per_raster_get(&header);
    auto* row = static_cast<uint8_t*>(QPb_VF_mem_alloc(tag, size));
    if (!row && result == 0) result = fail(QM_ERR_NO_MEMORY);
    QM_IOb in;
    const bool is_open = result == 0;
    if (is_open) result = QPb_IOb_init(io, tag, &in, 64, QM_IOB_READ);
    for (int32_t y = 0; y < header.height && result == 0; ++y) {
        const bool has_row = QPb_IOb_read(&in, row, static_cast<int32_t>(size));
        result = has_row ? layer.set_row(io, row, y, size) : fail(QM_ERR_PIXELS_READ);
    }
    if (is_open) QPb_IOb_done(&in);
    QPb_VF_mem_free_all(tag);
    return result;
}

// It leaves short writes for the library to notice.
int32_t write_layer(QM_IO_descriptor* io, const layer_functions& layer) {
    QM_DIB_header header;
    QM_palette_entry palette[256];
    int32_t result = layer.get(io, &header, palette);
    if (result != 0) return result;
    for (const int32_t number : {header.width, header.height, int32_t{header.bits}}) write_number(io, number);
    if (header.bits == 0) return 0;
    QPb_IO_write(io, palette, static_cast<int32_t>(QPb_DIB_palette_size_get(&header)));

    const uint32_t size = QPb_DIB_bytes_per_raster_get(&header);
    if (header.image_size != size * header.height) return fail(QM_ERR_HEADER_INVALID);
    std::vector<uint8_t> row(size);
    for (int32_t y = 0; y < header.height && result == 0; ++y) {
        result = layer.get_row(io, row.data(), y, size);
        QPb_IO_write(io, row.data(), static_cast<int32_t>(size));
    }
    return result;
}

int32_t QM_CALL detect(QM_IO_descriptor* /*io*/, const uint8_t* start, int32_t count) {
    return count >= file_header_size && std::memcmp(start, "SMPL", 4) == 0;
}

int32_t QM_CALL info(QM_IO_descriptor* io, QM_DIB_header* header, QM_palette_entry* palette, int32_t* compression,
                     void* /*options*/, int32_t page, void* /*context*/) {
    if (const int32_t error = find_page(io, page)) return error;
    if (!read_header(io, header, palette)) return fail(QM_ERR_FILE_READ);
    *compression = QM_COMPRESSION_NONE;
    return 0;
}

int32_t QM_CALL read(QM_IO_descriptor* io, void* /*options*/, int32_t page, int32_t /*tile*/, void* /*context*/) {
    if (find_page(io, page) == 0 && read_layer(io, image_layer) == 0) read_layer(io, alpha_layer);
    return QPb_VF_error_check();
}

// It counts the new page before writing it, so a failure leaves more to undo than the end of the file.
int32_t QM_CALL write(QM_IO_descriptor* io, void* /*options*/, int32_t /*page*/, int32_t /*tile*/,
                      int32_t /*compression*/, void* /*context*/) {
    const int32_t start = QPb_IO_tell(io);
    const bool has_pages = QPb_IO_seek(io, 0, QM_SEEK_END) > start;
    QPb_IO_seek(io, start, QM_SEEK_START);
    uint32_t earlier_pages = 0;
    if (has_pages && !read_page_count(io, earlier_pages)) return fail(QM_ERR_FILE_READ);
    QPb_IO_seek(io, start, QM_SEEK_START);
    write_number(io, signature);
    write_number(io, earlier_pages + 1);
    if (!skip_pages(io, earlier_pages)) return fail(QM_ERR_FILE_READ);

    const int32_t size_field = QPb_IO_tell(io);
    write_number(io, 0);
    if (const int32_t error = write_layer(io, image_layer)) return error;
    if (const int32_t error = write_layer(io, alpha_layer)) return error;

    const int32_t end = QPb_IO_tell(io);
    QPb_IO_seek(io, size_field, QM_SEEK_START);
    write_number(io, end - size_field - 4);
    QPb_IO_seek(io, end, QM_SEEK_START);
    return 0;
}

int32_t QM_CALL count_pages(QM_IO_descriptor* io, void* /*options*/, int32_t* count, void** /*context*/) {
    uint32_t pages = 0;
    if (!read_page_count(io, pages)) return fail(QM_ERR_FILE_READ);
    *count = static_cast<int32_t>(pages);
    return 0;
}

}  // namespace

void add_sample_filter(module_feature& feature) {
    feature.numbers[QM_ITEM_IS_MULTIPAGE] = 1;
    feature.functions.insert({
        {QM_ITEM_DETECT_FUNCTION, as_function(detect)},
        {QM_ITEM_PAGE_INFO_FUNCTION, as_function(info)},
        {QM_ITEM_READ_FUNCTION, as_function(read)},
        {QM_ITEM_WRITE_FUNCTION, as_function(write)},
        {QM_ITEM_PAGE_COUNT_FUNCTION, as_function(count_pages)},
    });
}

}  // namespace qm::test
