/*
 * Creates, finds and deletes image records and calls the hooks that follow their life. A
 * process-wide set of addresses decides which handles are real: allocate_image() enters a record,
 * its destructor removes it, and find_record() looks it up under the same mutex. A record counts
 * as an image only once replace_bitmap() has bound it, so creation runs in the order allocate,
 * bind, initialize. Deletion works through the chain of alpha images one record at a time.
 */
#include "image/image.hpp"

#include <mutex>
#include <unordered_set>

#include "core/modules.hpp"
#include "core/per_process.hpp"
#include "core/settings.hpp"

namespace qm {
namespace {

constexpr uint32_t bound_record_tag = 0x42454552;
constexpr uint32_t first_dots_per_inch = 300;

/// The addresses of all records, so that a handle can be tested without touching the memory behind it.
struct live_records {
    std::mutex mutex;
    std::unordered_set<const void*> addresses;
};

live_records& live() { return per_process<live_records>(); }

/// Tells the module that keeps the image's source file open.
void release_tiled_source(const image_record& image) {
    const ext_module* module = ext_module_find("qmfpx_s.dll");
    if (!module) module = ext_module_find("qmfpx_p.dll");
    // The failure is not passed on, so the deletion continues without the module.
    if (!module) return fail(QM_ERR_MODULE_MISSING).ignore();

    HQUIL argument = image.handle();
    module->call(0, 0, &argument);
}

/// Deletes one image and returns the alpha image that it owned.
image_record* delete_alone(image_record& image) {
    // The hook runs before anything is taken apart, so the handle still leads to an intact image.
    if (const auto deleting = hook<QM_image_hook>(QM_HOOK_IMAGE_DELETING)) deleting(image.handle());
    image.display_groups.clear();
    // The module is called before the blocks under the information tag are freed.
    if (image.info.type == QM_INFO_TILED_SOURCE) release_tiled_source(image);
    image.set_info_tag(mem_tag::none);

    for (HQUIL handle : image.alpha_owners) {
        image_record* owner = find_record(handle);
        // An owner may be deleted already or have another alpha image by now. Only one that still
        // refers to this image is cleared; otherwise it would keep the handle of a deleted image.
        if (owner && owner->alpha == image.handle()) owner->alpha = nullptr;
    }

    // Must be read first: the record itself was allocated under image.tag, so `image` is gone
    // after the next line.
    HQUIL alpha = image.alpha;
    mem_free_all(image.tag);
    return find_image(alpha);
}

}  // namespace

image_record::~image_record() {
    const std::scoped_lock lock(live().mutex);
    live().addresses.erase(this);
}

bool image_record::is_bound() const { return record_tag_ == bound_record_tag && pixels; }

Status image_record::require_unlocked() const { return is_locked ? fail(QM_ERR_LOCK_FAILED) : Status(); }

Result<bitmap> image_record::new_bitmap(int32_t width, int32_t height) const {
    QM_TRY(require_unlocked());
    return pixels.blank_copy(width, height);
}

Result<bitmap> image_record::new_bitmap(const bitmap_header& header, const_palette_span palette) const {
    QM_TRY(require_unlocked());
    return bitmap::create(header, palette);
}

void image_record::replace_bitmap(bitmap replacement) {
    pixels = std::move(replacement);
    // From here on find_image() accepts the handle.
    record_tag_ = bound_record_tag;
    if (pixels.bits() != 16) is_signed = 0;
}

// Without a creation hook the result is 0. The hook sees the image with 300 dots per inch and
// whatever bitmap it is bound to.
int32_t image_record::initialize() {
    resolution = {first_dots_per_inch, 1, first_dots_per_inch, 1, QM_UNIT_INCH};
    orientation = QM_ORIENTATION_TOP_LEFT;
    is_signed = 0;
    const auto created = hook<QM_image_created_hook>(QM_HOOK_IMAGE_CREATED);
    return created ? created(handle(), hook_data.data()) : 0;
}

void image_record::notify(int32_t change, intptr_t value) {
    if (const auto changed = hook<QM_image_changed_hook>(QM_HOOK_IMAGE_CHANGED)) changed(handle(), change, value);
    // A 16-bit grey image reports each change twice, first to the general hook and then to its
    // own.
    if (info.type != QM_INFO_GRAY16) return;
    if (const auto changed = hook<QM_image_changed_hook>(QM_HOOK_GRAY16_CHANGED)) changed(handle(), change, value);
}

void image_record::set_info_tag(mem_tag replacement) {
    const mem_tag previous = std::exchange(info.tag, replacement);
    // The image's own tag is spared because freeing it would free this record too.
    if (previous != mem_tag::none && previous != replacement && previous != tag) mem_free_all(previous);
}

image_record* find_record(HQUIL handle) {
    const std::scoped_lock lock(live().mutex);
    // The handle is compared as a mere address and cast only if it is in the set. The lock covers
    // the look-up, not the later use of the record.
    return live().addresses.contains(handle) ? reinterpret_cast<image_record*>(handle) : nullptr;
}

image_record* find_image(HQUIL handle) {
    image_record* record = find_record(handle);
    return record && record->is_bound() ? record : nullptr;
}

Result<image_record*> require_image(HQUIL handle, std::source_location where) {
    if (image_record* image = find_image(handle)) return image;
    return fail(handle ? QM_ERR_HEADER_INVALID : QM_ERR_HANDLE, 0, 0, nullptr, where);
}

Result<owned_image> allocate_image(mem_tag tag) {
    auto* image = mem_new<image_record>(tag, tag);
    if (!image) return fail(QM_ERR_ALLOC_FAILED, sizeof(image_record));

    // Inserting can throw for lack of memory. The record is then freed directly, since an
    // owned_image would send it through the deletion hooks.
    const Status entered = guarded([&] {
        const std::scoped_lock lock(live().mutex);
        live().addresses.insert(image);
    });
    if (entered.ok()) return owned_image(image);
    mem_free(tag, image);
    return entered;
}

Result<owned_image> make_image(bitmap pixels, int32_t resolution_unit) {
    owned_image image = QM_TRY(allocate_image(mem_unique_tag_get()));
    // Taken before the bitmap is moved away, and assigned last because initialize() sets its own
    // resolution.
    const QM_resolution resolution = header_resolution(*pixels.block(), resolution_unit);
    image->replace_bitmap(std::move(pixels));
    image->initialize();
    image->resolution = resolution;
    return image;
}

void iQM_image_delete(image_record& image) {
    for (image_record* next = &image; next;) next = delete_alone(*next);
}

// Swapping with a temporary also gives up the set's storage, which clear() need not do.
void live_images_clear() { std::unordered_set<const void*>().swap(live().addresses); }

}  // namespace qm
