// Where a load or a query finds its file.
#pragma once

#include <variant>

#include "io/stream.hpp"

namespace qm {

/// The file begins at `offset` in the named one.
struct named_file {
    const char* name;
    int32_t offset = 0;
};

/// The file begins `offset` bytes from a caller's handle's position.
struct file_at {
    QM_file handle;
    int32_t offset = 0;
};

using load_source = std::variant<named_file, file_at, const_bytes>;

inline const_bytes memory_source(const void* data, uint32_t size) {
    return {static_cast<const uint8_t*>(data), data ? std::min<uint32_t>(size, INT32_MAX) : 0};
}

/// Where a caller's handle is left.
enum class leaving { as_found, at_file_start, after_data };

/// A fresh descriptor whose stream stands at the start of a source.
class source_stream {
public:
    source_stream(const load_source& source, leaving position);
    source_stream(const source_stream&) = delete;
    source_stream& operator=(const source_stream&) = delete;
    ~source_stream();

    bool is_open() const { return !is_named_ || io.stream != QM_NO_FILE; }

    /// Reports a missing name, or a file that could not be opened.
    Status require_open() const;

    IO_descriptor io = IO_template_copy();

private:
    bool is_named_ = false;
    int32_t final_position_ = -1;
};

}  // namespace qm
