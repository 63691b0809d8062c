#include <opencv2/imgproc.hpp>

#include "bench.hpp"

namespace qm::bench {
namespace {

constexpr int32_t shrunk_width = 1100;
constexpr int32_t shrunk_height = 733;

/// The library replaces an image's bitmap, so each round starts from a copy that is made off the clock.
contender on_copies(int32_t (*operation)(HQUIL)) {
    return [operation](benchmark::State& state) {
        test::image picture;
        for (auto _ : state) {
            state.PauseTiming();
            check(QM_image_duplicate(photograph(), picture.out()));
            state.ResumeTiming();
            check(operation(picture));
        }
    };
}

/// The peer too has to allocate its result and free its source.
contender on_matrices(void (*operation)(const cv::Mat&, cv::Mat&)) {
    return [operation](benchmark::State& state) {
        cv::setNumThreads(1);
        const cv::Mat original(photograph().height(), photograph().width(), CV_8UC3,
                               QPb_image_pointer_get(photograph()), QPb_bytes_per_raster_get(photograph()));
        cv::Mat picture;
        for (auto _ : state) {
            state.PauseTiming();
            picture.release();
            picture = original.clone();
            state.ResumeTiming();
            cv::Mat result;
            operation(picture, result);
            picture = result;
        }
    };
}

const job turn("quarter turn", 1.0,
               on_copies([](HQUIL picture) { return QM_IP_rotate_multiple_90(picture, QM_TURN_RIGHT); }), "OpenCV",
               on_matrices([](const cv::Mat& source, cv::Mat& result) {
                   cv::rotate(source, result, cv::ROTATE_90_CLOCKWISE);
               }));

const job shrink("area-average shrink", 1.5, on_copies([](HQUIL picture) {
                     return QM_IP_resize(picture, shrunk_width, shrunk_height, QM_RESIZE_AREA_AVERAGE);
                 }),
                 "OpenCV", on_matrices([](const cv::Mat& source, cv::Mat& result) {
                     cv::resize(source, result, {shrunk_width, shrunk_height}, 0, 0, cv::INTER_AREA);
                 }));

}  // namespace
}  // namespace qm::bench
