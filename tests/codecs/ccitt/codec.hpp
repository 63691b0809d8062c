// The fax coders between pages and memory, through a caller's row callbacks.
#pragma once

#include "codecs/ccitt/decoder.hpp"
#include "codecs/ccitt/encoder.hpp"
#include "core/error_stack.hpp"
#include "io/stream.hpp"
#include "pages.hpp"

namespace qm::test {

/// A descriptor that fetches rows from a page, with white as 1, and writes to memory.
struct page_source {
    explicit page_source(page given, size_t capacity = 0)
        : rows(std::move(given)), memory(capacity > 0 ? capacity : rows.size() * (rows[0].size() + 16) + 100) {
        iQM_error_clear();
        IO_write_to_memory(io, memory);
        io.row_get_context = this;
        io.row_get = get;
        io.attribute_get = nullptr;
        io.DIB_get_context = this;
        io.DIB_get = get_header;
    }

    byte_vector written() const { return {memory.begin(), memory.begin() + IO_mem_file_size_get(io)}; }

    static int32_t QM_CALL get_header(void* context, bitmap_header* header, palette_entry* /*palette*/) {
        *header = static_cast<page_source*>(context)->header;
        return 0;
    }

    static int32_t QM_CALL get(void* context, uint8_t* row, int32_t y, uint32_t size) {
        const page& rows = static_cast<page_source*>(context)->rows;
        if (y >= std::ssize(rows)) return 1;
        std::fill_n(row, size, 0);
        for (size_t x = 0; x < rows[y].size(); ++x) row[x / 8] |= (rows[y][x] == '.') << (7 - x % 8);
        return 0;
    }

    page rows;
    byte_vector memory;
    bitmap_header header = DIB_init(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()), 1);
    IO_descriptor io = IO_template_copy();
};

inline byte_vector encode(const page& rows, ccitt_write_options options) {
    page_source source(rows);
    if (options.rows == 0) options.rows = source.header.height;
    CCITT_write(source.io, source.header, options).ignore();
    return source.written();
}

/// The rows in the order of their delivery. The delivery with the number `stop_at`, counted from 0, and all after it
/// answer "stop".
inline page decode(const byte_vector& data, const ccitt_read_options& options, size_t stop_at = SIZE_MAX) {
    struct sink {
        int32_t width;
        size_t stop_at;
        page rows;

        static int32_t QM_CALL set(void* context, const uint8_t* row, int32_t /*y*/, uint32_t /*size*/) {
            auto& self = *static_cast<sink*>(context);
            std::string& text = self.rows.emplace_back(self.width, '#');
            for (int32_t x = 0; x < self.width; ++x) text[x] = (row[x / 8] << x % 8 & 0x80) ? '.' : '#';
            return self.rows.size() > self.stop_at;
        }
    } delivered{options.width, stop_at};

    iQM_error_clear();
    IO_descriptor io = IO_template_copy();
    const uint8_t nothing = 0;
    IO_read_from_memory(io, data.empty() ? const_bytes(&nothing, 0) : const_bytes(data));
    io.row_set_context = &delivered;
    io.row_set = sink::set;
    CCITT_read(io, options).ignore();
    return delivered.rows;
}

}  // namespace qm::test
