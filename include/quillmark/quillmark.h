/* Quillmark: the whole interface for applications. Add-on modules include <quillmark/module.h>.
 *
 * Unless its description says otherwise, a QM_ function
 *   - first clears the error stack (see errors.h);
 *   - returns the number of errors on the stack, so 0 means success;
 *   - does nothing and returns 0 when its image handle is not valid;
 *   - reports QM_ERR_POINTER for a null pointer that it needs, and QM_ERR_NO_MEMORY when memory runs out. It needs
 *     every output unless its description says that the output may be null.
 *
 * Pixel coordinates count from the top left corner. */
#ifndef QUILLMARK_QUILLMARK_H
#define QUILLMARK_QUILLMARK_H

#include "quillmark/clipboard.h"
#include "quillmark/color.h"
#include "quillmark/combine.h"
#include "quillmark/controls.h"
#include "quillmark/display.h"
#include "quillmark/effects.h"
#include "quillmark/errors.h"
#include "quillmark/extensions.h"
#include "quillmark/fax_tags.h"
#include "quillmark/filters.h"
#include "quillmark/format_lists.h"
#include "quillmark/formats.h"
#include "quillmark/geometry.h"
#include "quillmark/gui.h"
#include "quillmark/image.h"
#include "quillmark/io.h"
#include "quillmark/jpeg.h"
#include "quillmark/load.h"
#include "quillmark/multipage.h"
#include "quillmark/page_window.h"
#include "quillmark/palette.h"
#include "quillmark/pixels.h"
#include "quillmark/reduce.h"
#include "quillmark/region.h"
#include "quillmark/save.h"
#include "quillmark/scan.h"
#include "quillmark/scan_window.h"
#include "quillmark/settings.h"
#include "quillmark/tags.h"
#include "quillmark/thumbnails.h"
#include "quillmark/tone.h"
#include "quillmark/types.h"

#endif
