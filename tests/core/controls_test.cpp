#include <array>
#include <string>

#include "support/checks.hpp"
#include "support/options.hpp"

namespace qm::test {
namespace {

constexpr uint32_t untouched = 0xAAAAAAAA;

uint32_t read(int32_t code) {
    uint32_t value = untouched;
    EXPECT_OK(QM_image_control_get(code, &value));
    return value;
}

TEST(Controls, NumbersAreStoredByTheRuleOfTheirCode) {
    const struct {
        int32_t code;
        uint32_t initial;
        int32_t given;
        uint32_t read_back;
    } cases[] = {
        {277, 75, 1000, 1000},
        {289, 6, -1, 0xFFFFFFFF},
        {1026, 0, 7, 7},
        {41000, 255, 3, 3},
        {2581, 11, 100, 0},
        {2581, 11, -1, 0},
        {2837, 0, 65636, 0},
        {2837, 0, 65635, 65635},
        {3368, 0, 5, 1},
        {2600, 0, 5, 1},
        {533, 0xAAAA0003, 0x10002, 0xAAAA0002},
        {1832, 0xAAAA0001, 2, 0xAAAA0002},
        {2344, 0xAAAA0000, -1, 0xAAAAFFFF},
    };
    for (const auto& [code, initial, given, read_back] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(read(code), initial);
        const scoped_control changed(code, given);
        EXPECT_EQ(read(code), read_back);
    }
}

TEST(Controls, TheOneStripSwitchWorksOnThreeTiffOptions) {
    const scoped_control size(QM_CONTROL_TIFF_STRIP_SIZE, 100);
    const scoped_control count(QM_CONTROL_TIFF_STRIP_COUNT, 5);
    EXPECT_EQ(read(QM_CONTROL_TIFF_ONE_STRIP), 0U);

    EXPECT_OK(QM_image_control_set(QM_CONTROL_TIFF_ONE_STRIP, 0x10000));
    EXPECT_EQ(read(QM_CONTROL_TIFF_STRIP_SIZE), 65536U);
    EXPECT_EQ(read(QM_CONTROL_TIFF_LAYOUT), 0xAAAA0001);

    EXPECT_OK(QM_image_control_set(QM_CONTROL_TIFF_ONE_STRIP, 1));
    EXPECT_EQ(read(QM_CONTROL_TIFF_ONE_STRIP), 1U);
    EXPECT_EQ(read(QM_CONTROL_TIFF_STRIP_COUNT), 1U);
}

TEST(Controls, LongTextsAreCutAndTerminated) {
    const std::string text(300, 'x');
    for (const auto& [code, size] : {std::pair{3112, 20}, {2856, 256}, {3369, 32}}) {
        std::vector<char> stored(size, '?');
        EXPECT_OK(QM_image_control_set(code, reinterpret_cast<intptr_t>(text.c_str())));
        EXPECT_OK(QM_image_control_get(code, stored.data()));
        EXPECT_EQ(std::string(stored.begin(), stored.end()), text.substr(0, size - 1) + '\0');
        EXPECT_ERROR(QM_image_control_set(code, 0), QM_ERR_POINTER);
        EXPECT_OK(QM_image_control_set(code, reinterpret_cast<intptr_t>("")));
    }
}

TEST(Controls, OnlyALegalScanScriptIsStored) {
    std::array<QM_JPG_scan_spec, 11> standard{};
    EXPECT_OK(QM_image_control_get(QM_CONTROL_JPEG_SCAN_SCRIPT, standard.data()));
    EXPECT_EQ(standard[10].component, 3);
    {
        using script = std::array<QM_JPG_scan_spec, 2>;
        const scoped_control count(QM_CONTROL_JPEG_SCAN_COUNT, 2);
        const auto set = [](const script& scans) {
            return QM_image_control_set(QM_CONTROL_JPEG_SCAN_SCRIPT, reinterpret_cast<intptr_t>(scans.data()));
        };
        EXPECT_OK(set({{{0, 0, 7, 2, 0}, {0, 0, 1, 1, 2}}}));

        const QM_JPG_scan_spec illegal_second_scans[] = {
            {0, 5, 7, 0, 1},   // DC and AC together
            {0, 0, 1, 0, 1},   // refines two bits
            {0, 0, 0, 0, 1},   // skips a bit
            {1, 5, 6, 0, 1},   // does not start at the top
            {1, 64, 7, 0, 1},  // past the block
            {1, 5, 7, 0, 4},   // no such component
        };
        for (const QM_JPG_scan_spec& scan : illegal_second_scans)
            EXPECT_ERROR(set({{{0, 0, 7, 2, 0}, scan}}), QM_ERR_JPEG_SCAN_SCRIPT);

        script stored{};
        EXPECT_OK(QM_image_control_get(QM_CONTROL_JPEG_SCAN_SCRIPT, stored.data()));
        EXPECT_EQ(stored[1].component, 2);
    }
    EXPECT_OK(QM_image_control_set(QM_CONTROL_JPEG_SCAN_SCRIPT, reinterpret_cast<intptr_t>(standard.data())));
}

TEST(Controls, UnknownAndUnreadableCodesAreRefused) {
    double value = 0;
    for (const int32_t code : {0, 259, 3605, 4117}) {
        EXPECT_ERROR(QM_image_control_get(code, &value), QM_ERR_OPTION);
        EXPECT_EQ(stack_records().at(0).first, code);
    }
    EXPECT_ERROR(QM_image_control_set(0, 1), QM_ERR_OPTION);
}

}  // namespace
}  // namespace qm::test
