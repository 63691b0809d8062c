// Deleting and swapping the pages of a file in place. Format 0 is chosen by the name's extension. Without a `context`
// from the page count, one is made for the call.
#pragma once

#include "core/status.hpp"

namespace qm {

Status iQM_fltr_pagedelete_file(const char* name, int32_t format, void* context, int32_t first_page, int32_t count);
Status iQM_fltr_pageswap_file(const char* name, int32_t format, void* context, int32_t page, int32_t other_page);

}  // namespace qm
