/* What an add-on module needs beyond <quillmark/quillmark.h>: the services that the built-in filters use.
 *
 * Unless its description says otherwise, none of these functions clears the error stack. */
#ifndef QUILLMARK_MODULE_H
#define QUILLMARK_MODULE_H

#include "quillmark/module/bitmap.h"
#include "quillmark/module/ccitt.h"
#include "quillmark/module/coders.h"
#include "quillmark/module/core.h"
#include "quillmark/module/entry.h"
#include "quillmark/module/filters.h"
#include "quillmark/module/image.h"
#include "quillmark/module/io.h"
#include "quillmark/module/jpeg.h"
#include "quillmark/module/process.h"
#include "quillmark/module/region.h"
#include "quillmark/module/tiff.h"
#include "quillmark/quillmark.h"

#endif
