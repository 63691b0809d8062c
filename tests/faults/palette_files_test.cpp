// Palette files of each kind, saved over an older file and loaded while each allocation in turn is refused.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "faults/sweep.hpp"
#include "support/files.hpp"

namespace qm::test {
namespace {

// Sixteen is the most that palette_of can take with its blue step of 16: index 15 gives 240, while
// index 16 would give 256 and wrap to 0.
constexpr uint32_t entry_count = 16;

using entries = std::array<QM_palette_entry, QM_PALETTE_MAX_ENTRIES>;

// Sums and products wrap to a byte: seed 90 at index 3 gives red 93, green 270 - 256 = 14 and blue
// 48. Entries from entry_count on stay zero.
entries palette_of(uint8_t seed) {
    entries made{};
    for (uint32_t i = 0; i < entry_count; ++i) {
        made[i] = {static_cast<uint8_t>(seed + i), static_cast<uint8_t>(seed * i), static_cast<uint8_t>(i * 16), 0};
    }
    return made;
}

/// Each entry as 0xRRGGBB with the reserved byte above.
std::vector<uint32_t> values_of(const entries& shown) {
    std::vector<uint32_t> values;
    for (const QM_palette_entry& entry : shown) {
        values.push_back(uint32_t{entry.reserved} << 24 | entry.red << 16 | entry.green << 8 | entry.blue);
    }
    return values;
}

class PaletteFiles : public testing::TestWithParam<fault> {};

TEST_P(PaletteFiles, AFailedSaveKeepsTheOlderFileAndAFailedLoadTheEntries) {
    const temporary_folder folder;
    const std::string name = folder / "colours.pal", plain = folder / "plain.pal";
    const entries older = palette_of(3), newer = palette_of(90);
    for (const int32_t kind :
         {QM_PALETTE_FILE_RAW_BGR, QM_PALETTE_FILE_RAW_RGBQ, QM_PALETTE_FILE_TEXT, QM_PALETTE_FILE_HALO}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        ASSERT_OK(QM_palette_save(name.c_str(), older.data(), entry_count, kind));
        ASSERT_OK(QM_palette_save(plain.c_str(), newer.data(), entry_count, kind));
        const byte_vector older_bytes = read_file(name), newer_bytes = read_file(plain);
        // The older file is not written again between runs, so its bytes must outlast every failed
        // save before the one that succeeds.
        sweep(
            GetParam(), [&] { return QM_palette_save(name.c_str(), newer.data(), entry_count, kind); },
            [&](const outcome& run) { EXPECT_EQ(read_file(name), run.has_failed ? older_bytes : newer_bytes); });

        // Both arrays start from the older entries, so any entry that a load leaves alone is equal
        // in them and only what it writes can differ.
        entries expected = older;
        uint32_t expected_count = 0;
        ASSERT_OK(QM_palette_load(plain.c_str(), expected.data(), &expected_count, 0, nullptr));
        entries loaded = older;
        uint32_t count = 0;
        sweep(
            GetParam(), [&] { return QM_palette_load(plain.c_str(), loaded.data(), &count, 0, nullptr); },
            [&](const outcome& run) {
                if (run.has_failed) {
                    EXPECT_EQ(values_of(loaded), values_of(older)) << "a failed load changed the entries";
                } else {
                    EXPECT_EQ(values_of(loaded), values_of(expected));
                    EXPECT_EQ(count, expected_count);
                }
                // Starts the next run from the older entries again. Without this, the entries of a
                // successful load would count as damage in a later failed one. The count needs no
                // reset, as it is compared only after a success.
                loaded = older;
            });
    }
}

// The files are read and written through the system's own functions, which the read and write faults do not reach.
INSTANTIATE_TEST_SUITE_P(Faults, PaletteFiles, testing::ValuesIn(memory_faults),
                         [](const testing::TestParamInfo<fault>& info) { return testing::PrintToString(info.param); });

}  // namespace
}  // namespace qm::test
