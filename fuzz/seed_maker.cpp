// Writes a small picture in every format, coding and depth that the library can save, one file each, into a folder:
// the fuzzers start from what the library itself writes. build/sanitize/seed_maker FOLDER
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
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
        for (int32_t format = 1; format <= last_format; ++format) {
            for (const int32_t compression : compressions_for(kind, format)) {
                uint32_t size = 0;
                const uint32_t code = QM_SAVE_FORMAT(static_cast<uint32_t>(format), static_cast<uint32_t>(compression));
                if (QM_save_mem(image, file.data(), 0, largest_file, 1, 1, code, &size) != 0 || size == 0) continue;
                const auto name =
                    "format" + std::to_string(format) + "-coding" + std::to_string(compression) + "-" + kind.name;
                std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), size);
                ++written;
            }
        }
        QM_image_delete(image);
    }
    std::printf("%d samples in %s\n", static_cast<int>(written), argv[1]);
    return written > 0 ? 0 : 1;
}
