// Makes the files on which the viewer example is run: viewer_files FOLDER
// The folder gets a TIFF document of three pages of different depths, a picture beside it, and a file that only
// claims to be a picture, which the viewer's folder window must pass over.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "quillmark/quillmark.h"
#include "support/files.hpp"
#include "support/images.hpp"

namespace {

using namespace qm::test;

// Rows of black words on a white page.
image text_page() {
    constexpr uint32_t black = 0, white = 1;
    return make_image(850, 1100, 1, [](int32_t x, int32_t y) {
        const int32_t line = y / 40;
        const int32_t word = 50 + line * 23 % 40;  // with the space after it
        const int32_t end = line % 6 == 5 ? 500 : 770;
        const bool on_line = y >= 100 && y < 1000 && y % 40 < 14;
        const bool in_word = x >= 80 && x < end && (x - 80) % word < word - 12;
        return on_line && in_word ? black : white;
    });
}

image ramp_page() {
    return make_image(400, 300, 8, [](int32_t x, int32_t) { return static_cast<uint32_t>(x * 255 / 399); });
}

bool saved(HQUIL page, const std::string& name, uint32_t format) {
    const int32_t errors = QM_save_file(page, name.c_str(), format);
    for (int32_t i = 0; i < errors; ++i) {
        int32_t code = 0;
        QM_error_get(i, nullptr, 0, nullptr, &code, nullptr, nullptr);
        std::fprintf(stderr, "%s: error %d\n", name.c_str(), static_cast<int>(code));
    }
    return errors == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: viewer_files FOLDER\n");
        return EXIT_FAILURE;
    }
    try {
        // A save adds pages to a document that is there.
        const std::filesystem::path folder = argv[1];
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);

        const std::string document = (folder / "document.tif").string();
        const image photo = photo_image(480, 640);
        const bool made = saved(text_page(), document, QM_SAVE_FORMAT(QM_FORMAT_TIFF, QM_COMPRESSION_G4)) &&
                          saved(photo, document, QM_SAVE_FORMAT(QM_FORMAT_TIFF, QM_COMPRESSION_PACKBITS)) &&
                          saved(ramp_page(), document, QM_SAVE_FORMAT(QM_FORMAT_TIFF, QM_COMPRESSION_NONE)) &&
                          saved(photo, (folder / "picture.bmp").string(), QM_FORMAT_BMP);
        write_file((folder / "broken.png").string(), bytes_of("\x89PNG\r\n\x1a\nnothing more"));
        return made ? EXIT_SUCCESS : EXIT_FAILURE;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "viewer_files: %s\n", failure.what());
        return EXIT_FAILURE;
    }
}
