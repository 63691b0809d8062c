// Writes a small picture in every format, coding and depth that the library can save, one file each, into a folder:
// the fuzzers start from what the library itself writes. build/sanitize/seed_maker FOLDER
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "attach.hpp"
#include "quillmark/module.h"
#include "quillmark/quillmark.h"

namespace {

constexpr int32_t width = 24, height = 20;

/// Every depth and storage that some writer takes, so that bit fields, 16-bit pixels and four inks have seeds too.
struct kind_of_picture {
    int32_t bits;
    int32_t storage;
    const char* name;
};
constexpr std::array kinds{
    kind_of_picture{1, QM_STORAGE_PLAIN, "1bit"},   kind_of_picture{4, QM_STORAGE_PLAIN, "4bit"},
    kind_of_picture{8, QM_STORAGE_PLAIN, "8bit"},   kind_of_picture{16, QM_STORAGE_PLAIN, "16bit"},
    kind_of_picture{24, QM_STORAGE_PLAIN, "24bit"}, kind_of_picture{32, QM_STORAGE_PLAIN, "32bit"},
    kind_of_picture{32, QM_STORAGE_CMYK, "cmyk"},
};
constexpr int32_t last_format = QM_FORMAT_IMR;

/// Layouts that a writer makes only when image controls ask for them, so that the readers' paths for them have seeds
/// too. A code of 0 ends a list of settings.
struct control_setting {
    int32_t code;
    int32_t value;
};
struct layout_variant {
    const char* name;
    int32_t format;
    std::array<control_setting, 3> settings;
};
constexpr std::array variants{
    layout_variant{"tiles",
                   QM_FORMAT_TIFF,
                   {{{QM_CONTROL_TIFF_LAYOUT, QM_TIFF_LAYOUT_TILES_BY_SIZE},
                     {QM_CONTROL_TIFF_TILE_WIDTH, 16},
                     {QM_CONTROL_TIFF_TILE_HEIGHT, 16}}}},
    layout_variant{"strips", QM_FORMAT_TIFF, {{{QM_CONTROL_TIFF_STRIP_COUNT, 3}}}},
    layout_variant{"planes", QM_FORMAT_TIFF, {{{QM_CONTROL_TIFF_PLANAR, 1}}}},
    layout_variant{
        "big_endian",
        QM_FORMAT_TIFF,
        {{{QM_CONTROL_TIFF_BIG_ENDIAN, 1}, {QM_CONTROL_TIFF_DIRECTORY_LAST, 1}, {QM_CONTROL_TIFF_FILL_ORDER, 2}}}},
    layout_variant{"lossless", QM_FORMAT_JPEG, {{{QM_CONTROL_JPEG_MODE, QM_JPEG_MODE_LOSSLESS}}}},
    layout_variant{"progressive", QM_FORMAT_JPEG, {{{QM_CONTROL_JPEG_MODE, QM_JPEG_MODE_PROGRESSIVE}}}},
    layout_variant{"thumbnail", QM_FORMAT_JPEG, {{{QM_CONTROL_JPEG_THUMBNAIL, 1}, {QM_CONTROL_JPEG_OPTIMIZE, 1}}}},
    layout_variant{"short_header", QM_FORMAT_BMP, {{{QM_CONTROL_BMP_HEADER, 0}}}},
    layout_variant{"long_header", QM_FORMAT_BMP, {{{QM_CONTROL_BMP_HEADER, 2}, {QM_CONTROL_BMP_TOP_DOWN, 1}}}},
    layout_variant{"preview", QM_FORMAT_EPS, {{{QM_CONTROL_EPS_PREVIEW, 1}, {QM_CONTROL_EPS_ENCODING, 1}}}},
    layout_variant{"ascii85", QM_FORMAT_EPS, {{{QM_CONTROL_EPS_ENCODING, 2}}}},
    layout_variant{"runs", QM_FORMAT_SGI, {{{QM_CONTROL_SGI_RUN_LENGTH, 1}}}},
    layout_variant{"16bits", QM_FORMAT_TGA, {{{QM_CONTROL_TGA_16_BITS, 1}}}},
    layout_variant{"xy_bitmap", QM_FORMAT_XWD, {{{QM_CONTROL_XWD_PIXMAP_KIND, 0}}}},
    layout_variant{"xy_pixmap", QM_FORMAT_XWD, {{{QM_CONTROL_XWD_PIXMAP_KIND, 1}}}},
};
constexpr int32_t most_compressions = 64;
constexpr uint32_t largest_file = 1 << 22;

/// Diagonal bands, so that every coding has both runs and changes to work on.
HQUIL make_picture(const kind_of_picture& kind) {
    HQUIL image = nullptr;
    if (QM_image_create_DIB_ex(width, height, kind.bits, kind.storage, nullptr, &image) != 0) return nullptr;
    const uint32_t row_bytes = QPb_bytes_per_raster_get(image);
    uint8_t* pixels = QPb_image_pointer_get(image);
    for (uint32_t offset = 0; offset < row_bytes * height; ++offset)
        pixels[offset] = static_cast<uint8_t>((offset % row_bytes) * 11 + (offset / row_bytes) * 7);
    return image;
}

std::vector<int32_t> compressions_for(const kind_of_picture& kind, int32_t format) {
    QM_DIB_header header;
    QPb_DIB_init(&header, width, height, kind.bits, kind.storage, 0, 0);
    std::vector<int32_t> list(most_compressions);
    int32_t count = 0;
    if (QM_fltr_compressionlist_get(&header, format, list.data(), most_compressions, &count) != 0) count = 0;
    list.resize(static_cast<size_t>(count));
    return list;
}

/// Saves the picture in each coding that `format` takes for it, into files named after both and `suffix`; gives their
/// number.
int32_t save_each_coding(HQUIL image, const kind_of_picture& kind, int32_t format, const std::string& suffix,
                         const std::filesystem::path& folder, std::vector<uint8_t>& file) {
    int32_t written = 0;
    for (const int32_t compression : compressions_for(kind, format)) {
        uint32_t size = 0;
        const uint32_t code = QM_SAVE_FORMAT(static_cast<uint32_t>(format), static_cast<uint32_t>(compression));
        if (QM_save_mem(image, file.data(), 0, largest_file, 1, 1, code, &size) != 0 || size == 0) continue;
        const auto name =
            "format" + std::to_string(format) + "-coding" + std::to_string(compression) + "-" + kind.name + suffix;
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), size);
        ++written;
    }
    return written;
}

