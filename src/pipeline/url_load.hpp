// Loading an image from a server: the object is copied to a temporary file, whose first page is loaded and which is
// then removed.
#pragma once

#include <functional>

#include "core/status.hpp"
#include "os/file.hpp"
#include "os/internet.hpp"
#include "quillmark/types.h"

namespace qm {

/// Reads the next piece of an object into `room`: the bytes read, 0 at the end, nothing when the read failed.
using object_reader = std::function<std::optional<size_t>(std::span<uint8_t> room)>;

/// Copies an object into the file until it ends, then closes the file. QM_ERR_FILE_READ when a read fails and
/// QM_ERR_FILE_WRITE when a write does, so that a cut file is never taken for the whole.
Status object_copy(const object_reader& read, temporary_file& file);

/// `image` is null unless the load succeeded.
Status iQM_load_internet(const internet_request& request, HQUIL& image);

/// For names that begin with "http://", "ftp://" or "gopher://", in any case.
Status iQM_load_url(const char* url, HQUIL& image);

}  // namespace qm
