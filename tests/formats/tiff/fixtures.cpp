/*
 * Writes small TIFF files and takes them apart again by the layout rules of the format, so that
 * the library can be checked against an independent reading. make_tiff lays out header, directory,
 * long values and strips in that order; pages_of walks the directory chain back into maps of
 * fields, on which strip_of and load_whole_page rely. The two callbacks near the end feed a
 * row_supply to the library's saver row by row and keep their state in that object.
 */
#include "formats/tiff/fixtures.hpp"

#include <stdexcept>
#include <utility>

namespace qm::test {
namespace {

bool is_fraction(uint16_t type) { return type == QM_TAG_RATIONAL || type == QM_TAG_SRATIONAL; }

// A rational is two 4-byte numbers, hence 4 here and 2 in numbers_per_value. Types not named here
// count as single bytes.
size_t number_size(uint16_t type) {
    return type == QM_TAG_SHORT ? 2 : type == QM_TAG_LONG || is_fraction(type) ? 4 : 1;
}

size_t numbers_per_value(uint16_t type) { return is_fraction(type) ? 2 : 1; }

byte_vector stored_value(const tiff_field& field, int32_t byte_order) {
    const size_t size = number_size(field.type);
    byte_vector stored(field.numbers.size() * size);
    for (size_t i = 0; i < field.numbers.size(); ++i)
        stored = with_number(std::move(stored), i * size, field.numbers[i], size, byte_order);
    return stored;
}

byte_vector header_and_directory(const tiff_fields& fields, int32_t byte_order) {
    file_builder file(byte_order);
    file.text(byte_order == QM_BIG_ENDIAN ? "MM" : "II").u16({42}).u32({8}).u16({std::ssize(fields)});
    file_builder large_values;
    for (const auto& [tag, field] : fields) {
        const byte_vector stored = stored_value(field, byte_order);
        file.u16({tag, field.type}).u32({static_cast<int64_t>(field.numbers.size() / numbers_per_value(field.type))});
        if (stored.size() <= 4) {
            file.append(stored).zeros(4 - stored.size());
        } else {
            // Long values follow the directory, which ends at 8 + 2 + 12 * n + 4: with 7 fields
            // the first of them lies at 98.
            file.u32({14 + 12 * std::ssize(fields) + std::ssize(large_values.contents)});
            large_values.append(stored);
        }
    }
    return file.u32({0}).append(large_values);
}

}  // namespace

byte_vector make_tiff(tiff_fields fields, const std::vector<byte_vector>& strips, int32_t byte_order) {
    values sizes;
    for (const byte_vector& strip : strips) sizes.push_back(static_cast<uint32_t>(strip.size()));
    fields.try_emplace(tags::strip_sizes, QM_TAG_LONG, sizes);
    // The sizes stand in for the offsets at first: their count is right, so the directory already
    // has its final length. An entry of the caller is kept, even an empty one, which the next step
    // then drops.
    const bool sets_offsets = fields.try_emplace(tags::strip_offsets, QM_TAG_LONG, sizes).second;
    std::erase_if(fields, [](const auto& field) { return field.second.numbers.empty(); });

    // Strips start where the directory and its values end: after 98 bytes, strips of 5 and 3 bytes
    // get the offsets 98 and 103.
    auto offset = static_cast<uint32_t>(header_and_directory(fields, byte_order).size());
    for (size_t i = 0; sets_offsets && i < sizes.size(); ++i)
        fields[tags::strip_offsets].numbers[i] = std::exchange(offset, offset + sizes[i]);

    file_builder file;
    file.append(header_and_directory(fields, byte_order));
    for (const byte_vector& strip : strips) file.append(strip);
    return file;
}

std::vector<tiff_page> pages_of(const byte_vector& file) {
    const auto number = [&](size_t offset, size_t size) {
        return number_at(file, offset, size, file.at(0) == 'M' ? QM_BIG_ENDIAN : QM_LITTLE_ENDIAN);
    };
    std::vector<tiff_page> pages;
    for (uint32_t directory = number(4, 4); directory != 0; directory = number(pages.back().link, 4)) {
        // A directory takes more than one byte, so a chain with more pages than the file has bytes
        // must repeat itself.
        if (pages.size() > file.size()) throw std::runtime_error("the chain runs in a circle");
        tiff_page& page = pages.emplace_back(tiff_page{directory, directory + 2 + 12 * number(directory, 2), {}});
        for (size_t entry = directory + 2; entry < page.link; entry += 12) {
            const auto tag = static_cast<uint16_t>(number(entry, 2));
            // Tags must rise strictly, so a duplicate throws as well.
            if (!page.fields.empty() && page.fields.rbegin()->first >= tag)
                throw std::runtime_error("tags out of order");

            tiff_field& field = page.fields[tag];
            field.type = static_cast<uint16_t>(number(entry + 2, 2));
            const size_t count = number(entry + 4, 4) * numbers_per_value(field.type), size = number_size(field.type);
            // Up to 4 bytes of values sit in the entry itself; more are found through the offset
            // stored in their place.
            const size_t place = count * size > 4 ? number(entry + 8, 4) : entry + 8;
            for (size_t i = 0; i < count; ++i) field.numbers.push_back(number(place + i * size, size));
        }
    }
    return pages;
}

byte_vector strip_of(const byte_vector& file, size_t index) {
    const tiff_page page = pages_of(file).at(0);
    return slice(file, page[tags::strip_offsets].at(index), page[tags::strip_sizes].at(index));
}

image load_whole_page(const byte_vector& file) {
    const tiff_page page = pages_of(file).at(0);
    if (!page.fields.contains(tags::tile_width)) return load_bytes(file);

    image whole;
    EXPECT_OK(QM_load_tiles_stitch_mem(file.data(), static_cast<uint32_t>(file.size()), 1, nullptr, whole.out()));
    // Stitched tiles may overhang the page. The edges of the area are inclusive, so a width of 33
    // gives a right edge of 32.
    const QM_rect area{0, 0, static_cast<int32_t>(page[tags::width][0]) - 1,
                       static_cast<int32_t>(page[tags::length][0]) - 1};
    EXPECT_OK(QM_IP_crop(whole, &area));
    return whole;
}

pixel_grid alpha_of(HQUIL source) {
    HQUIL alpha = nullptr;
    QM_image_alpha_get(source, &alpha);
    return pixels_of(alpha);
}

namespace {

int32_t QM_CALL supply_header(void* user, QM_DIB_header* out, QM_palette_entry* palette) {
    const auto& supply = *static_cast<row_supply*>(user);
    QPb_DIB_init(out, 4, supply.height, supply.bits, QM_STORAGE_PLAIN, 0, 0);
    for (int i = 0; i < 256; ++i) {
        const auto level = static_cast<uint8_t>(i);
        palette[i] = QM_palette_entry{level, level, level, 0};
    }
    return 0;
}

const uint8_t* QM_CALL supply_row(void* user, int32_t y, uint32_t size, int32_t* status) {
    auto& supply = *static_cast<row_supply*>(user);
    // Rows rise within a plane, so a number that does not rise marks a later plane, as when 0
    // follows 99. Nothing resets this, so one object serves one save.
    supply.is_later_plane |= y <= std::exchange(supply.last_row, y);
    const int32_t rows =
        supply.is_later_plane && supply.rows_in_later_planes >= 0 ? supply.rows_in_later_planes : supply.rows;
    *status = y < rows ? 0 : supply.status_at_end;
    // The returned pointer leads into this buffer, which the next call fills anew.
    supply.row.assign(size, static_cast<uint8_t>(y));
    return y < rows ? supply.row.data() : nullptr;
}

}  // namespace

byte_vector row_supply::save(uint32_t format) {
    // Grey rows take 4 bytes each; the 4000 leave room for the directory, a colour map and further
    // planes.
    byte_vector file(static_cast<size_t>(4 * height) + 4000);
    uint32_t size = 0;
    QM_save_mem_CB_direct(file.data(), 0, static_cast<uint32_t>(file.size()), 0, 1, format, supply_row, supply_header,
                          this, &size);
    return slice(file, 0, size);
}

}  // namespace qm::test
