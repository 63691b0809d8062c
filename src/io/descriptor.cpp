// The process's template and the calls that register callbacks in it.
#include "io/descriptor.hpp"

#include "core/frame.hpp"
#include "io/load_callbacks.hpp"
#include "io/save_callbacks.hpp"
#include "os/file.hpp"

namespace qm {
namespace {

// Both the width and the height of the single tile in the defaults use this, so the two stay
// equal.
constexpr uint32_t default_tile_size = 64;

// Members not named here, among them the tag callbacks and their user pointers, are not set by
// this list, so a fresh template has no tag callbacks. It is constexpr because it both initialises
// the template at compile time and is the source from which a callback is put back.
constexpr IO_descriptor defaults{
    .tile_number = 1,
    .tiles_across = 1,
    .tiles_down = 1,
    .tile_width = default_tile_size,
    .tile_height = default_tile_size,
    .create = OS_file_create,
    .open = OS_file_open,
    .close = OS_file_close,
    .seek = OS_file_seek,
    .read = OS_file_read,
    .write = OS_file_write,
    .DIB_create = load_DIB_create_default,
    .DIB_get = save_DIB_get_default,
    .row_get = save_raster_get_default,
    .row_set = load_raster_set_default,
    .plane_set = load_raster_plane_set_default,
    .post_process = load_raster_post_process_default,
    .alpha_create = load_alpha_create_default,
    .alpha_get = save_alpha_get_default,
    .alpha_row_get = save_alpha_raster_get_default,
    .alpha_row_set = load_alpha_raster_set_default,
    .attribute_set = load_attribute_set_default,
    .attribute_get = save_attribute_get_default,
};

// The one mutable record that all the registrations below write to. As constinit it is ready
// before any dynamic initialisation runs, so a registration made from another file's static
// constructor is not overwritten later.
constinit IO_descriptor io_template = defaults;

}  // namespace

// Given by value: the receiver may change its copy freely, and a later registration does not reach
// copies already handed out.
IO_descriptor IO_template_copy() { return io_template; }

// The whole record is assigned, so the tag callbacks, their user pointers and the replaced flags
// go back together with the functions.
void IO_template_init() { io_template = defaults; }

namespace {

/// A callback left out gives back the library's own.
void take_file_callbacks(QM_file_read_callback read, QM_file_write_callback write, QM_file_seek_callback seek) {
    // Each function is decided on its own: with a read callback and two nulls, the read is the
    // caller's and the other two are the defaults. The flags follow the argument, not the stored
    // pointer, so passing the default function explicitly still counts as replaced.
    io_template.read = read ? read : defaults.read;
    io_template.is_read_replaced = read != nullptr;
    io_template.write = write ? write : defaults.write;
    io_template.is_write_replaced = write != nullptr;
    io_template.seek = seek ? seek : defaults.seek;
    io_template.is_seek_replaced = seek != nullptr;
}

// Null is stored as it is, which removes the callback, since the defaults have none to fall back
// to. The user pointer is replaced in the same step and so always belongs to the latest callback.
void take_load_tag_callback(QM_tag_set_callback callback, void* user) {
    io_template.tag_set = callback;
    io_template.tag_set_user = user;
}

// The two callbacks share one user pointer, so they have to be registered together.
void take_save_tag_callbacks(QM_tag_get_callback callback, QM_user_tag_callback user_tags, void* user) {
    io_template.tag_get = callback;
    io_template.user_tag_get = user_tags;
    io_template.tag_get_user = user;
}

/// The second callbacks are a module's, beside the caller's.
void take_second_tag_set(QM_tag_set_callback callback, void* user) {
    // A separate slot, so a module that registers here leaves the caller's tag callback in place.
    io_template.second_tag_set = callback;
    io_template.second_tag_set_user = user;
}

void take_second_tag_get(QM_user_tag_callback callback, void* user) {
    io_template.second_user_tag_get = callback;
    io_template.second_user_tag_user = user;
}

}  // namespace

// Gives a module a descriptor of its own, copied from the template with what is registered at this
// moment. The answer is the status code of the write.
QM_API int32_t QM_CALL QPb_IO_inst_lookup(QM_IO_descriptor* io) { return write_required(io, io_template).code(); }

QM_API int32_t QM_CALL QM_file_IO_register(QM_file_read_callback read, QM_file_write_callback write,
                                           QM_file_seek_callback seek) {
    return framed([&] { take_file_callbacks(read, write, seek); });
}

// Changes the same slot as QM_load_tag_CB_register, so the later of the two calls wins. The two
// differ in the wrapper that runs the body and makes the answer.
QM_API int32_t QM_CALL QPb_iQM_load_tag_CB_register(QM_tag_set_callback callback, void* user) {
    return guarded([&] { take_load_tag_callback(callback, user); }).code();
}

QM_API int32_t QM_CALL QM_load_tag_CB_register(QM_tag_set_callback callback, void* user) {
    return framed_code([&] { take_load_tag_callback(callback, user); });
}

QM_API int32_t QM_CALL QPb_iQM_save_tag_CB_register(QM_tag_get_callback callback, QM_user_tag_callback user_tags,
                                                    void* user) {
    return unframed([&] { take_save_tag_callbacks(callback, user_tags, user); });
}

QM_API int32_t QM_CALL QM_save_tag_CB_register(QM_tag_get_callback callback, QM_user_tag_callback user_tags,
                                               void* user) {
    return framed([&] { take_save_tag_callbacks(callback, user_tags, user); });
}

QM_API int32_t QM_CALL QPb_IO_tag_set_CB_register(QM_tag_set_callback callback, void* user) {
    return guarded([&] { take_second_tag_set(callback, user); }).code();
}

QM_API int32_t QM_CALL QPb_IO_tag_get_CB_register(QM_user_tag_callback callback, void* user) {
    return guarded([&] { take_second_tag_get(callback, user); }).code();
}

}  // namespace qm
