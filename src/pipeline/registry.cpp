#include "pipeline/registry.hpp"

#include "core/controls.hpp"
#include "core/text.hpp"

namespace qm {
namespace {

/// The ordering values of a module's filter, and the number of built-in filters that come between the two.
enum { after_TIFF_and_JPEG = 0, before_all = 1 };
constexpr int32_t leading_filter_count = 2;

/// The raw loads write this many words into an option block, whichever filter a module put in their format's place.
constexpr size_t least_option_words = 16;

template <class Function>
Function real_type(QM_function function) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(function));
}

filter_functions functions_of(const ext_filter& feature) {
    return {
        .detect = real_type<QM_filter_detect>(feature.detect),
        .info = real_type<QM_filter_info>(feature.page_info),
        .read = real_type<QM_filter_read>(feature.read),
        .write = real_type<QM_filter_write>(feature.write),
        .page_count = real_type<QM_filter_page_count>(feature.page_count),
        .tile_count = real_type<QM_filter_tile_count>(feature.tile_count),
        .cache_free = real_type<QM_filter_cache_free>(feature.cache_free),
        .page_delete = real_type<QM_filter_page_edit>(feature.page_delete),
        .page_swap = real_type<QM_filter_page_edit>(feature.page_swap),
        .query = real_type<QM_filter_query>(feature.query),
        .thumbnail = real_type<QM_filter_thumbnail>(feature.thumbnail),
    };
}

std::optional<filter> module_filter(ext_filter* feature) {
    return feature ? std::optional(filter(*feature)) : std::nullopt;
}

std::optional<filter> first_built_in(auto matches) {
    const auto row = std::ranges::find_if(filter_table, matches);
    if (row == filter_table.end()) return std::nullopt;
    return filter(static_cast<int32_t>(row - filter_table.begin()));
}

/// A format that a newer module also supplies is reached only there.
void add_module_filters(std::vector<filter>& filters, int32_t order) {
    for (ext_filter* feature : ext_filters()) {
        if (feature->order == order && QPr_ext_filter_search(feature->format_id) == feature) {
            filters.emplace_back(*feature);
        }
    }
}

template <class T, class Owner>
int32_t give_member(int32_t index, T Owner::* member, T* output) {
    const auto found = filter_at(index);
    return write_required(output, found ? *found.*member : T{}).ok() && found;
}

}  // namespace

std::optional<filter> built_in_filter(int32_t format) {
    return first_built_in([&](const filter_descriptor& row) { return row.format == format; });
}

option_copy::option_copy(const_bytes options) : words_(std::max(least_option_words, (options.size() + 3) / 4)) {
    std::ranges::copy(options, raw_bytes(std::span(words_)).begin());
}

filter::filter(int32_t row)
    : filter_functions(filter_table[row].functions),
      index(row),
      format(filter_table[row].format),
      appends_pages(filter_table[row].save_mode == saving::appends_page) {}

filter::filter(ext_filter& feature)
    : filter_functions(functions_of(feature)),
      index(static_cast<int32_t>(int64_t{feature.format_id} + QM_MODULE_FILTER_INDEX)),
      format(feature.format_id),
      appends_pages(feature.is_multipage != 0),
      feature_(&feature) {}

const_bytes filter::options() const {
    if (feature_) return feature_->options;
    return option_block(filter_table[index].options);
}

int32_t& filter::detection_flag() const { return feature_ ? feature_->is_detected : detection_flags[index]; }

std::optional<filter> filter_at(int32_t index) {
    if (index < 0) return std::nullopt;
    if (index < built_in_filter_count) return filter(index);
    return module_filter(QPr_ext_filter_search(index - QM_MODULE_FILTER_INDEX));
}

std::optional<filter> QPr_filter_search(int32_t format) {
    const auto supplied = module_filter(QPr_ext_filter_search(format));
    return supplied ? supplied : built_in_filter(format);
}

std::optional<filter> filter_extension_search(std::string_view file_name) {
    constexpr size_t longest_extension = 10;
    const size_t dot = file_name.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::string extension(file_name.substr(dot + 1));
    if (extension.size() > longest_extension) return std::nullopt;
    std::ranges::transform(extension, extension.begin(), ascii_upper);

    if (const auto supplied = module_filter(QPr_ext_filter_extension_search(extension))) return supplied;
    return first_built_in([&](const filter_descriptor& row) { return extension_list_has(row.extensions, extension); });
}

