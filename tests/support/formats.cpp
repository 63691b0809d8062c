/*
 * Loads and saves through the library's memory, handle, file name and callback calls and checks
 * that they agree, then feeds the loader cut and altered files. Loading from memory and saving
 * through a handle give the results that the other forms are compared with. Byte helpers build and
 * patch the files, and the tag helpers listen to or answer the library's tag callbacks for as long
 * as they live. Those callbacks and the allocator are registered by constructors and removed by
 * destructors, so scope decides which calls they affect.
 */
#include "support/formats.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace qm::test {
namespace {

/// Bytes of the caller's that precede a file.
const byte_vector prefix(37, 0xA5);

// Throws where a gtest ASSERT cannot stand, since that needs a function returning void. The
// message holds the listed error stack.
void must(int32_t result) {
    if (const auto outcome = succeeded(result); !outcome) throw std::runtime_error(outcome.message());
}

uint32_t size_of(const byte_vector& file) { return static_cast<uint32_t>(file.size()); }

int32_t try_load(const byte_vector& file, int32_t page, image& loaded) {
    return QM_load_mem(file.data(), size_of(file), page, 1, loaded.out());
}

// Copies the rows as they lie in memory, behind the header and the palette. Images in other than
// plain storage and those with 1 bit per pixel give an empty result.
byte_vector stored_rows_of(HQUIL source) {
    const QM_DIB_header* header = QPb_DIB_pointer_get(source);
    if (header->storage != QM_STORAGE_PLAIN || header->bits == 1) return {};
    // A palette entry takes 4 bytes: 4 bits per pixel make 4 << 4 = 64 bytes, 8 bits make 1024,
    // and deeper images have no palette to skip.
    const size_t palette_size = header->bits <= 8 ? size_t{4} << header->bits : 0;
    const auto* first = reinterpret_cast<const uint8_t*>(header) + header->header_size + palette_size;
    return {first, first + header->image_size};
}

int32_t try_save(HQUIL source, uint32_t format, byte_vector& room) {
    uint32_t used = 0;
    const int32_t result = QM_save_mem(source, room.data(), 0, size_of(room), 0, 1, format, &used);
    // The size going in is the room offered, and the size coming out is what the save reported as
    // used, so the result compares directly with a file.
    room.resize(used);
    return result;
}

byte_vector behind_prefix(const byte_vector& file) { return file_builder().append(prefix).append(file); }

// A rectangle counts by its width or height. An x or y alone does not switch the options on.
bool load_options_are_on() {
    int32_t x = 0, y = 0, width = 0, height = 0, target_width = 0, target_height = 0, reduction = 0;
    QM_load_rect_get(&x, &y, &width, &height);
    QM_load_size_get(&target_width, &target_height);
    QM_load_color_reduction_get(&reduction);
    return width != 0 || height != 0 || target_width != 0 || target_height != 0 || reduction != 0;
}

/// Builds an image from what a callback load hands over.
struct image_collector {
    image collected;

    static int32_t QM_CALL header(void* user, const QM_DIB_header* given, const QM_palette_entry* palette) {
        auto& self = *static_cast<image_collector*>(user);
        QM_image_create_DIB(given->width, given->height, given->bits, nullptr, self.collected.out());
        std::copy_n(palette, QPb_palette_entries_get(self.collected), QPb_palette_pointer_get(self.collected));
        return 0;
    }

    static int32_t QM_CALL row(void* user, const uint8_t* given, int32_t y, uint32_t size) {
        const image& target = static_cast<image_collector*>(user)->collected;
        const size_t stride = QPb_bytes_per_raster_get(target);
        // Rows are numbered from the top but stored from the bottom: in an image 10 rows high, row
        // 0 goes to place 9. The copy below takes the smaller of both row sizes, so a row never
        // runs into its neighbour.
        uint8_t* place = QPb_image_pointer_get(target) + stride * (target.height() - 1 - y);
        std::copy_n(given, std::min<size_t>(size, stride), place);
        return 0;
    }
};

/// Damaged headers ask for gigabytes, which would only make the sweep slow.
class memory_limit {
public:
    // All three functions are replaced together, so that a block is released by the allocator that
    // made it. Images loaded under the limit must be gone before it ends.
    memory_limit() { QM_mem_CB_register(allocate, reallocate, release); }
    ~memory_limit() { QM_mem_CB_register(nullptr, nullptr, nullptr); }

private:
    // 4 MiB, which applies to each request and not to their sum. A larger one gets null, as if
    // memory had run out.
    static constexpr uint32_t largest = 4 << 20;
    static void* QM_CALL allocate(uint32_t size) { return size <= largest ? std::malloc(size) : nullptr; }
    static void* QM_CALL reallocate(void* old, uint32_t size) {
        return size <= largest ? std::realloc(old, size) : nullptr;
    }
    static void QM_CALL release(void* address) { std::free(address); }
};

}  // namespace

