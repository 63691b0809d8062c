// Neighbourhood filters against single-threaded OpenCV.
#include <opencv2/imgproc.hpp>

#include "bench.hpp"

namespace qm::bench {
namespace {

// A view of the library's own pixels, not a copy, so it must not outlive the picture. No row step
// is given, so OpenCV takes rows as unpadded. That holds for 24-bit rows of 3000 pixels: 9000
// bytes is already a multiple of 4.
cv::Mat pixels_in_place(const test::image& picture) {
    uint8_t* rows = nullptr;
    check(QM_image_DIB_bitmap_pntr_get(picture, &rows));
    return {picture.height(), picture.width(), CV_8UC3, rows};
}

/// The filters work in place, so each run gets the photograph anew.
contender ours(const std::function<int32_t(HQUIL)>& filter) {
    return [=](benchmark::State& state) {
        test::image picture;
        check(QM_image_duplicate(photograph(), picture.out()));
        for ([[maybe_unused]] auto run : state) {
            state.PauseTiming();
            // Size and type match, so copyTo fills the picture's own memory; on a mismatch it
            // would allocate a new matrix and leave the picture as it was.
            pixels_in_place(photograph()).copyTo(pixels_in_place(picture));
            state.ResumeTiming();
            check(filter(picture));
        }
    };
}

contender opencv(const std::function<void(const cv::Mat&, cv::Mat&)>& filter) {
    return [=](benchmark::State& state) {
        cv::setNumThreads(1);
        const cv::Mat source = pixels_in_place(photograph());
        // Already of the right size and type, so no round has to allocate it. The source is only
        // read and needs no restoring.
        cv::Mat result = source.clone();
        for ([[maybe_unused]] auto run : state) filter(source, result);
    };
}

const job median("7 x 7 median", 1.0, ours([](HQUIL picture) { return QM_IP_median(picture, nullptr, 7, 7); }),
                 "OpenCV", opencv([](const cv::Mat& source, cv::Mat& result) { cv::medianBlur(source, result, 7); }));

// The library is given 2 where OpenCV is given the side: 2 * 2 + 1 = 5.
const job smooth("5 x 5 smooth", 1.5, ours([](HQUIL picture) { return QM_IP_smooth(picture, nullptr, 2); }), "OpenCV",
                 opencv([](const cv::Mat& source, cv::Mat& result) { cv::blur(source, result, {5, 5}); }));

}  // namespace
}  // namespace qm::bench
