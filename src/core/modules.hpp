// The loaded add-on modules and what they offer. Every search goes through the modules newest first, and through each
// one's features in order. What is found is good until its module is unloaded.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/buffer.hpp"
#include "os/library.hpp"
#include "quillmark/module/entry.h"

namespace qm {

class ext_module;

/// What every kind of feature has.
struct ext_feature {
    ext_module* module = nullptr;
    int32_t index = 0;

    /// Makes this the feature that the module's next items are about.
    void select() const;
};

/// A module's file format. The registry knows the real types of its functions.
struct ext_filter : ext_feature {
    int32_t format_id = 0;
    QM_function detect = nullptr;
    QM_function page_info = nullptr;
    QM_function read = nullptr;
    QM_function write = nullptr;
    QM_function page_count = nullptr;
    QM_function tile_count = nullptr;
    QM_function thumbnail = nullptr;
    QM_function cache_free = nullptr;
    QM_function page_delete = nullptr;
    QM_function page_swap = nullptr;
    QM_function query = nullptr;
    buffer<uint8_t> options;
    std::string extensions;
    int32_t is_multipage = 0;
    int32_t order = 0;
    int32_t is_detected = 1;
};

struct ext_coder : ext_feature {
    int32_t compression_id = 0;
    QM_function encoder = nullptr;
    QM_function decoder = nullptr;

    /// Hands over the parameters for the next call of the encoder.
    void set_parameters(const void* parameters) const;
};

class ext_module {
public:
    explicit ext_module(const char* file_name);
    ext_module(const ext_module&) = delete;
    ext_module& operator=(const ext_module&) = delete;
    ~ext_module();

    /// Greets the module and asks what it offers.
    Status attach(const char* file_name);

    int32_t get(int32_t item, void* value) const { return info_get_(item, value); }
    int32_t set(int32_t item, intptr_t value) const { return info_set_(item, value); }

    /// -1 when the feature has no table.
    intptr_t call(int32_t feature, int32_t function, void* arguments) const;

    const std::string name;
    std::array<std::string, 2> texts;
    std::array<int32_t, 3> numbers{};
    std::vector<ext_filter> filters;
    std::vector<ext_coder> coders;

private:
    template <class T>
    T get(int32_t item) const;
    Result<std::string> get_text(int32_t size_item, int32_t text_item) const;
    Status read_feature(int32_t index);
    Status read_filter(ext_filter& filter);

    dynamic_library library_;
    QM_module_entry_proc attached_entry_ = nullptr;
    QM_module_info_get info_get_ = nullptr;
    QM_module_info_set info_set_ = nullptr;
    std::vector<const QM_module_function*> function_tables_;  // by feature
};

void ext_list_create();
void ext_list_destroy();

Status iQM_ext_load(const char* file_name);
Status iQM_ext_unload(const char* file_name);

/// By the base name of a file, whatever its case; null when it is not loaded.
ext_module* ext_module_find(std::string_view file_name);

/// The module after this one, or for null the first.
ext_module* ext_module_next(const ext_module* module);

/// The filters of all modules.
std::span<ext_filter* const> ext_filters();

/// Each gives null when no module has it. An extension is given in upper case.
ext_filter* QPr_ext_filter_search(int32_t format_id);
ext_filter* QPr_ext_filter_extension_search(std::string_view extension);
const ext_coder* QPr_ext_coder_search(int32_t compression_id);

/// Whether a module brings support for 16-bit grey images.
bool ext_supports_gray16();

/// Offer an image control to each filter until one takes it.
bool QPr_ext_image_control_set(int32_t code, intptr_t value);
bool QPr_ext_image_control_get(int32_t code, void* value);

}  // namespace qm
