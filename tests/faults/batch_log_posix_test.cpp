// A batch conversion whose log fills the disk at each size in turn: the lost lines are reported, the log keeps only
// lines that were written whole, and every image that fitted is converted whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "faults/full_disk.hpp"
#include "support/checks.hpp"
#include "support/files.hpp"
#include "support/images.hpp"

namespace qm::test {
namespace {

TEST(BatchLog, ALogCutByAFullDiskIsReportedAndTheImagesThatFittedStay) {
    const temporary_folder sources, targets;
    const std::string document = sources / "document.tif", picture = sources / "picture.bmp";
    // The page saved last is the larger, so that the target that holds it is the largest file that its saves write.
    ASSERT_OK(QM_fltr_save_file(noise_image(12, 7, 1, 1), document.c_str(), QM_FORMAT_TIFF, 1, 1));
    ASSERT_OK(QM_fltr_save_file(noise_image(16, 9, 1, 2), document.c_str(), QM_FORMAT_TIFF, 0, 0));
    ASSERT_OK(QM_save_file(noise_image(10, 6, 1, 3), picture.c_str(), QM_FORMAT_BMP));
    const byte_vector first = read_file(document), second = read_file(picture);

    const QM_image_batch_source source{sources.path().c_str(), "*.tif;*.bmp"};
    const QM_image_batch_target target{targets.path().c_str(), 0, QM_FORMAT_BMP};
    const std::string log_name = "conversion.log", log = targets / log_name;
    const auto clear_targets = [&] {
        for (const std::string& each : targets.names()) std::filesystem::remove(targets / each);
    };
    ASSERT_OK(QM_image_batch_convert(&source, &target, log.c_str()));
    const byte_vector whole_log = read_file(log);
    std::map<std::string, byte_vector> converted;
    for (const std::string& each : targets.names()) {
        if (each != log_name) converted[each] = read_file(targets / each);
    }
    ASSERT_EQ(converted.size(), 2U);
    clear_targets();

    // The log is written out at the end, after every image, and is longer than any of them.
    constexpr size_t step = 5;
    for (size_t room = 0; room < whole_log.size(); room += step) {
        SCOPED_TRACE(testing::Message() << "room for " << room << " bytes of a log of " << whole_log.size());
        int32_t result = 0;
        {
            const full_disk full(room);
            result = QM_image_batch_convert(&source, &target, log.c_str());
        }
        EXPECT_GT(result, 0);
        EXPECT_LE(read_file(log).size(), room);
        bool has_room_for_all = true;
        for (const auto& [name, bytes] : converted) {
            if (bytes.size() <= room) {
                EXPECT_EQ(read_file(targets / name), bytes) << name << " is not whole";
            } else {
                has_room_for_all = false;
            }
        }
        // Where an image did not fit, its save failed and the log says so in other words.
        if (has_room_for_all) {
            const codes found = errors();
            EXPECT_NE(std::ranges::find(found, QM_ERR_FILE_WRITE), found.end()) << "the cut log was not reported";
            const byte_vector cut = read_file(log);
            EXPECT_TRUE(std::equal(cut.begin(), cut.end(), whole_log.begin())) << "the log holds what was not logged";
        }
        EXPECT_EQ(read_file(document), first);
        EXPECT_EQ(read_file(picture), second);
        clear_targets();
    }
}

}  // namespace
}  // namespace qm::test
