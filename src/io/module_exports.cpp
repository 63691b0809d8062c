// The descriptor's operations under their names for add-on modules.
#include "core/frame.hpp"
#include "io/rows.hpp"
#include "io/stream.hpp"
#include "io/tags.hpp"

namespace qm {
namespace {

/// Pushes QM_ERR_POINTER unless the module has passed all of them.
bool given(const auto*... pointers) { return ((pointers != nullptr) && ...) || fail(QM_ERR_POINTER).ok(); }

// Answers the number of bytes read. A count below 1 gives 0 without an error, and it is tested
// before the pointers, so even null passes quietly then.
int32_t read_bytes(IO_descriptor* io, void* data, int32_t count) {
    if (count < 1 || !given(io, data)) return 0;
    return static_cast<int32_t>(IO_read(*io, bytes(static_cast<uint8_t*>(data), count)));
}

// The same rules as for read_bytes, with the number of bytes written as the answer.
int32_t write_bytes(IO_descriptor* io, const void* data, int32_t count) {
    if (count < 1 || !given(io, data)) return 0;
    return static_cast<int32_t>(IO_write(*io, const_bytes(static_cast<const uint8_t*>(data), count)));
}

template <class T>
int32_t read_in_order(IO_descriptor* io, T* value, std::endian order) {
    // The answer is the byte count, so the value is whole only if that equals sizeof(T).
    const int32_t count = read_bytes(io, value, sizeof(T));
    // The bytes are turned in place from the stream's order to the machine's: 12 34 read as
    // big-endian gives 0x1234. The null test is needed again because read_bytes refuses a null
    // pointer but does not stop this function.
    if (value) store<T>(value, load<T>(value, order), std::endian::native);
    return count;
}

template <class T>
int32_t write_in_order(IO_descriptor* io, const T* value, std::endian order) {
    // The value is read on the next line, before write_bytes would test it, so it needs its own
    // test here.
    if (!given(value)) return 0;
    // Reading a native value as if it were in the target order gives the bytes to write, as a swap
    // is its own reverse. On a little-endian machine 0x1234 with big order becomes 0x3412, which
    // goes out as 12 34. The caller's value stays unchanged.
    const T stored = load<T>(value, order);
    return write_bytes(io, &stored, sizeof stored);
}

// Runs as an argument, before the pointer has been tested. Null gives the native order here, and
// the read or write that follows reports it.
std::endian order_of(const IO_descriptor* io) { return io ? IO_byte_order_get(*io) : std::endian::native; }

// Answers a status code, where the byte calls answer a count. The palette is not among the
// required pointers and is passed on as it is.
int32_t header_get(IO_descriptor* io, layer which, bitmap_header* header, palette_entry* palette) {
    return given(io, header) ? io_header_fetch(*io, which, *header, palette).code() : QM_ERR_POINTER;
}

/// The descriptor keeps the stream it opened.
QM_file open_stream(IO_descriptor* io, const char* name, uint32_t access) {
    if (!given(io)) return QM_NO_FILE;
    // The stream member takes whatever the callback answers, a failure included, so the later
    // calls work on the result of the latest open.
    return io->stream = io->open(name, access);
}

int32_t write_file_name(const IO_descriptor* io, const char** name) {
    // A descriptor without a name gives 0 with no error and leaves the caller's pointer as it was.
    // Otherwise the module gets the descriptor's own pointer and not a copy of the text.
    if (!given(io, name) || !io->file_name) return 0;
    *name = io->file_name;
    return 1;
}

int32_t set_byte_order(IO_descriptor* io, int32_t order) {
    // An order other than these two leaves the descriptor as it was and gives 0 without an error.
    if (!given(io) || (order != QM_LITTLE_ENDIAN && order != QM_BIG_ENDIAN)) return 0;
    io->byte_order = order;
    return 1;
}

// Tests the descriptor for the exported tag setters, which differ only in the type and size they
// pass.
int32_t set_tag(IO_descriptor* io, uint32_t id, uint32_t type, const void* value, uint32_t size) {
    return given(io) ? IO_tag_set(*io, id, type, value, size) : 0;
}

/// The module's record is read as the question and written with the answer.
int32_t exchange_user_tag(IO_descriptor* io, uint32_t* id, uint32_t* type, const void** value, uint32_t* size) {
    // All five are needed, since each of the four values is both read before the call and written
    // after it.
    if (!given(io, id, type, value, size)) return 0;
    user_tag tag{*id, *type, *value, *size};
    // Works on a local record, and the module's four values are written back whatever the answer
    // is.
    const int32_t answer = IO_tag_user_get(*io, tag);
    *id = tag.id;
    *type = tag.type;
    *value = tag.value;
    *size = tag.size;
    return answer;
}

}  // namespace

QM_API QM_file QM_CALL QPb_IO_open(QM_IO_descriptor* io, const char* name, uint32_t access) {
    return open_stream(io, name, access);
}

// Uses the callback in the descriptor, so the stream is closed by the counterpart of the function
// that opened it, provided the two were set together.
QM_API int32_t QM_CALL QPb_IO_close(QM_IO_descriptor* io) { return given(io) ? io->close(io->stream) : 0; }

QM_API int32_t QM_CALL QPb_IO_get_file_name(QM_IO_descriptor* io, const char** name) {
    return write_file_name(io, name);
}

// The && turns the result into plain 0 or 1.
QM_API int32_t QM_CALL QPb_IO_mem_IO_set(QM_IO_descriptor* io, void* memory, uint32_t size, uint32_t used) {
    return given(io) && IO_mem_IO_set(*io, memory, size, used);
}

// As 0 is also the answer for a null descriptor, it does not by itself mean an empty file.
QM_API uint32_t QM_CALL QPb_IO_mem_file_size_get(QM_IO_descriptor* io) {
    return given(io) ? IO_mem_file_size_get(*io) : 0;
}

QM_API int32_t QM_CALL QPb_IO_read(QM_IO_descriptor* io, void* data, int32_t count) {
    return read_bytes(io, data, count);
}

QM_API int32_t QM_CALL QPb_IO_write(QM_IO_descriptor* io, const void* data, int32_t count) {
    return write_bytes(io, data, count);
}

// A count of one makes the answer 1 for success and 0 for failure.
QM_API int32_t QM_CALL QPb_IO_byte_read(QM_IO_descriptor* io, uint8_t* value) { return read_bytes(io, value, 1); }

QM_API int32_t QM_CALL QPb_IO_byte_write(QM_IO_descriptor* io, const uint8_t* value) {
    return write_bytes(io, value, 1);
}

// Failure is -1, because 0 is a valid position.
QM_API int32_t QM_CALL QPb_IO_seek(QM_IO_descriptor* io, int32_t offset, int32_t origin) {
    return given(io) ? IO_seek(*io, offset, origin) : -1;
}

QM_API int32_t QM_CALL QPb_IO_tell(QM_IO_descriptor* io) { return given(io) ? IO_tell(*io) : -1; }

QM_API int32_t QM_CALL QPb_IO_byte_order_set(QM_IO_descriptor* io, int32_t order) { return set_byte_order(io, order); }

// Gives the constant as stored, the same kind of value that QPb_IO_byte_order_set takes, so it can
// be handed back there unchanged.
QM_API int32_t QM_CALL QPb_IO_byte_order_get(QM_IO_descriptor* io, int32_t* order) {
    return given(io) && write_required(order, io->byte_order).ok();
}

// The order is taken from the descriptor at each call, so a change of byte order applies from the
// next value on.
QM_API int32_t QM_CALL QPb_IO_word_read(QM_IO_descriptor* io, uint16_t* value) {
    return read_in_order(io, value, order_of(io));
}

QM_API int32_t QM_CALL QPb_IO_word_write(QM_IO_descriptor* io, const uint16_t* value) {
    return write_in_order(io, value, order_of(io));
}

QM_API int32_t QM_CALL QPb_IO_dword_read(QM_IO_descriptor* io, uint32_t* value) {
    return read_in_order(io, value, order_of(io));
}

QM_API int32_t QM_CALL QPb_IO_dword_write(QM_IO_descriptor* io, const uint32_t* value) {
    return write_in_order(io, value, order_of(io));
}

// Little-endian whatever the descriptor says, and its byte order is neither used nor changed.
QM_API int32_t QM_CALL QPb_IO_ii_word_read(QM_IO_descriptor* io, uint16_t* value) {
    return read_in_order(io, value, std::endian::little);
}

QM_API int32_t QM_CALL QPb_IO_ii_word_write(QM_IO_descriptor* io, const uint16_t* value) {
    return write_in_order(io, value, std::endian::little);
}

QM_API int32_t QM_CALL QPb_IO_ii_dword_read(QM_IO_descriptor* io, uint32_t* value) {
    return read_in_order(io, value, std::endian::little);
}

QM_API int32_t QM_CALL QPb_IO_ii_dword_write(QM_IO_descriptor* io, const uint32_t* value) {
    return write_in_order(io, value, std::endian::little);
}

// Big-endian whatever the descriptor says, for data whose order is fixed by its format.
QM_API int32_t QM_CALL QPb_IO_mm_word_read(QM_IO_descriptor* io, uint16_t* value) {
    return read_in_order(io, value, std::endian::big);
}

QM_API int32_t QM_CALL QPb_IO_mm_word_write(QM_IO_descriptor* io, const uint16_t* value) {
    return write_in_order(io, value, std::endian::big);
}

QM_API int32_t QM_CALL QPb_IO_mm_dword_read(QM_IO_descriptor* io, uint32_t* value) {
    return read_in_order(io, value, std::endian::big);
}

QM_API int32_t QM_CALL QPb_IO_mm_dword_write(QM_IO_descriptor* io, const uint32_t* value) {
    return write_in_order(io, value, std::endian::big);
}

// Nothing is swapped here, because little-endian values already have the order of a little-endian
// machine.
QM_API uint16_t QM_CALL QPb_ii_word_swap(uint16_t value) { return value; }
QM_API uint32_t QM_CALL QPb_ii_dword_swap(uint32_t value) { return value; }
// Swaps without asking for the machine's order: 0x1234 becomes 0x3412. A second call gives the
// first value back.
QM_API uint16_t QM_CALL QPb_mm_word_swap(uint16_t value) { return byte_swapped(value); }
QM_API uint32_t QM_CALL QPb_mm_dword_swap(uint32_t value) { return byte_swapped(value); }

// The question is put only to a descriptor that exists; null gives 0 and an error.
QM_API int32_t QM_CALL QPb_IO_tag_set_exists(QM_IO_descriptor* io) { return given(io) && IO_tag_set_exists(*io); }

QM_API int32_t QM_CALL QPb_IO_tag_get_exists(QM_IO_descriptor* io) { return given(io) && IO_tag_get_exists(*io); }

QM_API int32_t QM_CALL QPb_IO_tag_user_get_exists(QM_IO_descriptor* io) {
    return given(io) && IO_tag_user_get_exists(*io);
}

QM_API int32_t QM_CALL QPb_IO_tag_set(QM_IO_descriptor* io, uint32_t id, uint32_t type, const void* value,
                                      uint32_t size) {
    return set_tag(io, id, type, value, size);
}

// The size follows from the type: one byte here, two and four in the next two functions. There is
// no answer, so a module that must know the result calls QPb_IO_tag_set.
QM_API void QM_CALL QPb_IO_tag_byte_set(QM_IO_descriptor* io, uint32_t id, const void* value) {
    set_tag(io, id, QM_TAG_BYTE, value, sizeof(uint8_t));
}

QM_API void QM_CALL QPb_IO_tag_word_set(QM_IO_descriptor* io, uint32_t id, const void* value) {
    set_tag(io, id, QM_TAG_SHORT, value, sizeof(uint16_t));
}

QM_API void QM_CALL QPb_IO_tag_dword_set(QM_IO_descriptor* io, uint32_t id, const void* value) {
    set_tag(io, id, QM_TAG_LONG, value, sizeof(uint32_t));
}

// The type is passed by reference and has to be there, while the value pointer is passed on
// untested.
QM_API int32_t QM_CALL QPb_IO_tag_get(QM_IO_descriptor* io, uint32_t id, uint32_t* type, void* value, uint32_t size) {
    return given(io, type) ? IO_tag_get(*io, id, *type, value, size) : 0;
}

// The type of the value selects the width of the number, so these three differ only in their
// pointer.
QM_API int32_t QM_CALL QPb_IO_tag_byte_get(QM_IO_descriptor* io, uint32_t id, uint8_t* value) {
    return given(io, value) ? IO_tag_number_get(*io, id, *value) : 0;
}

QM_API int32_t QM_CALL QPb_IO_tag_word_get(QM_IO_descriptor* io, uint32_t id, uint16_t* value) {
    return given(io, value) ? IO_tag_number_get(*io, id, *value) : 0;
}

QM_API int32_t QM_CALL QPb_IO_tag_dword_get(QM_IO_descriptor* io, uint32_t id, uint32_t* value) {
    return given(io, value) ? IO_tag_number_get(*io, id, *value) : 0;
}

QM_API int32_t QM_CALL QPb_IO_tag_user_get(QM_IO_descriptor* io, uint32_t* id, uint32_t* type, const void** value,
                                           uint32_t* size) {
    return exchange_user_tag(io, id, type, value, size);
}

// Calls the callback directly with its own context and hands back its answer, 0 for success. The
// header is tested because the default callback dereferences it; a null palette is allowed and
// there means no colors.
QM_API int32_t QM_CALL QPb_IO_DIB_create(QM_IO_descriptor* io, const QM_DIB_header* header,
                                         const QM_palette_entry* palette) {
    return given(io, header) ? io->DIB_create(io->DIB_create_context, header, palette) : QM_ERR_POINTER;
}

// Has to follow QPb_IO_DIB_create when the default callbacks are in place, as they keep the alpha
// handle inside the main image.
QM_API int32_t QM_CALL QPb_IO_alpha_create(QM_IO_descriptor* io, const QM_DIB_header* header,
                                           const QM_palette_entry* palette) {
    return given(io, header) ? io->alpha_create(io->alpha_create_context, header, palette) : QM_ERR_POINTER;
}

// Pointer and size, which the module passes apart, are joined into one span here. The size must
// not exceed the memory behind the row.
QM_API int32_t QM_CALL QPb_IO_raster_set(QM_IO_descriptor* io, const uint8_t* row, int32_t y, uint32_t size) {
    return given(io, row) ? IO_raster_set(*io, y, {row, size}).code() : QM_ERR_POINTER;
}

QM_API int32_t QM_CALL QPb_IO_alpha_raster_set(QM_IO_descriptor* io, const uint8_t* row, int32_t y, uint32_t size) {
    return given(io, row) ? IO_alpha_raster_set(*io, y, {row, size}).code() : QM_ERR_POINTER;
}

QM_API int32_t QM_CALL QPb_IO_raster_plane_set(QM_IO_descriptor* io, const uint8_t* samples, int32_t y, uint32_t count,
                                               int32_t plane) {
    // Planes share the context of the rows, as the default callback finds the same image through
    // it. Whoever replaces that context must also replace the plane and post-processing callbacks,
    // as refuse_planes does.
    return given(io, samples) ? io->plane_set(io->row_set_context, samples, y, count, plane) : QM_ERR_POINTER;
}

// Works on a row already stored and so takes no data, just the row's number and the mode.
QM_API int32_t QM_CALL QPb_IO_raster_post_process(QM_IO_descriptor* io, int32_t y, int32_t unused, int32_t mode) {
    return given(io) ? io->post_process(io->row_set_context, y, unused, mode) : QM_ERR_POINTER;
}

// The module's header is filled in by the call, and the layer is all that separates this from
// QPb_IO_alpha_get.
QM_API int32_t QM_CALL QPb_IO_DIB_get(QM_IO_descriptor* io, QM_DIB_header* header, QM_palette_entry* palette) {
    return header_get(io, layer::image, header, palette);
}

QM_API int32_t QM_CALL QPb_IO_alpha_get(QM_IO_descriptor* io, QM_DIB_header* header, QM_palette_entry* palette) {
    return header_get(io, layer::alpha, header, palette);
}

// The row is the target here: the size tells how many bytes may be written to it.
QM_API int32_t QM_CALL QPb_IO_raster_get(QM_IO_descriptor* io, uint8_t* row, int32_t y, uint32_t size) {
    return given(io, row) ? IO_raster_get(*io, y, {row, size}).code() : QM_ERR_POINTER;
}

QM_API int32_t QM_CALL QPb_IO_alpha_raster_get(QM_IO_descriptor* io, uint8_t* row, int32_t y, uint32_t size) {
    return given(io, row) ? IO_alpha_raster_get(*io, y, {row, size}).code() : QM_ERR_POINTER;
}

// The value may be a plain number, for which 0 is valid, so it is not tested as a pointer. A null
// descriptor gives 0, which here means not set, unlike the row calls, where 0 is success.
QM_API int32_t QM_CALL QPb_IO_attribute_set(QM_IO_descriptor* io, int32_t code, intptr_t value) {
    return given(io) ? IO_attribute_set(*io, code, value) : 0;
}

// Here the value is always the address for the answer and is therefore required.
QM_API int32_t QM_CALL QPb_IO_attribute_get(QM_IO_descriptor* io, int32_t code, void* value) {
    return given(io, value) ? IO_attribute_get(*io, code, value) : 0;
}

}  // namespace qm
