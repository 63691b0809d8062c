// The codings that add-on modules supply. The coder here stands in for LZW and JBIG by inverting every byte.
#include "formats/tiff/fixtures.hpp"
#include "support/modules.hpp"
#include "support/options.hpp"

namespace qm::test {
namespace {

// Holds what the last decode call was handed, and each call overwrites the whole of it, so a test
// must read it before the next load. found_missing_tag starts as true, so the 0 a test expects can
// only come from a lookup that ran.
struct decoder_call {
    int32_t position = 0, predictor = 0, samples = 0, alpha_bits = 0;
    values offsets, byte_counts;
    std::string software;
    uint32_t width_by_index = 0, bytes_copied = 0;
    bool found_missing_tag = true;
} seen;

// Inverts in the caller's own buffer and leaves size as it was, so a coded strip is as long as the
// raw one.
int32_t QM_CALL encode(QM_IO_descriptor* io, uint32_t tag, uint8_t* data, uint32_t* size) {
    QPb_VF_mem_alloc(tag, 10);
    for (uint32_t i = 0; i < *size; ++i) data[i] ^= 0xFF;
    QPb_IO_write(io, data, *size);
    return QM_error_check();
}

void look_at_tags(const QM_TIF_info* page) {
    constexpr uint32_t image_width_index = 3, ignored = 1;
    uint32_t size = 0;
    // The size takes in the closing zero of the text, which is left out here so that the result
    // compares equal to a plain string.
    if (const void* text = QPb_TIF_tag_data_get(page, 0, tags::software, nullptr, nullptr, &size))
        seen.software.assign(static_cast<const char*>(text), size - 1);
    // Room for only 2 bytes is offered, though the target has 4. The target was zeroed just
    // before, so the unused bytes do not disturb the comparison with 7.
    QPb_TIF_tag_val_return(page, image_width_index, ignored, &seen.width_by_index, 2, &seen.bytes_copied);
    seen.found_missing_tag = QPb_TIF_tag_val_return(page, 74, tags::width, &size, sizeof size, nullptr) != 0;
}

int32_t QM_CALL decode(QM_IO_descriptor* io, intptr_t page, uint32_t /*tag*/, const QM_DIB_header* header,
                       intptr_t alpha, uint32_t base, int32_t /*planar*/, int32_t /*photometric*/,
                       int32_t /*fill_order*/, int32_t predictor, const uint16_t* /*bits*/, int32_t samples,
                       int32_t /*extra*/, uint32_t rows_per_strip, uint32_t /*strips*/, uint32_t /*per_plane*/,
                       const uint32_t* offsets, const uint32_t* byte_counts, uint32_t count) {
    // The order of the values must follow the fields of decoder_call. The two lists are copied, as
    // seen is read after the call has ended.
    seen = {QPb_IO_tell(io),
            predictor,
            samples,
            reinterpret_cast<const QM_DIB_header*>(alpha)->bits,
            {offsets, offsets + count},
            {byte_counts, byte_counts + count}};
    // Must come after the assignment to seen, which would wipe what the lookups found.
    look_at_tags(reinterpret_cast<const QM_TIF_info*>(page));

    byte_vector row(header->width);
    for (int32_t y = 0; y < header->height && header->bits == 8; ++y) {
        // Offsets count from base. With 3 rows to a strip the seeks come at rows 0 and 3; the
        // reads between them run on.
        if (y % rows_per_strip == 0)
            QPb_IO_seek(io, static_cast<int32_t>(base + offsets[y / rows_per_strip]), QM_SEEK_START);
        QPb_IO_read(io, row.data(), header->width);
        for (uint8_t& byte : row) byte ^= 0xFF;
        QPb_IO_raster_set(io, row.data(), y, header->width);
    }
    return QM_error_check();
}

module_description coders() {
    return {.features = {coder_feature(QM_COMPRESSION_LZW, as_function(encode), as_function(decode)),
                         coder_feature(QM_COMPRESSION_JBIG, nullptr, as_function(decode))}};
}

TEST(TiffModules, StripsGoThroughTheCoderBothWays) {
    const loaded_module module(coders());
    const scoped_control strips(QM_CONTROL_TIFF_STRIP_COUNT, 2), big_endian(QM_CONTROL_TIFF_BIG_ENDIAN, 1);
    EXPECT_EQ(compressions_of(QM_FORMAT_TIFF, 4), (codes{0, 1, QM_COMPRESSION_LZW}));

    const image source = noise_image(7, 5, 8);
    const byte_vector file = save_bytes(source, tiff_with(QM_COMPRESSION_LZW));
    expect_every_load_form_agrees(file);
    EXPECT_EQ(pixels_of(load_bytes(file)), pixels_of(source));
    // Five rows of 7 bytes in two strips are 3 rows and 2 rows, so 21 and 14 bytes.
    EXPECT_EQ(seen.byte_counts, (values{21, 14}));
    EXPECT_EQ(seen.software, "Quillmark Version:  10.01.020");
    EXPECT_EQ((values{seen.width_by_index, seen.bytes_copied, seen.found_missing_tag}), (values{7, 2, 0}));
    expect_short_buffers_fail(source, tiff_with(QM_COMPRESSION_LZW));

    // Each plane now has strips of its own, still two of them: rows 0 and 1, then row 2. Strip 2
    // is thus the first of the second plane, with bytes 0x02 and 0x05, inverted to 0xFD and 0xFA.
    const scoped_control planes(QM_CONTROL_TIFF_PLANAR, 1);
    EXPECT_EQ(
        strip_of(save_bytes(make_image(1, 3, 24, {0x010203, 0x040506, 0x070809}), tiff_with(QM_COMPRESSION_LZW)), 2),
        (byte_vector{0xFD, 0xFA}));
}

TEST(TiffModules, TheDecoderIsToldTheLayout) {
    const loaded_module module(coders());
    tiff_fields fields{{tags::width, {1}},       {tags::length, {1}},      {tags::samples, {4}},
                       {tags::bits, {8}},        {tags::photometric, {2}}, {tags::predictor, {2}},
                       {tags::compression, {5}}, {tags::strip_sizes, {}}};
    load_bytes(make_tiff(fields, {{0}}));
    EXPECT_EQ((codes{seen.predictor, seen.samples, seen.alpha_bits}), (codes{2, 4, 8}));
    EXPECT_EQ(seen.byte_counts, values{0});

    // The fields still carry predictor 2, yet under this compression the decoder must be told 1.
    fields[tags::compression] = {32780};
    load_bytes(make_tiff(fields, {{0}}));
    EXPECT_EQ((codes{seen.predictor, seen.position}), (codes{1, static_cast<int32_t>(seen.offsets.at(0)) - 20}));
}

}  // namespace
}  // namespace qm::test
