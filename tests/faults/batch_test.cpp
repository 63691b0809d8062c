// A batch conversion meets each failure in turn: it reports it, leaves its sources alone and leaks nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "faults/sweep.hpp"

namespace qm::test {
namespace {

class Batch : public testing::TestWithParam<fault> {
protected:
    temporary_folder sources, targets;
};

TEST_P(Batch, AFailureIsReportedAndTheSourcesStay) {
    const std::string document = sources / "document.tif", picture = sources / "picture.bmp";
    ASSERT_OK(QM_fltr_save_file(noise_image(16, 9, 1, 1), document.c_str(), QM_FORMAT_TIFF, 1, 1));
    ASSERT_OK(QM_fltr_save_file(noise_image(12, 7, 1, 2), document.c_str(), QM_FORMAT_TIFF, 0, 0));
    ASSERT_OK(QM_save_file(noise_image(10, 6, 1, 3), picture.c_str(), QM_FORMAT_BMP));
    const byte_vector first = read_file(document), second = read_file(picture);

    const QM_image_batch_source source{sources.path().c_str(), "*.tif;*.bmp"};
    const QM_image_batch_target target{targets.path().c_str(), 0, QM_SAVE_FORMAT(QM_FORMAT_TIFF, QM_COMPRESSION_G4)};
    const std::string log = targets / "conversion.log";
    sweep(
        GetParam(), [&] { return QM_image_batch_convert(&source, &target, log.c_str()); },
        [&](const outcome& run) {
            EXPECT_EQ(read_file(document), first);
            EXPECT_EQ(read_file(picture), second);
            if (!run.has_failed) {
                EXPECT_EQ(targets.names(), (std::vector<std::string>{"conversion.log", "document.TIF", "picture.TIF"}));
                EXPECT_EQ(info_of(read_file(targets / "document.TIF")).page_count, 2);
            }
            // A target that is there already would be added to.
            for (const std::string& each : targets.names()) std::filesystem::remove(targets / each);
        });
}

INSTANTIATE_TEST_SUITE_P(Faults, Batch, testing::ValuesIn(every_fault),
                         [](const testing::TestParamInfo<fault>& info) { return testing::PrintToString(info.param); });

}  // namespace
}  // namespace qm::test
