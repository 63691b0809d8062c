// A palette file saved over an existing one on a disk that fills up at each size in turn: the save fails and the file
// that was there stays as it was.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "faults/full_disk.hpp"
#include "support/checks.hpp"
#include "support/files.hpp"

namespace qm::test {
namespace {

constexpr int32_t every_kind[] = {
    QM_PALETTE_FILE_RAW_BGR,  QM_PALETTE_FILE_RAW_BGRQ, QM_PALETTE_FILE_RAW_RGB,
    QM_PALETTE_FILE_RAW_RGBQ, QM_PALETTE_FILE_TEXT,     QM_PALETTE_FILE_HALO,
};

TEST(PaletteSave, FailsOnAFullDiskAndKeepsTheFileThatWasThere) {
    const temporary_folder folder;
    const std::string name = folder / "colors.pal", written = folder / "written.pal";
    std::array<QM_palette_entry, QM_PALETTE_MAX_ENTRIES> entries{};
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7 + 1), static_cast<uint8_t>(255 - i), 0};
    }
    const byte_vector old = bytes_of("the palette that was there");
    for (const int32_t kind : every_kind) {
        ASSERT_OK(QM_palette_save(written.c_str(), entries.data(), 256, kind));
        const size_t size = read_file(written).size();
        for (const size_t room : {size_t{0}, size_t{1}, size / 2, size - 1}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", room for " << room << " of " << size);
            write_file(name, old);
            int32_t result = 0;
            {
                const full_disk full(room);
                result = QM_palette_save(name.c_str(), entries.data(), 256, kind);
            }
            EXPECT_ERROR(result, QM_ERR_PALETTE_FILE_WRITE);
            EXPECT_EQ(read_file(name), old);
            EXPECT_EQ(folder.names(), (std::vector<std::string>{"colors.pal", "written.pal"}))
                << "a replacement was left";
        }
    }
}

}  // namespace
}  // namespace qm::test
