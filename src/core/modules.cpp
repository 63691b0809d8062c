#include "core/modules.hpp"

#include <algorithm>
#include <memory>

#include "core/instance.hpp"
#include "core/per_process.hpp"
#include "core/text.hpp"
#include "os/process.hpp"
#include "quillmark/formats.h"

namespace qm {
namespace {

struct ext_list {
    std::vector<std::unique_ptr<ext_module>> modules;  // newest first
    std::vector<ext_filter*> filters;                  // of those, in the same order

    auto position_of(const ext_module* module) {
        return std::ranges::find(modules, module, &std::unique_ptr<ext_module>::get);
    }
};

ext_list& list() { return per_process<ext_list>(); }

void unload(const ext_module* module) {
    // The module leaves the list before it hears of its detach, in which it may call the library.
    std::erase_if(list().filters, [&](const ext_filter* filter) { return filter->module == module; });
    const auto position = list().position_of(module);
    const std::unique_ptr<ext_module> leaving = std::move(*position);
    list().modules.erase(position);
}

ext_filter* find_filter(auto matches) {
    const auto found = std::ranges::find_if(list().filters, [&](ext_filter* filter) { return matches(*filter); });
    return found == list().filters.end() ? nullptr : *found;
}

bool claims_control(ext_filter& filter, int32_t code) {
    filter.select();
    filter.module->set(QM_ITEM_OPTION_BLOCK, reinterpret_cast<intptr_t>(filter.options.data()));
    return filter.module->set(QM_ITEM_CONTROL_CODE, code) != 0;
}

}  // namespace

void ext_feature::select() const { module->set(QM_ITEM_SELECT_FEATURE, index); }

void ext_coder::set_parameters(const void* parameters) const {
    select();
    module->set(QM_ITEM_CODER_PARAMETERS, reinterpret_cast<intptr_t>(parameters));
}

ext_module::ext_module(const char* file_name) : name(dynamic_library::base_name(file_name)), library_(file_name) {}

ext_module::~ext_module() {
    if (attached_entry_) attached_entry_(inst_module_handle_get(), QM_MODULE_DETACH, OS_process_handle());
}

template <class T>
T ext_module::get(int32_t item) const {
    T value{};
    get(item, &value);
    return value;
}

Result<std::string> ext_module::get_text(int32_t size_item, int32_t text_item) const {
    const auto size = get<int32_t>(size_item);
    if (size <= 0) return "";

    // One byte more, for a module that does not count the terminator, and one that it cannot reach.
    auto text = QM_TRY(buffer<char>::create(int64_t{size} + 2));
    get(text_item, text.data());
    return text.data();
}

Status ext_module::attach(const char* file_name) {
    if (!library_) return fail(QM_ERR_MODULE_MISSING, 0, 0, file_name);
    const auto entry = library_.find<QM_module_entry_proc>("QuilExtEntryProc");
    info_get_ = library_.find<QM_module_info_get>("QuilExtInfoGet");
    info_set_ = library_.find<QM_module_info_set>("QuilExtInfoSet");
    if (!entry || !info_get_ || !info_set_) return fail(QM_ERR_MODULE_INVALID);
    if (entry(inst_module_handle_get(), QM_MODULE_ATTACH, OS_process_handle()) == 0) return fail(QM_ERR_MODULE_INIT);
    attached_entry_ = entry;

    const auto feature_count = get<int32_t>(QM_ITEM_FEATURE_COUNT);
    texts[1] = QM_TRY(get_text(QM_ITEM_TEXT_2_SIZE, QM_ITEM_TEXT_2));
    numbers = {get<int32_t>(QM_ITEM_NUMBER_1), get<int32_t>(QM_ITEM_NUMBER_2), get<int32_t>(QM_ITEM_NUMBER_3)};
    texts[0] = QM_TRY(get_text(QM_ITEM_TEXT_1_SIZE, QM_ITEM_TEXT_1));
    for (int32_t index = 0; index < feature_count; ++index) QM_TRY(read_feature(index));
    return {};
}

Status ext_module::read_feature(int32_t index) {
    const ext_feature feature{this, index};
    feature.select();
    function_tables_.push_back(nullptr);

    switch (get<int32_t>(QM_ITEM_FEATURE_KIND)) {
        case QM_FEATURE_FILTER: return read_filter(filters.emplace_back(ext_filter{feature}));
        case QM_FEATURE_CODER:
            coders.push_back({feature, get<int32_t>(QM_ITEM_COMPRESSION_ID), get<QM_function>(QM_ITEM_ENCODER),
                              get<QM_function>(QM_ITEM_DECODER)});
            [[fallthrough]];
        case QM_FEATURE_FUNCTIONS: get(QM_ITEM_FUNCTION_TABLE, &function_tables_.back()); return {};
        default: return {};
    }
}

Status ext_module::read_filter(ext_filter& filter) {
    get(QM_ITEM_FORMAT_ID, &filter.format_id);
    get(QM_ITEM_DETECT_FUNCTION, &filter.detect);
    get(QM_ITEM_PAGE_INFO_FUNCTION, &filter.page_info);
    get(QM_ITEM_READ_FUNCTION, &filter.read);
    get(QM_ITEM_WRITE_FUNCTION, &filter.write);
    get(QM_ITEM_PAGE_COUNT_FUNCTION, &filter.page_count);
    get(QM_ITEM_TILE_COUNT_FUNCTION, &filter.tile_count);
    get(QM_ITEM_THUMBNAIL_FUNCTION, &filter.thumbnail);
    get(QM_ITEM_CACHE_FREE_FUNCTION, &filter.cache_free);
    get(QM_ITEM_PAGE_DELETE_FUNCTION, &filter.page_delete);
    get(QM_ITEM_PAGE_SWAP_FUNCTION, &filter.page_swap);
    get(QM_ITEM_QUERY_FUNCTION, &filter.query);
    const auto options_size = get<int32_t>(QM_ITEM_OPTION_BLOCK_SIZE);
    get(QM_ITEM_FUNCTION_TABLE, &function_tables_.back());
    get(QM_ITEM_IS_MULTIPAGE, &filter.is_multipage);
    get(QM_ITEM_ORDER, &filter.order);
    filter.extensions = QM_TRY(get_text(QM_ITEM_EXTENSIONS_SIZE, QM_ITEM_EXTENSIONS));

    if (options_size == 0) return {};
    QM_TRY(filter.options.resize(options_size));
    get(QM_ITEM_OPTION_BLOCK, filter.options.data());
    return {};
}

intptr_t ext_module::call(int32_t feature, int32_t function, void* arguments) const {
    if (feature < 0 || feature >= std::ssize(function_tables_) || function < 0) return -1;
    const QM_module_function* table = function_tables_[feature];
    return table && table[function] ? table[function](arguments) : -1;
}

void ext_list_create() { inst_slot_claim(slot::modules, &list()); }

void ext_list_destroy() {
    while (const ext_module* module = ext_module_next(nullptr)) unload(module);
    list() = {};
}

Status iQM_ext_load(const char* file_name) {
    if (ext_module_find(file_name)) return {};
    auto module = std::make_unique<ext_module>(file_name);
    QM_TRY(module->attach(file_name));

    std::vector<ext_filter*> filters;
    for (ext_filter& filter : module->filters) filters.push_back(&filter);
    filters.insert(filters.end(), list().filters.begin(), list().filters.end());
    list().modules.insert(list().modules.begin(), std::move(module));
    list().filters = std::move(filters);
    return {};
}

Status iQM_ext_unload(const char* file_name) {
    QM_TRY(require(file_name));
    const ext_module* module = ext_module_find(file_name);
    if (!module) return fail(QM_ERR_MODULE_MISSING);
    unload(module);
    return {};
}

ext_module* ext_module_find(std::string_view file_name) {
    for (const auto& module : list().modules) {
        if (equal_ignoring_case(module->name, dynamic_library::base_name(file_name))) return module.get();
    }
    return nullptr;
}

ext_module* ext_module_next(const ext_module* module) {
    const auto next = module ? list().position_of(module) + 1 : list().modules.begin();
    return next == list().modules.end() ? nullptr : next->get();
}

std::span<ext_filter* const> ext_filters() { return list().filters; }

ext_filter* QPr_ext_filter_search(int32_t format_id) {
    return find_filter([&](const ext_filter& filter) { return filter.format_id == format_id; });
}

ext_filter* QPr_ext_filter_extension_search(std::string_view extension) {
    return find_filter([&](const ext_filter& filter) { return extension_list_has(filter.extensions, extension); });
}

const ext_coder* QPr_ext_coder_search(int32_t compression_id) {
    for (const auto& module : list().modules) {
        const auto coder = std::ranges::find(module->coders, compression_id, &ext_coder::compression_id);
        if (coder != module->coders.end()) return &*coder;
    }
    return nullptr;
}

bool ext_supports_gray16() { return QPr_ext_filter_search(QM_FORMAT_GRAY16) != nullptr; }

bool QPr_ext_image_control_set(int32_t code, intptr_t value) {
    return find_filter([&](ext_filter& filter) {
        return claims_control(filter, code) && filter.module->set(QM_ITEM_CONTROL_VALUE, value) != 0;
    });
}

bool QPr_ext_image_control_get(int32_t code, void* value) {
    return find_filter([&](ext_filter& filter) {
        return claims_control(filter, code) && filter.module->get(QM_ITEM_CONTROL_VALUE, value) != 0;
    });
}

}  // namespace qm
