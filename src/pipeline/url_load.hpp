// Loading an image from a server: the object is copied to a temporary file, whose first page is loaded and which is
// then removed.
#pragma once

#include "core/status.hpp"
#include "os/internet.hpp"
#include "quillmark/types.h"

namespace qm {

/// `image` is null unless the load succeeded.
Status iQM_load_internet(const internet_request& request, HQUIL& image);

/// For names that begin with "http://", "ftp://" or "gopher://", in any case.
Status iQM_load_url(const char* url, HQUIL& image);

}  // namespace qm
