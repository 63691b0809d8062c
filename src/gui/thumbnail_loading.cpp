// Filling the thumbnail window: rendering a picture of each image, and the three ways in which files arrive, by name,
// from memory and from a folder (the shell's drops come by name).
#include <algorithm>

#include "core/error_stack.hpp"
#include "display/groups.hpp"
#include "display/win32/render.hpp"
#include "gui/strip_resources.hpp"
#include "gui/thumbnail_window.hpp"
#include "os/code_page.hpp"
#include "os/directory.hpp"
#include "os/file.hpp"
#include "pipeline/device_bitmap_import.hpp"
#include "pipeline/file_info.hpp"
#include "pipeline/load.hpp"

namespace qm {
namespace {

/// A format that only add-on modules read, and that has no public name.
constexpr int32_t module_picture_format = 50;

/// Formats whose files may hold a small picture of their own, which loads faster than the image.
constexpr std::array<int32_t, 3> stored_picture_formats{QM_FORMAT_JPEG, QM_FORMAT_TGA, module_picture_format};

constexpr int32_t largest_threshold = 100;

/// Where an item comes from.
struct item_origin {
    std::string file_name;
    int32_t page_count = 1;
    int32_t from_directory = 0;
};

/// The picture of an image at a size, drawn as the window's screen shows it with the window's palette; an empty bitmap
/// when the size is empty or the system refuses.
Result<bitmap> render(const thumbnail_record& record, image_record& image, picture_size size) {
    if (size.width <= 0 || size.height <= 0) return bitmap();
    const window_context screen(record.window);
    const gdi_object<HBITMAP> pixels(CreateCompatibleBitmap(screen, size.width, size.height));
    if (!pixels) return bitmap();
    {
        const memory_context memory(screen, pixels.get());
        if (!memory) return bitmap();

        // A group of its own, so that the caller's settings of the image play no part.
        const uint32_t group = image.display_groups.record_new(1);
        dspl_settings_record settings = dspl_settings_load(image, group);
        settings.antialiasing = QM_ANTIALIAS_GRAY;
        settings.threshold = std::clamp(record.settings.threshold, 0, largest_threshold);
        settings.corrects_resolution = 1;
        settings.background = {.mode = QM_BACKGROUND_UNDER | QM_BACKGROUND_AROUND, .fill = {192, 192, 192}};
        settings.dithering = QM_DISPLAY_DEPTH_DEVICE | QM_DISPLAY_DITHER_ALWAYS;
        settings.drawing_rect = {0, 0, size.width, size.height};
        dspl_settings_store(image, group, settings);
        const Status drawn = dspl_image_render({image, group, nullptr, memory});
        image.display_groups.record_delete(group);
        QM_TRY(drawn);
    }
    const owned_image shown = QM_TRY(OS_dspl_DDB_import(screen, pixels.get(), record.palette.get()));
    return shown->pixels.copy();
}

bool is_stored_picture_format(int32_t format) {
    return std::ranges::find(stored_picture_formats, format) != stored_picture_formats.end();
}

/// A page, or the picture that the file holds when the window asks for that and there is one. A failed try for the
/// stored picture leaves no record, whatever the clear-on setting, so that the page itself still loads.
Result<owned_image> load_page(const thumbnail_record& record, const load_source& source, int32_t format, int32_t page) {
    if (record.settings.uses_stored_pictures && is_stored_picture_format(format)) {
        const error_mark mark;
        Result<owned_image> stored = iQM_load_thumbnail(source);
        if (stored.ok()) return stored;
        mark.drop();
    }
    return iQM_load(source, {.page = page});
}

/// Makes an item of a loaded image and appends it, telling the callbacks, and says whether loading goes on. An image
/// whose picture cannot be rendered makes no item; what failed stays on the stack.
loading append(thumbnail_record& record, owned_image image, const item_origin& origin, int32_t page) {
    if (!takes_changes(record)) return loading::stops;
    const thumbnail_settings& settings = record.settings;
    thumbnail_item item;
    item.source = *image->pixels.block();
    const picture_size size = thumbnail_fit(item.shape(), {settings.geometry.box_width, settings.geometry.box_height});
    Result<bitmap> picture = render(record, *image, size);
    // Nor does a picture too thin to be drawn.
    if (picture.failed() || !picture.value()) return loading::goes_on;

    item.picture = std::move(picture).value();
    item.preview_size = settings.preview_size(size);
    item.page_count = origin.page_count;
    item.page = page;
    item.from_directory = origin.from_directory;
    item.file_name = origin.file_name;
    item.identity = record.next_identity++;

    if (const auto& [function, user] = record.on_title; function) {
        std::array<char, thumbnail_text_size> title{};
        const int32_t has_title =
            function(user, record.window, item.file_name.c_str(), &item.source, item.page, title.data());
        if (!takes_changes(record)) return loading::stops;
        title.back() = '\0';
        if (has_title) item.title = std::string(title.data());
    }
    if (settings.has_previews) {
        Result<bitmap> preview = render(record, *image, item.preview_size);
        if (preview.failed()) return loading::goes_on;
        item.preview = std::move(preview).value();
    }
    image.reset();

    record.items.push_back(std::move(item));
    const int32_t index = record.count() - 1;
    const uint64_t identity = record.items.back().identity;
    thumbnail_lay_out(record);
    thumbnail_clear_selection(record.items);
    thumbnail_select(record, index);
    if (const auto& [function, user] = record.on_create; function) {
        function(user, record.window, index);
        if (!takes_changes(record)) return loading::stops;
    }

    // The item is in view if its cell was visible before any scrolling.
    RECT client{};
    GetClientRect(record.window, &client);
    const std::optional<int32_t> appended = thumbnail_find(record.items, identity);
    const bool was_visible =
        appended && thumbnail_client_cell(record, *appended).meets({0, 0, client.right, client.bottom});
    thumbnail_scroll_current_into_view(record);
    if (was_visible) {
        thumbnail_invalidate_item(record, *appended, false);
    } else {
        InvalidateRect(record.window, nullptr, TRUE);
    }
    UpdateWindow(record.window);
    return loading::goes_on;
}

/// Loads the pages of one file or buffer. Its pages that fail are skipped and leave their records.
loading append_pages(thumbnail_record& record, const load_source& source, const item_origin& origin, int32_t format,
                     int32_t first, int32_t last) {
    return strip_pages_load(
        record.window, first, last,
        [&](int32_t page) {
            // A folder scan loads each page as a caller would, so that the errors of a page last until the next.
            if (origin.from_directory) iQM_error_clear();
            return load_page(record, source, format, page);
        },
        [&](owned_image image, int32_t page) { return append(record, std::move(image), origin, page); });
}

bool has_item_named(const thumbnail_record& record, std::string_view name) {
    return std::ranges::any_of(record.items, [&](const thumbnail_item& item) { return item.file_name == name; });
}

/// Whose pages a file or buffer offers.
int32_t pages_to_load(const thumbnail_record& record, int32_t page_count) {
    return record.settings.loads_all_pages ? page_count : 1;
}

Result<loading> append_file(thumbnail_record& record, const std::string& name, int32_t from_directory) {
    const named_file by_name{name.c_str()};
    const int32_t page_count = QM_TRY(iQM_page_count_get(by_name));
    const page_summary summary = QM_TRY(iQM_info_get(by_name));
    const owned_file file(OS_file_open(name.c_str(), QM_ACCESS_READ));
    if (!file) return fail(QM_ERR_FILE_OPEN, 0, 0, name.c_str());
    const item_origin origin{OS_text_lower(name), page_count, from_directory};
    return append_pages(record, file_at{file.get()}, origin, summary.format, 1, pages_to_load(record, page_count));
}

/// The masks of a list like "*.tif;*.jpg", of which the first 260 characters count.
std::vector<std::string> masks_of(std::string_view list) {
    constexpr size_t longest_list = 260;
    list = list.substr(0, longest_list);
    std::vector<std::string> masks;
    for (size_t start = 0; start <= list.size();) {
        const size_t end = std::min(list.find(';', start), list.size());
        if (end > start) masks.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    return masks;
}

}  // namespace

Status thumbnail_file_append(thumbnail_record& record, const char* name) {
    QM_TRY(require(name));
    const wait_cursor_scope waiting(record.window);
    // The stored names are lower case, and the name is compared as given.
    if (has_item_named(record, name)) return {};
    return append_file(record, name, 0).status();
}

Status thumbnail_memory_append(thumbnail_record& record, const void* data, uint32_t size, int32_t page) {
    QM_TRY(require(data));
    const wait_cursor_scope waiting(record.window);
    const const_bytes source = memory_source(data, size);
    const int32_t page_count = QM_TRY(iQM_page_count_get(source));
    const page_summary summary = QM_TRY(iQM_info_get(source));
    const item_origin origin{{}, page_count, 0};
    if (page >= 1) {
        const int32_t only = std::min(page, page_count);
        append_pages(record, source, origin, summary.format, only, only);
    } else {
        append_pages(record, source, origin, summary.format, 1, pages_to_load(record, page_count));
    }
    return {};
}

Status thumbnail_dir_append(thumbnail_record& record, const char* folder, const char* masks) {
    QM_TRY(require(folder));
    if (!masks) return {};
    const wait_cursor_scope waiting(record.window);
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != OS_path_separator()) prefix += OS_path_separator();

    for (const std::string& mask : masks_of(masks)) {
        for (const std::string& found : OS_folder_files(folder, mask).value_or(std::vector<std::string>{})) {
            const std::string name = OS_text_lower(prefix + found);
            if (has_item_named(record, name)) continue;
            // Each file starts afresh, as if the caller loaded it: its errors last until the next one is tried, and
            // a file that is not an image is passed over.
            iQM_error_clear();
            const Result<loading> appended = append_file(record, name, 1);
            if (appended.ok() && appended.value() == loading::stops) return {};
        }
    }
    return {};
}

void thumbnail_drop(thumbnail_record& record, HDROP drop) {
    const UINT count = DragQueryFileA(drop, UINT_MAX, nullptr, 0);
    for (UINT i = 0; i < count && takes_changes(record); ++i) {
        std::array<char, thumbnail_text_size> name{};
        if (DragQueryFileA(drop, i, name.data(), static_cast<UINT>(name.size())) == 0) continue;
        thumbnail_file_append(record, name.data()).ignore();
    }
    DragFinish(drop);
}

}  // namespace qm