file_builder& file_builder::append(const byte_vector& more) {
    contents.insert(contents.end(), more.begin(), more.end());
    return *this;
}

file_builder& file_builder::add(numbers values, size_t size) {
    // Each value starts as `size` zero bytes, which with_number fills in the builder's byte order.
    for (const int64_t value : values) append(with_number(byte_vector(size), 0, value, size, byte_order_));
    return *this;
}

// Takes the most significant byte first, from whichever end the byte order puts it: bytes 12 34
// read as 0x1234 in big-endian order and as 0x3412 otherwise. Reading past the end throws.
uint32_t number_at(const byte_vector& file, size_t offset, size_t size, int32_t byte_order) {
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value = value << 8 | file.at(offset + (byte_order == QM_BIG_ENDIAN ? i : size - 1 - i));
    return value;
}

// Works on its own copy, so the caller's file stays as it was. Only the low `size` bytes of the
// value are kept: 256 in one byte becomes 0, and -1 in two bytes becomes FF FF. It never lengthens
// the file; a place past the end throws.
byte_vector with_number(byte_vector file, size_t offset, int64_t value, size_t size, int32_t byte_order) {
    for (size_t i = 0; i < size; ++i) {
        file.at(offset + (byte_order == QM_BIG_ENDIAN ? size - 1 - i : i)) = static_cast<uint8_t>(value >> 8 * i);
    }
    return file;
}

byte_vector slice(const byte_vector& file, size_t offset, size_t count) {
    // With the offset held to the file's size, the subtraction below cannot wrap. Offset 5 and
    // count 10 in a file of 8 bytes give its last 3, and an offset past the end gives none.
    offset = std::min(offset, file.size());
    return {file.data() + offset, file.data() + offset + std::min(count, file.size() - offset)};
}

image load_bytes(const byte_vector& file, int32_t page) {
    image loaded;
    must(try_load(file, page, loaded));
    return loaded;
}

byte_vector save_bytes(HQUIL source, uint32_t format) {
    // One pass, so that callbacks see one save.
    open_file file;
    must(QM_save_FD(source, file, 0, 1, format));
    return file.contents();
}

load_outcome load_outcome_of(const byte_vector& file) {
    image loaded;
    load_outcome outcome{.result = try_load(file, 1, loaded)};
    // The stack is copied before the pixels are read, so that it shows what the load itself left.
    // Errors and warnings both go into the notes.
    for (const stack_record& record : stack_records()) outcome.notes.emplace_back(record.code, record.first);
    if (loaded) {
        outcome.pixels = pixels_of(loaded);
        outcome.stored_rows = stored_rows_of(loaded);
    }
    return outcome;
}

void open_for_module_read(QM_IO_descriptor& io, QM_load_CB_data& block, byte_vector& file, image& picture) {
    QPb_IO_inst_lookup(&io);
    QPb_IO_mem_IO_set(&io, file.data(), static_cast<uint32_t>(file.size()), static_cast<uint32_t>(file.size()));
    QPb_QPr_load_CB_data_init(picture.out(), &io, &block);
    // The descriptor now points to `block`, and was given the bytes of `file`, so both must stay
    // in place and unresized while the module reads.
    io.DIB_create_context = io.row_set_context = &block;
    io.attribute_set_context = block.image;
}

codes load_errors(const byte_vector& file, int32_t page) {
    image loaded;
    const int32_t result = try_load(file, page, loaded);
    // Failure is an accepted outcome here, but an image must exist exactly when the result is 0.
    EXPECT_EQ(result == 0, loaded != nullptr);
    return errors();
}

codes save_errors(HQUIL source, uint32_t format) {
    const open_file file;
    QM_save_FD(source, file, 0, 1, format);
    return errors();
}

