// Saving an image. Every form is a stream, a writer, and callbacks that give the writer what it asks for.
#pragma once

#include "image/image.hpp"
#include "quillmark/io.h"

namespace qm {

struct save_request {
    uint32_t format = QM_FORMAT_UNKNOWN;  ///< QM_SAVE_FORMAT
    int32_t page = 0;                     ///< 0 for the end of a multi-page file
    int32_t tile = 1;
    void* context = nullptr;   ///< what the page count made for a file that stays open
    bool holds_pages = false;  ///< known to be a file of the format, with pages to keep
};

/// The two halves of a save's format word (QM_SAVE_FORMAT): the format id, and the compression handed to the writer.
constexpr uint16_t saved_format_id(uint32_t format) { return static_cast<uint16_t>(format); }
constexpr uint16_t saved_compression(uint32_t format) { return static_cast<uint16_t>(format >> 16); }

/// What becomes of the pages of an existing multi-page file.
enum class existing_pages { kept, overwritten };

Status iQM_save_file(image_record& image, const char* name, const save_request& request,
                     existing_pages pages = existing_pages::kept);

Status iQM_save_FD(image_record& image, QM_file file, const save_request& request);

/// `used` is the size of the file in the memory, before and after, also after a failure.
Status iQM_save_mem(image_record& image, bytes memory, uint32_t& used, const save_request& request);

Result<uint32_t> iQM_save_file_size_calc(image_record& image, uint32_t format);

}  // namespace qm
