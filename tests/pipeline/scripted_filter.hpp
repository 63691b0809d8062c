#pragma once

#include <functional>

#include "support/formats.hpp"
#include "support/modules.hpp"

namespace qm::test {

/// A module's filter whose reader and writer are the test's own code. It accepts every file that begins with "?".
class scripted_filter {
public:
    using script = std::function<void(QM_IO_descriptor* io, const int32_t* options)>;

    static inline const byte_vector file = bytes_of("?");

    explicit scripted_filter(script body, int32_t format = 61) : module_({.features = {feature(format)}}) {
        current = std::move(body);
    }

private:
    static inline script current;

    static int32_t QM_CALL detect(QM_IO_descriptor*, const uint8_t* start, int32_t) { return *start == '?'; }

    static int32_t QM_CALL read(QM_IO_descriptor* io, void* options, int32_t, int32_t, void*) {
        current(io, static_cast<int32_t*>(options));
        return QPb_VF_error_check();
    }

    static int32_t QM_CALL write(QM_IO_descriptor* io, void* options, int32_t, int32_t, int32_t, void*) {
        return read(io, options, 0, 0, nullptr);
    }

    static int32_t QM_CALL choose_thumbnail(void* options) { return *static_cast<int32_t*>(options) = 1; }

    static module_feature feature(int32_t format) {
        module_feature made = filter_feature(format);
        made.controls = {{256 + format, 0}};
        made.functions = {{QM_ITEM_DETECT_FUNCTION, as_function(detect)},
                          {QM_ITEM_READ_FUNCTION, as_function(read)},
                          {QM_ITEM_WRITE_FUNCTION, as_function(write)},
                          {QM_ITEM_THUMBNAIL_FUNCTION, as_function(choose_thumbnail)}};
        return made;
    }

    loaded_module module_;
};

inline void announce(QM_IO_descriptor* io, int32_t width, int32_t height, form kind, int32_t resolution = 0) {
    QM_DIB_header header;
    QPb_DIB_init(&header, width, height, kind.bits, kind.storage, resolution, resolution);
    const QM_palette_entry palette[256] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    QPb_IO_DIB_create(io, &header, palette);
}

}  // namespace qm::test
