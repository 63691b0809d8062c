#pragma once

#include "image/image.hpp"
#include "quillmark/handles.h"

namespace qm {

/// An image of 1, 4, 8 or 24 bits with the pixels of a device-dependent bitmap. The context and the palette may be
/// null.
Result<owned_image> OS_dspl_DDB_import(QM_HDC context, QM_HBITMAP pixels, QM_HPALETTE palette);

}  // namespace qm
