// All filters, the built-in ones and those of add-on modules.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/modules.hpp"
#include "formats/frame/built_in.hpp"

namespace qm {

/// A filter's own copy of its option block.
class option_copy {
public:
    explicit option_copy(const_bytes options);

    void* data() { return words_.data(); }
    void overwrite(size_t first_word, std::initializer_list<int32_t> words) {
        std::ranges::copy(words, std::span(words_).subspan(first_word, words.size()).begin());
    }

private:
    std::vector<int32_t> words_;
};

/// A view of a filter, good until its module is unloaded.
class filter : public filter_functions {
public:
    explicit filter(int32_t row);
    explicit filter(ext_filter& feature);

    bool is_built_in() const { return feature_ == nullptr; }

    /// The present options.
    const_bytes options() const;

    /// 0 keeps the filter out of detection.
    int32_t& detection_flag() const;

    int32_t index;
    int32_t format;
    bool appends_pages;

private:
    ext_filter* feature_ = nullptr;
};

/// Each asks the modules first.
std::optional<filter> filter_at(int32_t index);
std::optional<filter> QPr_filter_search(int32_t format);
/// The library's own filter of a format, whatever the modules supply.
std::optional<filter> built_in_filter(int32_t format);
std::optional<filter> filter_extension_search(std::string_view file_name);

/// By format or, for 0 and a file name, by its extension. Fails with QM_ERR_IMAGE_FORMAT.
Result<filter> require_filter(int32_t format, const char* file_name = nullptr);

/// The modules' filters that ask to come first, TIFF, JPEG, the modules' other filters, and the rest.
std::vector<filter> filters_in_order();

/// A built-in format's first extension, cut to three letters; nothing for an unknown format.
std::optional<std::string_view> QPr_get_filter_ext(int32_t format);

/// Frees the context that a format's page count made.
void filter_cache_free(int32_t format, void* context);

/// Switches on the detection of every built-in format but text.
void detect_flags_init();

}  // namespace qm