/// Saves the picture in its variant's format with the variant's controls, which are then put back.
int32_t save_variant(HQUIL image, const kind_of_picture& kind, const layout_variant& variant,
                     const std::filesystem::path& folder, std::vector<uint8_t>& file) {
    std::array<int32_t, std::tuple_size_v<decltype(variant.settings)>> before{};
    for (size_t i = 0; i < variant.settings.size() && variant.settings[i].code != 0; ++i) {
        QM_image_control_get(variant.settings[i].code, &before[i]);
        QM_image_control_set(variant.settings[i].code, variant.settings[i].value);
    }
    const int32_t written =
        save_each_coding(image, kind, variant.format, std::string("-") + variant.name, folder, file);
    for (size_t i = 0; i < variant.settings.size() && variant.settings[i].code != 0; ++i) {
        QM_image_control_set(variant.settings[i].code, before[i]);
    }
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seed_maker FOLDER\n");
        return 1;
    }
    if (!qm::inst_process_attach(nullptr)) return 1;
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);

    std::vector<uint8_t> file(largest_file);
    int32_t written = 0;
    for (const kind_of_picture& kind : kinds) {
        HQUIL image = make_picture(kind);
        if (image == nullptr) return 1;
        for (int32_t format = 1; format <= last_format; ++format)
            written += save_each_coding(image, kind, format, "", folder, file);
        for (const layout_variant& variant : variants) written += save_variant(image, kind, variant, folder, file);
        QM_image_delete(image);
    }
    std::printf("%d samples in %s\n", static_cast<int>(written), argv[1]);
    return written > 0 ? 0 : 1;
}