file_info info_of(const byte_vector& file, int32_t page) {
    file_info info;
    must(QM_page_count_get_mem(file.data(), size_of(file), &info.page_count));
    must(QM_info_get_mem(file.data(), size_of(file), page, &info.format, &info.compression, &info.header));
    return info;
}

QM_resolution resolution_of(HQUIL source) {
    QM_resolution r{};
    must(QM_image_resolution_get(source, &r.x_numerator, &r.x_denominator, &r.y_numerator, &r.y_denominator, &r.unit));
    return r;
}

std::ostream& operator<<(std::ostream& out, const format_answers& shown) {
    return out << shown.short_name << ", " << shown.long_name << ", " << shown.pattern << ", " << shown.capabilities;
}

format_answers answers_of(int32_t format) {
    constexpr int32_t room = 127;
    // The library is told of 127 characters, so the last zero ends a text even if it fills all of
    // them.
    char texts[3][room + 1] = {};
    uint32_t capabilities = 0;
    must(QM_fltr_info_get(format, &capabilities, texts[0], room, texts[1], room, texts[2], room));
    return {texts[0], texts[1], texts[2], capabilities};
}

codes compressions_of(int32_t format, int32_t bits) {
    QM_DIB_header header;
    QPb_DIB_init(&header, 16, 16, bits, QM_STORAGE_PLAIN, 0, 0);
    codes list(32);
    int32_t count = 0;
    // With `bits` of 0 the question is put without a header, so the answer is not tied to one kind
    // of image.
    must(QM_fltr_compressionlist_get(bits ? &header : nullptr, format, list.data(), 32, &count));
    list.resize(count);
    return list;
}

open_file::open_file(const byte_vector& contents) {
    const std::string name = folder_ / "file";
    write_file(name, contents);
    QPb_IO_inst_lookup(&io_);
    QPb_IO_open(&io_, name.c_str(), QM_ACCESS_READ | QM_ACCESS_WRITE);
}

// Closes the file before the folder member is destroyed, since Windows does not remove a file that
// is open.
open_file::~open_file() { QPb_IO_close(&io_); }

// Seeking to the end gives the size. The position is put back afterwards, so callers can still
// check where a load or save left it.
byte_vector open_file::contents() {
    const int32_t before = position();
    byte_vector all(QPb_IO_seek(&io_, 0, QM_SEEK_END));
    seek(0);
    QPb_IO_read(&io_, all.data(), static_cast<int32_t>(all.size()));
    seek(before);
    return all;
}

void expect_every_load_form_agrees(const byte_vector& file, int32_t page) {
    const pixel_grid expected = pixels_of(load_bytes(file, page));
    image loaded;

    const temporary_folder folder;
    write_file(folder / "file", file);
    ASSERT_OK(QM_fltr_load_file((folder / "file").c_str(), page, loaded.out()));
    EXPECT_EQ(pixels_of(loaded), expected) << "by name";

    open_file handle(behind_prefix(file));
    // The offset counts from the current position: 5 + (37 - 5) = 37, where the file begins behind
    // the prefix. Starting at 5 tells this from an offset counted from the start, and the load
    // must leave the position at 5.
    handle.seek(5);
    ASSERT_OK(QM_load_FD(handle, static_cast<int32_t>(prefix.size()) - 5, page, 1, loaded.out()));
    EXPECT_EQ(pixels_of(loaded), expected) << "at an offset";
    EXPECT_EQ(handle.position(), 5);

    // Callbacks get the rows of the file whatever the load options say, and a reader of planes cannot serve them.
    if (load_options_are_on()) return;
    image_collector collector;
    QM_load_mem_CB(file.data(), size_of(file), page, 1, image_collector::row, image_collector::header, &collector);
    // The call's result is not looked at; the error stack decides. A first error of "not
    // implemented" ends the check without a failure.
    if (!errors().empty() && errors().front() == QM_ERR_NOT_IMPLEMENTED) return;
    ASSERT_EQ(errors(), codes{});
    // The collector rebuilds the image from its size, depth, palette and rows alone, so just the
    // pixel values are compared.
    EXPECT_EQ(pixels_of(collector.collected).values, expected.values) << "through callbacks";
}

