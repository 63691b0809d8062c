#pragma once

#include <string>

#include "image/image.hpp"
#include "pipeline/source.hpp"

namespace qm {

/// The file of a multi-page image. It is opened anew for each operation; what lasts is its filter's context, which
/// spares each of them the search for the pages. Pages count from 0.
class attached_file {
public:
    attached_file(const char* name, int32_t mode) : name_(name), mode_(mode) {}
    attached_file(const attached_file&) = delete;
    attached_file& operator=(const attached_file&) = delete;
    ~attached_file();

    /// Finds the format and counts the pages. A file to be written that is no image yet gets `new_format`.
    Status examine(int32_t new_format);

    const std::string& name() const { return name_; }
    int32_t mode() const { return mode_; }
    int32_t format() const { return format_; }
    int32_t page_count() const { return page_count_; }
    bool has_page(int32_t page) const { return page >= 0 && page < page_count_; }

    load_source source() const { return named_file{name_.c_str()}; }
    void* context() const { return context_; }

    Result<owned_image> load(int32_t page) const;

    /// Puts the image before a page or, with `replaces`, in its place. The old page goes only once the new one is
    /// written.
    Status save(image_record& image, int32_t page, int32_t compression, bool replaces);

    /// The pages must exist.
    Status erase(int32_t first, int32_t count);
    Status swap(int32_t a, int32_t b);

private:
    Status count_pages();

    std::string name_;
    int32_t mode_;
    int32_t format_ = 0;
    int32_t page_count_ = 0;
    void* context_ = nullptr;
};

}  // namespace qm
