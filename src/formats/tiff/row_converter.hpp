#pragma once

#include "formats/tiff/page_reader.hpp"

namespace qm::tiff {

/// Turns rows of a page's samples into rows of its bitmap and its alpha image.
class row_converter {
public:
    /// Fails with QM_ERR_TIFF_BITS_PER_SAMPLE or QM_ERR_TIFF_PHOTOMETRIC for samples that it has no rule for.
    static Result<row_converter> create(TIF_info& page, const page_headers& headers);

    /// Notes the range of a row of 16-bit grey in the page.
    void measure(const_bytes samples);

    /// Converts a row and hands it to the loader. Without support for 16-bit grey, the largest sample that the page has
    /// noted becomes white.
    Status deliver(IO_descriptor& io, int32_t y, const_bytes samples);

private:
    /// Fills the image row and the alpha row, and returns the first or the samples themselves.
    using rule = const_bytes (row_converter::*)(const_bytes samples);

    explicit row_converter(TIF_info& page) : page_(&page) {}
    Result<rule> choose_rule() const;
    Result<rule> choose_indexed_rule() const;
    Result<rule> choose_rgb_rule() const;

    uint32_t sample(const_bytes samples, size_t x, size_t index) const;
    uint32_t gray_sample(const_bytes samples, size_t x) const;
    std::span<color> colors();
    void take_alpha_bytes(const_bytes samples, size_t index);
    template <auto Convert>
    const_bytes convert_bytes(const_bytes samples);

    const_bytes copy_indices(const_bytes samples);
    const_bytes unpack_indices(const_bytes samples);
    const_bytes narrow_gray(const_bytes samples);
    const_bytes widen_gray(const_bytes samples);
    const_bytes reverse_rgb(const_bytes samples);
    const_bytes narrow_rgb(const_bytes samples);
    const_bytes split_rgb_fields(const_bytes samples);
    const_bytes copy_inks(const_bytes samples);
    void divide_by_alpha();

    TIF_info* page_;
    rule rule_ = nullptr;
    int32_t depth_ = 0;
    bool has_signed_wide_gray_ = false;  ///< grey of more than 8 bits whose samples below 0 are black
    bool is_premultiplied_ = false;      ///< colours already multiplied by their alpha, which ours never are
    buffer<uint8_t> image_row_;
    buffer<uint8_t> alpha_row_;  ///< empty without alpha
};

}  // namespace qm::tiff