void expect_every_save_form_agrees(HQUIL source, uint32_t format) {
    const byte_vector expected = save_bytes(source, format);

    const temporary_folder folder;
    ASSERT_OK(QM_save_file(source, (folder / "file").c_str(), format));
    EXPECT_EQ(read_file(folder / "file"), expected) << "by name";

    open_file handle(prefix);
    // Saving starts behind bytes that are not the library's. They must survive, and the position
    // must end right after the new file.
    handle.seek(static_cast<int32_t>(prefix.size()));
    ASSERT_OK(QM_save_FD(source, handle, 0, 1, format));
    EXPECT_EQ(handle.contents(), behind_prefix(expected)) << "behind other bytes";
    EXPECT_EQ(static_cast<size_t>(handle.position()), prefix.size() + expected.size());

    for (const size_t spare : {0, 100}) {
        // The room is filled with the prefix's byte, so a place that the save skips shows up as a
        // difference. As try_save trims the room to the size used, the comparison also covers that
        // size, with no room to spare and with 100 bytes too many.
        byte_vector room(expected.size() + spare, prefix[0]);
        ASSERT_OK(try_save(source, format, room));
        EXPECT_EQ(room, expected) << "in memory with " << spare << " spare bytes";
    }

    uint32_t size = 0;
    ASSERT_OK(QM_save_file_size_calc(source, format, &size));
    EXPECT_EQ(size, expected.size());
}

void expect_truncation_is_noticed(const byte_vector& file, bool must_notice) {
    const pixel_grid whole = pixels_of(load_bytes(file));
    // Starts after the whole file has been loaded, so the reference is not subject to the limit.
    const memory_limit limit;
    for (size_t size = 0; size < file.size(); ++size) {
        image loaded;
        const int32_t result = try_load(slice(file, 0, size), 1, loaded);
        ASSERT_EQ(result == 0, loaded != nullptr) << "cut to " << size;
        // A cut file may load without a warning only if its pixels are unchanged, as when the lost
        // bytes did not matter. A warning or an error counts as noticing. Without must_notice,
        // just the match between result and image is checked.
        if (must_notice && result == 0 && warnings().empty()) {
            ASSERT_EQ(pixels_of(loaded), whole) << "cut to " << size;
        }
    }
}

void expect_damage_is_survived(const byte_vector& file) {
    const memory_limit limit;
    for (size_t offset = 0; offset < file.size(); ++offset) {
        // Tries four values at each byte, each time in an otherwise intact file: all bits off, all
        // on, the top bit flipped, and one more. A byte of 0x10 becomes 0x00, 0xFF, 0x90 and 0x11;
        // for 0xFF, one more wraps to 0.
        for (const int32_t value : {0, 0xFF, file[offset] ^ 0x80, file[offset] + 1}) {
            const byte_vector damaged = with_number(file, offset, value, 1);
            int32_t count = 0;
            // The answers of these two calls are ignored, since damage may change them. What
            // matters is that they return.
            QM_page_count_get_mem(damaged.data(), size_of(damaged), &count);
            QM_info_get_mem(damaged.data(), size_of(damaged), 1, nullptr, nullptr, nullptr);
            image loaded;
            const int32_t result = try_load(damaged, 1, loaded);
            ASSERT_EQ(result == 0, loaded != nullptr) << value << " at " << offset;
        }
    }
}

void expect_short_buffers_fail(HQUIL source, uint32_t format) {
    // The size drops before the body runs, so a file of 10 bytes is tried with room for 9 down to
    // 1.
    for (size_t size = save_bytes(source, format).size(); size-- > 1;) {
        byte_vector room(size);
        ASSERT_NE(try_save(source, format, room), 0) << "into " << size << " bytes";
    }
}

void expect_robust(const byte_vector& file, bool notices_truncation) {
    // A failed ASSERT leaves only the function it stands in, so the later checks still run.
    expect_every_load_form_agrees(file);
    expect_truncation_is_noticed(file, notices_truncation);
    expect_damage_is_survived(file);
}

values loaded_values(const byte_vector& file, int32_t page) { return pixels_of(load_bytes(file, page)).values; }