Result<filter> require_filter(int32_t format, const char* file_name) {
    const bool goes_by_name = format == QM_FORMAT_UNKNOWN && file_name;
    if (const auto found = goes_by_name ? filter_extension_search(file_name) : QPr_filter_search(format)) return *found;
    return fail(QM_ERR_IMAGE_FORMAT);
}

std::vector<filter> filters_in_order() {
    std::vector<filter> filters;
    filters.reserve(built_in_filter_count + ext_filters().size());
    add_module_filters(filters, before_all);
    for (int32_t row = 0; row < built_in_filter_count; ++row) {
        if (row == leading_filter_count) add_module_filters(filters, after_TIFF_and_JPEG);
        filters.emplace_back(row);
    }
    return filters;
}

std::optional<std::string_view> QPr_get_filter_ext(int32_t format) {
    constexpr size_t longest = 3;
    const auto found = built_in_filter(format);
    if (!found) return std::nullopt;
    const std::string_view list = filter_table[found->index].extensions;
    return list.substr(0, std::min(list.find('|'), longest));
}

void filter_cache_free(int32_t format, void* context) {
    if (const auto found = QPr_filter_search(format); context && found && found->cache_free) found->cache_free(context);
}

void detect_flags_init() {
    std::ranges::transform(filter_table, detection_flags.begin(),
                           [](const filter_descriptor& row) { return row.format != QM_FORMAT_TXT; });
}

namespace {

int32_t filter_index_of(int32_t format) {
    const auto found = QPr_filter_search(format);
    return found ? found->index : QM_ERR_IMAGE_FORMAT;
}

int32_t module_filter_index_of(int32_t format) {
    const auto found = module_filter(QPr_ext_filter_search(format));
    return found ? found->index : -1;
}

/// -1 after the last filter, and for an index that none has.
int32_t filter_after(int32_t index) {
    const std::vector<filter> filters = filters_in_order();
    const auto present = std::ranges::find(filters, index, &filter::index);
    return filters.end() - present > 1 ? std::next(present)->index : -1;
}

int32_t copy_filter_options(int32_t index, void* options) {
    const auto found = filter_at(index);
    if (!found || require(options).failed()) return 0;
    std::ranges::copy(found->options(), static_cast<uint8_t*>(options));
    return 1;
}

void* module_filter_options(int32_t index, uint32_t* size) {
    ext_filter* feature = index >= 0 ? QPr_ext_filter_search(index - QM_MODULE_FILTER_INDEX) : nullptr;
    if (!feature) return nullptr;
    write_optional(size, feature->options.size());
    return feature->options.empty() ? nullptr : feature->options.data();
}

int32_t write_appends_pages(int32_t format, int32_t* is_multipage) {
    const auto found = built_in_filter(format);
    return found && write_required(is_multipage, found->appends_pages).ok();
}

}  // namespace

QM_API int32_t QM_CALL QPb_QPr_filter_search(int32_t format) { return filter_index_of(format); }

QM_API int32_t QM_CALL QPb_QPr_ext_filter_search(int32_t format) { return module_filter_index_of(format); }

QM_API int32_t QM_CALL QPb_QPr_filter_first() {
    return guarded(-1, [] { return filters_in_order().front().index; });
}

QM_API int32_t QM_CALL QPb_QPr_filter_next(int32_t index) {
    return guarded(-1, [&] { return filter_after(index); });
}

QM_API int32_t QM_CALL QPb_QPr_filter_count() {
    return built_in_filter_count + static_cast<int32_t>(ext_filters().size());
}

QM_API int32_t QM_CALL QPb_QPr_filter_type_get(int32_t index, int32_t* format) {
    return give_member(index, &filter::format, format);
}

QM_API int32_t QM_CALL QPb_QPr_filter_read_func_get(int32_t index, QM_filter_read* read) {
    return give_member(index, &filter::read, read);
}

QM_API int32_t QM_CALL QPb_QPr_filter_write_func_get(int32_t index, QM_filter_write* write) {
    return give_member(index, &filter::write, write);
}

QM_API int32_t QM_CALL QPb_QPr_filter_image_flags_get(int32_t index, void* options) {
    return copy_filter_options(index, options);
}

QM_API void* QM_CALL QPb_QPr_ext_filter_image_control_get(int32_t index, uint32_t* size) {
    return module_filter_options(index, size);
}

QM_API int32_t QM_CALL QPb_filter_format_is_multipage(int32_t format, int32_t* is_multipage) {
    return write_appends_pages(format, is_multipage);
}

}  // namespace qm
