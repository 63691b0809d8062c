// The tags of the page being read, for add-on modules.
#include <algorithm>

#include "core/frame.hpp"
#include "formats/tiff/page.hpp"

namespace qm {
namespace {

using tiff::TIF_tag_dir;

/// The tags of TIFF 6.0, which modules name by their place in this list, counted from 1.
constexpr uint16_t known_tags[] = {
    254, 255, 256, 257, 258, 259, 262, 263, 264, 265, 266, 269, 270, 271, 272, 273, 274,   277, 278,
    279, 280, 281, 282, 283, 284, 285, 286, 287, 288, 289, 290, 291, 292, 293, 296, 297,   301, 305,
    306, 315, 316, 317, 318, 319, 320, 321, 322, 323, 324, 325, 332, 333, 334, 336, 337,   338, 339,
    340, 341, 342, 512, 513, 514, 515, 517, 518, 519, 520, 521, 529, 530, 531, 532, 33432,
};
// Modules pass places in the list, so an entry put in or taken out would change the meaning of all
// places after it. Place 1 is tag 254, and place 74 is tag 33432.
static_assert(std::size(known_tags) == 74);

// The defaults stand for a missing tag; `exists` tells that apart from a tag with an empty value.
struct found_tag {
    bool exists = false;
    uint16_t type = 0;
    uint32_t count = 0;
    const_bytes value;
};

// A place from 1 to 74 wins over the number: 3 finds tag 256 whatever `number` says, while 0 or 75
// leaves the choice to `number`. A page that require() turns down is treated as one without the
// tag.
found_tag TIF_tag_find(const QM_TIF_info* page, uint32_t known_index, uint32_t number) {
    if (require(page).failed()) return {};
    if (known_index >= 1 && known_index <= std::size(known_tags)) number = known_tags[known_index - 1];

    const auto& tags = *static_cast<const TIF_tag_dir*>(page->directory);
    const TIF_tag_dir::entry* field = tags.find(tiff::tag{static_cast<uint16_t>(number)});
    return field ? found_tag{true, field->type, field->count, tags.value(*field)} : found_tag();
}

const void* tag_data_get(const QM_TIF_info* page, uint32_t known_index, uint32_t number, uint16_t* type,
                         uint32_t* count, uint32_t* size) {
    const found_tag found = TIF_tag_find(page, known_index, number);
    write_optional(type, found.type);
    write_optional(count, found.count);
    write_optional(size, found.value.size());
    // Null stands for a missing tag and for an empty value alike. The outputs are written in both
    // cases, and are zeros when the tag is missing.
    return found.value.empty() ? nullptr : found.value.data();
}

/// Copies as much of the value as the buffer holds; the answer says whether the page has the tag at all.
int32_t tag_value_copy(const QM_TIF_info* page, uint32_t known_index, uint32_t number, void* buffer,
                       uint32_t buffer_size, uint32_t* copied) {
    const found_tag found = TIF_tag_find(page, known_index, number);
    // A null buffer copies nothing, but the answer still tells whether the tag exists. For a value
    // of 12 bytes and a buffer of 8, `copied` becomes 8.
    const size_t size = buffer ? std::min<size_t>(found.value.size(), buffer_size) : 0;
    std::ranges::copy(found.value.first(size), static_cast<uint8_t*>(buffer));
    write_optional(copied, size);
    return found.exists;
}

}  // namespace

QM_API const void* QM_CALL QPb_TIF_tag_data_get(const QM_TIF_info* page, uint32_t known_index, uint32_t tag,
                                                uint16_t* type, uint32_t* count, uint32_t* size) {
    return tag_data_get(page, known_index, tag, type, count, size);
}

QM_API int32_t QM_CALL QPb_TIF_tag_val_return(const QM_TIF_info* page, uint32_t known_index, uint32_t tag, void* buffer,
                                              uint32_t buffer_size, uint32_t* copied) {
    return tag_value_copy(page, known_index, tag, buffer, buffer_size, copied);
}

}  // namespace qm