// Calls the format module's own write function with a descriptor set up here, in place of a save
// call. `file` comes in as large as the room to write into and leaves cut to what was written.
int32_t write_as_module(HQUIL source, int32_t format, uint32_t* options, int32_t compression, byte_vector& file) {
    struct callbacks {
        static int32_t QM_CALL header(void* user, QM_DIB_header* header, QM_palette_entry* palette) {
            const auto from = static_cast<HQUIL>(user);
            *header = *QPb_DIB_pointer_get(from);
            std::copy_n(QPb_palette_pointer_get(from), QPb_palette_entries_get(from), palette);
            return 0;
        }
        static int32_t QM_CALL row(void* user, uint8_t* row, int32_t y, uint32_t size) {
            const auto from = static_cast<HQUIL>(user);
            // The writer asks for rows from the top, while the image stores them from the bottom.
            // `size` doubles as the distance between stored rows, so it must equal the image's own
            // row size.
            std::memcpy(row, QPb_image_pointer_get(from) + size_t{size} * (QPb_height_get(from) - 1 - y), size);
            return 0;
        }
    };
    QM_filter_write write = nullptr;
    QPb_QPr_filter_write_func_get(QPb_QPr_filter_search(format), &write);
    QM_IO_descriptor io;
    QPb_IO_inst_lookup(&io);
    QPb_IO_mem_IO_set(&io, file.data(), size_of(file), 0);
    io.DIB_get = callbacks::header;
    io.row_get = callbacks::row;
    io.DIB_get_context = io.row_get_context = source;
    const int32_t result = write(&io, options, 1, 1, compression, nullptr);
    // Uses the furthest point written and not the last position, as a writer may go back to fill
    // in earlier fields.
    file.resize(io.high_water_mark);
    return result;
}

tag_log::tag_log() {
    struct callback {
        static int32_t QM_CALL note(void* user, uint32_t id, uint32_t type, const void* value, uint32_t size) {
            const auto* first = static_cast<const uint8_t*>(value);
            // The value is copied, so it can be looked at after the load is over. A null value
            // becomes an empty one.
            static_cast<tag_log*>(user)->tags.push_back(
                {id, type, first ? byte_vector(first, first + size) : byte_vector()});
            return 0;
        }
    };
    // The library holds this object's address until the destructor withdraws it, so the log must
    // stay where it is.
    QPb_iQM_load_tag_CB_register(callback::note, this);
}

tag_log::~tag_log() { QPb_iQM_load_tag_CB_register(nullptr, nullptr); }

std::vector<uint32_t> tag_log::ids() const {
    std::vector<uint32_t> all;
    all.reserve(tags.size());
    for (const tag& each : tags) all.push_back(each.id);
    return all;
}

// Gives the first tag with this id when there are several, and throws when there is none, so a
// test need not check first.
const tag_log::tag& tag_log::at(uint32_t id) const {
    const auto found = std::ranges::find(tags, id, &tag::id);
    if (found == tags.end()) throw std::runtime_error("no tag " + std::to_string(id));
    return *found;
}

uint32_t tag_log::number(uint32_t id) const {
    const byte_vector& value = at(id).value;
    // Reads no more than the value holds: two bytes for a 16-bit value, and just the first four of
    // a longer one.
    return number_at(value, 0, std::min<size_t>(value.size(), 4));
}

tag_answers::tag_answers(const std::map<uint32_t, uint32_t>& numbers) {
    struct callback {
        static int32_t QM_CALL value(void* user, uint32_t id, uint32_t* /*type*/, void* place, uint32_t size) {
            auto& self = *static_cast<tag_answers*>(user);
            // Noted before looking for an answer, so `asked` also lists the tags that get none.
            self.asked.push_back(id);
            if (!self.values.contains(id)) return 0;
            // Copies no more than the place can take. A value shorter than the place leaves the
            // rest of it as it was.
            std::ranges::copy(slice(self.values[id], 0, size), static_cast<uint8_t*>(place));
            return 1;
        }

        static int32_t QM_CALL next(void* user, uint32_t* id, uint32_t* type, const void** value, uint32_t* size) {
            auto& self = *static_cast<tag_answers*>(user);
            // Each call gives the next tag, and 0 ends the list. The position is not reset here,
            // so a later save with the same object gets no user tags again.
            if (self.next_user_tag_ == self.user_tags.size()) return 0;
            const tag_log::tag& given = self.user_tags[self.next_user_tag_++];
            *id = given.id;
            *type = given.type;
            *value = given.value.data();
            *size = size_of(given.value);
            return 1;
        }
    };
    for (const auto& [id, number] : numbers) values[id] = file_builder().u32({number});
    QPb_iQM_save_tag_CB_register(callback::value, callback::next, this);
}

tag_answers::~tag_answers() { QPb_iQM_save_tag_CB_register(nullptr, nullptr, nullptr); }

}  // namespace qm::test
